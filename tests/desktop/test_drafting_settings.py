"""The Drafting Settings dialog as a user meets it: DSETTINGS typed at the command line
opens it, every change takes effect at once (a snap spacing typed out of range is kept in
range, typed snap and grid spacings set SNAPUNIT and GRIDUNIT, an object snap box OSMODE),
closing the window keeps them, and the saved file keeps the spacings; the canvas grid
follows a grid spacing set in the dialog."""
import os
import shutil
import tempfile

import ezdxf
import numpy

from desktop_harness import (Desktop, click_element, elements, execute, frames_later, getvar, keys_taken, run, shown_element,
                             typed_line, wait_until, xdotool)
from test_canvas_grid import DXF, canvas_pixels, canvas_rect, full_lines


def type_into_drag(window, d, caption, text):
    """A double click turns a drag value into a text field; the typed text replaces it."""
    x, y, w, h = shown_element(d, "field", caption)["rect"]
    xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
    xdotool("click", "--repeat", "2", "--delay", "80", "1")
    frames_later(d, 3)  # the second click turns the value into a text field
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "60", text)
    keys_taken(d, text)


def closed(d):
    return not [e for e in elements(d, "dialog", "Drafting Settings") if e["visible"]]


def close_dialog(window, d):
    """The close button at the right end of the window's title bar."""
    x, y, w, _ = shown_element(d, "dialog", "Drafting Settings")["rect"]
    xdotool("mousemove", "--window", window, int(x + w - 12), int(y + 10))
    xdotool("click", "1")
    wait_until("the dialog closed", lambda: closed(d))


def test_snap_grid_and_object_snap_from_the_dialog(program):
    root = tempfile.mkdtemp(prefix="quodra-dsettings-")
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        osmode = getvar(d, "OSMODE")
        assert not osmode & 2, "Midpoint is off in a new drawing"
        typed_line("DSETTINGS")
        shown_element(d, "dialog", "Drafting Settings")

        type_into_drag(window, d, "Snap X spacing", "0")
        xdotool("key", "Return")
        wait_until("the smallest snap spacing", lambda: getvar(d, "SNAPUNIT") == [0.0001, 0.5])
        type_into_drag(window, d, "Snap X spacing", "0.25")
        xdotool("key", "Return")
        wait_until("SNAPUNIT set", lambda: getvar(d, "SNAPUNIT") == [0.25, 0.5])
        type_into_drag(window, d, "Grid spacing", "2")
        xdotool("key", "Return")
        wait_until("GRIDUNIT set", lambda: getvar(d, "GRIDUNIT") == [2, 0.5])
        click_element(window, shown_element(d, "checkbox", "Midpoint"))
        wait_until("Midpoint on", lambda: getvar(d, "OSMODE") == osmode | 2)
        assert not elements(d, "button", "OK"), "the dialog has no OK: its changes are in effect already"
        close_dialog(window, d)
        assert getvar(d, "OSMODE") == osmode | 2
        assert getvar(d, "GRIDUNIT") == [2, 0.5]

        out = os.path.join(root, "dsettings.dxf")
        execute(d, "saveas", {"path": out})
        doc = ezdxf.readfile(out)
        assert tuple(doc.header["$SNAPUNIT"])[:2] == (0.25, 0.5)
        assert tuple(doc.header["$GRIDUNIT"])[:2] == (2, 0.5)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_the_grid_follows_the_dialog(program):
    root = tempfile.mkdtemp(prefix="quodra-dsettings-grid-")
    path = os.path.join(root, "diagonal.dxf")
    with open(path, "w") as f:
        f.write(DXF)
    d = Desktop(program, [path])
    try:
        window = d.focused_window(300, 300)
        wait_until("the line read", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 1)
        rect = canvas_rect(d)
        execute(d, "setvar", {"name": "GRIDMODE", "value": 1})
        execute(d, "setvar", {"name": "GRIDUNIT", "value": [5, 5]})
        xdotool("mousemove", "--window", window, 2, 2)
        before = canvas_pixels(d, window, rect, "before")
        colours, counts = numpy.unique(before.reshape(-1, 3), axis=0, return_counts=True)
        background = colours[numpy.argmax(counts)]
        rows, columns = full_lines(before, background)
        assert rows >= 4 and columns >= 4, (rows, columns)

        xdotool("mousemove", "--window", window, 700, 600)
        typed_line("DSETTINGS")
        type_into_drag(window, d, "Grid spacing", "20")
        xdotool("key", "Return")
        wait_until("GRIDUNIT set", lambda: getvar(d, "GRIDUNIT") == [20, 5])
        close_dialog(window, d)
        xdotool("mousemove", "--window", window, 2, 2)
        after = full_lines(canvas_pixels(d, window, rect, "after"), background)
        # Four times the spacing: about a quarter of the lines each way.
        assert 1 <= after[0] <= rows // 3 + 1 and 1 <= after[1] <= columns // 3 + 1, (rows, columns, after)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_snap_grid_and_object_snap_from_the_dialog, test_the_grid_follows_the_dialog])
