"""The drafting grid and the axis icon as a user sees them: F7 shows and hides the grid
on the canvas (and GRIDMODE follows), and with isometric snap (SNAPSTYL 1) the grid's
lines turn to the isometric axes: vertical lines stay, level ones give way to slanted
ones. The axis icon shows in the canvas's lower left corner, and a right click on it
opens its menu (so does Space once the icon has the focus), whose Hide UCS Icon takes
it away."""
import os
import shutil
import subprocess
import tempfile

import numpy

from desktop_harness import Desktop, execute, getvar, run, wait_until, xdotool, frames_later

# One diagonal line, so that the view fits 1000..1100 in both directions, far from the
# drawing's axes.
DXF = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1000\n20\n1000\n11\n1100\n21\n1100\n0\nENDSEC\n0\nEOF\n"



def canvas_rect(d):
    reply = d.call("ui.elements", {"label": "Canvas", "role": "canvas"})
    assert reply["ok"] and reply["result"], reply
    return [int(v) for v in reply["result"][0]["rect"]]


def window_pixels(d, window, name):
    """The window as an array of RGB rows, once a few frames have passed."""
    wait_until("the canvas built", lambda: not d.call("ui.inspect")["result"]["perf"]["building"])
    frames_later(d, 3)
    path = os.path.join(d.root, name + ".ppm")
    subprocess.run(["import", "-window", window, "-depth", "8", path], check=True, capture_output=True)
    with open(path, "rb") as f:
        data = f.read()
    # P6, width, height, maximum value, each followed by one white space byte.
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    assert fields[0] == b"P6" and fields[3] == b"255", fields[:4]
    width, height = int(fields[1]), int(fields[2])
    image = numpy.frombuffer(data, dtype=numpy.uint8, count=width * height * 3, offset=at + 1)
    return image.reshape(height, width, 3)


def canvas_pixels(d, window, rect, name):
    """The middle of the canvas."""
    image = window_pixels(d, window, name)
    x, y, w, h = rect
    # Clear of the caption, the axis icon, the axes and the canvas edges.
    return image[y + h // 4:y + 3 * h // 4, x + w // 4:x + 3 * w // 4]


def full_lines(pixels, background):
    """How many rows and how many columns of the image are (almost) entirely not the
    background: level and vertical grid lines."""
    marked = numpy.any(pixels != background, axis=2)
    rows = int(numpy.sum(marked.mean(axis=1) > 0.9))
    columns = int(numpy.sum(marked.mean(axis=0) > 0.9))
    return rows, columns


def test_f7_shows_and_hides_the_grid_and_isometric_snap_turns_it(program):
    root = tempfile.mkdtemp(prefix="quodra-grid-")
    path = os.path.join(root, "diagonal.dxf")
    with open(path, "w") as f:
        f.write(DXF)
    d = Desktop(program, [path])
    try:
        window = d.focused_window(300, 300)
        wait_until("the line read", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 1)
        rect = canvas_rect(d)
        # The pointer rests off the canvas, so that no crosshair is in the pictures.
        xdotool("mousemove", "--window", window, 2, 2)
        if getvar(d, "GRIDMODE") == 0:
            xdotool("key", "F7")
            wait_until("GRIDMODE on", lambda: getvar(d, "GRIDMODE") == 1)
        on = canvas_pixels(d, window, rect, "on")

        xdotool("key", "F7")
        wait_until("GRIDMODE off after F7", lambda: getvar(d, "GRIDMODE") == 0)
        off = canvas_pixels(d, window, rect, "off")
        colours, counts = numpy.unique(off.reshape(-1, 3), axis=0, return_counts=True)
        background = colours[numpy.argmax(counts)]
        assert full_lines(off, background) == (0, 0), full_lines(off, background)
        rows, columns = full_lines(on, background)
        assert rows >= 3 and columns >= 3, ("no grid lines with the grid on", rows, columns)

        xdotool("key", "F7")
        wait_until("GRIDMODE on again after F7", lambda: getvar(d, "GRIDMODE") == 1)
        again = canvas_pixels(d, window, rect, "again")
        assert numpy.array_equal(again, on), "the grid came back different"

        execute(d, "setvar", {"name": "SNAPSTYL", "value": 1})
        iso = canvas_pixels(d, window, rect, "iso")
        rows, columns = full_lines(iso, background)
        assert rows == 0 and columns >= 3, ("the isometric grid has level lines or no vertical ones", rows, columns)
        slanted = numpy.any(iso != background, axis=2).mean()
        assert slanted > 0.02, ("the isometric grid shows hardly anything", slanted)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_axis_icon_menu_hides_the_icon(program):
    d = Desktop(program)
    try:
        window = d.focused_window(300, 300)
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])
        execute(d, "setvar", {"name": "GRIDMODE", "value": 0})
        x, y, w, h = canvas_rect(d)
        xdotool("mousemove", "--window", window, 2, 2)

        def corner(name):
            # The icon's arms run 60 points right and up from a point 36 right of and
            # 34 above the canvas's lower left corner.
            return window_pixels(d, window, name)[y + h - 110:y + h - 20, x + 20:x + 120]

        shown = corner("icon")
        # A right click on the X arm opens the icon's menu.
        xdotool("mousemove", "--window", window, x + 36 + 40, y + h - 34)
        xdotool("click", 3)

        def hide_button():
            reply = d.call("ui.elements", {"label": "Hide UCS Icon", "role": "button"})
            return reply["result"] if reply["ok"] and reply["result"] else None

        wait_until("the axis icon's menu", hide_button)
        # The click gave the icon the keys: once Esc closed the menu, an arrow shows the
        # focus and Space opens the menu again.
        xdotool("key", "Escape")
        wait_until("the menu closed", lambda: hide_button() is None)
        xdotool("key", "Up")
        frames_later(d, 2)
        xdotool("key", "space")
        button = wait_until("the axis icon's menu from the keyboard", hide_button)[0]
        bx, by, bw, bh = button["rect"]
        xdotool("mousemove", "--window", window, int(bx + bw / 2), int(by + bh / 2))
        xdotool("click", 1)
        wait_until("the icon switched off", lambda: d.call("ui.inspect")["result"]["ui"]["showUcsIcon"] is False)
        xdotool("mousemove", "--window", window, 2, 2)
        hidden = corner("hidden")
        differing = int(numpy.sum(numpy.any(shown != hidden, axis=2)))
        assert differing > 100, ("the icon did not show or did not go", differing)
        d.check_alive()
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_f7_shows_and_hides_the_grid_and_isometric_snap_turns_it, test_axis_icon_menu_hides_the_icon])
