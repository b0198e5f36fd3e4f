"""The Drafting Settings dialog as a user meets it: DSETTINGS typed at the command line
opens it, a snap spacing out of range is refused beside its field, typed snap and grid
spacings and an object snap box taken by OK set SNAPUNIT, GRIDUNIT and OSMODE, Cancel after
a change leaves them, and the saved file keeps the spacings; the canvas grid follows a grid
spacing set in the dialog."""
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
        shown_element(d, "text", "Snap X spacing must be from 0.0001 to 1000000")
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "60", "0.25")
        xdotool("key", "Return")
        wait_until("the message gone", lambda: not elements(d, "text", "Snap X spacing must be from 0.0001 to 1000000"))
        type_into_drag(window, d, "Grid spacing", "2")
        xdotool("key", "Return")
        frames_later(d)
        click_element(window, shown_element(d, "checkbox", "Midpoint"))
        frames_later(d)
        assert getvar(d, "SNAPUNIT") == [0.5, 0.5], "nothing is written before OK"
        click_element(window, shown_element(d, "button", "OK"))
        wait_until("SNAPUNIT set", lambda: getvar(d, "SNAPUNIT") == [0.25, 0.5])
        assert getvar(d, "GRIDUNIT") == [2, 0.5]
        assert getvar(d, "OSMODE") == osmode | 2
        wait_until("the dialog closed", lambda: closed(d))

        typed_line("DS")
        shown_element(d, "dialog", "Drafting Settings")
        click_element(window, shown_element(d, "checkbox", "Midpoint"))
        type_into_drag(window, d, "Grid spacing", "7")
        xdotool("key", "Return")
        frames_later(d)
        click_element(window, shown_element(d, "button", "Cancel"))
        wait_until("the dialog closed", lambda: closed(d))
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
        frames_later(d)
        click_element(window, shown_element(d, "button", "OK"))
        wait_until("GRIDUNIT set", lambda: getvar(d, "GRIDUNIT") == [20, 5])
        wait_until("the dialog closed", lambda: closed(d))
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
