"""The window's top bars as a user meets them. In the ribbon workspace the title row in
the program's own caption carries the quick access toolbar: its icons are painted, and
its Undo button takes back a typed line. In the tool-sets workspace the title toolbar
sits above the drawings: its icons are painted, and its Save button writes the changed
drawing to its file."""
import os
import re
import shutil
import subprocess
import tempfile

import ezdxf

from desktop_harness import Desktop, run, wait_until, xdotool, input_taken

DXF = "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5\n0\nENDSEC\n0\nEOF\n"


def counts(d):
    reply = d.call("drawing.inspect")
    assert reply["ok"], reply
    return reply["result"]["counts"]


def element(d, label, role="button"):
    found = [e for e in d.call("ui.elements", {"label": label, "role": role})["result"] if e["label"] == label]
    return found[0] if found else None


def origin(window):
    out = subprocess.run(["xdotool", "getwindowgeometry", window], check=True, capture_output=True, text=True).stdout
    return tuple(map(int, re.search(r"Position: (-?\d+),(-?\d+)", out).groups()))


def spread(shot, x, y, w, h):
    """The standard deviation of the grey levels in the rectangle: 0 for a flat fill."""
    out = subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "-colorspace", "gray", "-format",
                          "%[fx:standard_deviation]", "info:"], check=True, capture_output=True, text=True).stdout
    return float(out)


def click(window, e):
    x0, y0 = origin(window)
    x, y, w, h = e["rect"]
    xdotool("mousemove", str(x0 + int(x + w / 2)), str(y0 + int(y + h / 2)))
    input_taken()
    xdotool("click", "1")


def assert_painted(d, window, buttons, name):
    """Every button's square shows an icon, not an empty fill."""
    x0, y0 = origin(window)
    shot = d.screenshot(name)
    for e in buttons:
        x, y, w, h = e["rect"]
        assert spread(shot, x0 + int(x), y0 + int(y), int(w), int(h)) > 0.03, e


def typed_line(d):
    xdotool("type", "--delay", "20", "LINE 0,0 40,30")
    xdotool("key", "Return")
    xdotool("key", "Return")
    wait_until("the typed line", lambda: counts(d).get("Line") == 1)


def with_drawing(test):
    def wrapped(program):
        root = tempfile.mkdtemp(prefix="quodra-title-bars-")
        path = os.path.join(root, "plan.dxf")
        with open(path, "w") as f:
            f.write(DXF)
        try:
            test(program, path)
        finally:
            shutil.rmtree(root, ignore_errors=True)
    wrapped.__name__ = test.__name__
    return wrapped


@with_drawing
def test_quick_access_undo(program, path):
    d = Desktop(program, [path])
    try:
        window = d.focused_window(800, 500)
        wait_until("the circle", lambda: counts(d).get("Circle") == 1)
        labels = ["New", "Open", "Save", "Save As", "Plot", "Undo", "Redo", "Application Menu", "Help"]
        buttons = wait_until("the quick access toolbar", lambda: all(element(d, l) for l in labels) and
                             [element(d, l) for l in labels])
        assert_painted(d, window, buttons, "title-row.png")
        typed_line(d)
        click(window, element(d, "Undo"))
        wait_until("the line undone", lambda: counts(d).get("Line") is None)
        assert counts(d).get("Circle") == 1
    finally:
        d.cleanup()


@with_drawing
def test_title_toolbar_save(program, path):
    d = Desktop(program, [path])
    try:
        window = d.focused_window(800, 500)
        assert d.call("engine.execute", {"command": "ui.workspace.toolsets", "params": {}})["ok"]
        labels = ["New Drawing (Ctrl+N)", "Open (Ctrl+O)", "Save (Ctrl+S)", "Undo (Ctrl+Z)"]
        buttons = wait_until("the title toolbar", lambda: all(element(d, l) for l in labels) and
                             [element(d, l) for l in labels])
        assert element(d, "Application Menu") is None
        assert_painted(d, window, buttons, "title-toolbar.png")
        xdotool("mousemove", "--window", window, 800, 500)
        typed_line(d)
        click(window, element(d, "Save (Ctrl+S)"))
        wait_until("the line saved", lambda: len(ezdxf.readfile(path).modelspace().query("LINE")) == 1)
        assert len(ezdxf.readfile(path).modelspace().query("CIRCLE")) == 1
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_quick_access_undo, test_title_toolbar_save])
