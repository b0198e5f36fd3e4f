"""The canvas shows the drawing and follows the mouse as a user drives it: the wheel
zooms at the cursor, a middle-button drag pans, a middle double click fits the drawing
again, and a click on a line selects it; with animations off a wheel notch zooms at
ZOOMFACTOR's pace, with Ctrl as a pinch does, and with Shift (a scroll across) not at all."""
import os
import shutil
import subprocess
import tempfile
import time

from desktop_harness import Desktop, frames_later, pixels_differing, run, wait_until, xdotool, window_geometry

# A square of four lines with a cross and a vertical middle line inside, 0..100 in both
# directions.
LINES = [(0, 0, 100, 0), (100, 0, 100, 100), (100, 100, 0, 100), (0, 100, 0, 0), (0, 0, 100, 100), (0, 100, 100, 0),
         (50, 0, 50, 100)]
DXF = "0\nSECTION\n2\nENTITIES\n" + "".join(
    f"0\nLINE\n8\n0\n10\n{a}\n20\n{b}\n11\n{c}\n21\n{d}\n" for a, b, c, d in LINES) + "0\nENDSEC\n0\nEOF\n"


def shot(d, window, name):
    """The window once the canvas has no rebuild running and a frame begun after that is
    on the screen."""
    wait_until("the canvas built", lambda: not d.call("ui.inspect")["result"]["perf"]["building"])
    frames_later(d, 3)
    path = os.path.join(d.root, name)
    subprocess.run(["import", "-window", window, path], check=True, capture_output=True)
    return path


def inspect(d):
    reply = d.call("drawing.inspect")
    assert reply["ok"], reply
    return reply["result"]


def open_square(program):
    root = tempfile.mkdtemp(prefix="quodra-canvas-")
    path = os.path.join(root, "square.dxf")
    open(path, "w").write(DXF)
    d = Desktop(program, [path])
    window = d.window()
    deadline = time.monotonic() + 20
    while True:
        reply = d.call("drawing.inspect")
        if (reply["ok"] and reply["result"]["entityCount"] == len(LINES)) or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    assert reply["ok"] and reply["result"]["entityCount"] == len(LINES), reply
    return d, window, root


def test_wheel_zoom_and_middle_pan(program):
    d, window, root = open_square(program)
    try:
        x, y, w, h = window_geometry(window)
        cx, cy = x + w // 2, y + h // 2
        xdotool("mousemove", cx, cy)
        fitted = shot(d, window, "fitted.png")
        fitted_view = inspect(d)["view"]
        for _ in range(4):
            xdotool("click", 4)  # wheel away from the user: zoom in at the cursor
        zoomed = shot(d, window, "zoomed.png")
        assert pixels_differing(fitted, zoomed) > 500, "the wheel did not change the view"
        zoomed_view = inspect(d)["view"]
        assert zoomed_view["height"] < fitted_view["height"] / 1.5, (fitted_view, zoomed_view)

        # The toolkit reads the pointer once a frame: each step waits for the frames that
        # take it, or on slow frames the whole drag would fall into one.
        xdotool("mousedown", 2)
        frames_later(d)
        for step in range(1, 11):
            xdotool("mousemove", cx + 15 * step, cy + 8 * step)
            frames_later(d)
        xdotool("mouseup", 2)
        xdotool("mousemove", cx, cy)
        panned = shot(d, window, "panned.png")
        panned_view = inspect(d)["view"]
        assert panned_view["height"] == zoomed_view["height"], (zoomed_view, panned_view)
        # Dragged right and down: the drawing follows, so the centre moves left and up.
        assert panned_view["center"][0] < zoomed_view["center"][0], (zoomed_view, panned_view)
        assert panned_view["center"][1] > zoomed_view["center"][1], (zoomed_view, panned_view)
        assert pixels_differing(zoomed, panned) > 500, "the middle-button drag did not pan"

        xdotool("click", "--repeat", 2, "--delay", 80, 2)  # a middle double click fits the drawing again
        refitted = shot(d, window, "refitted.png")
        assert pixels_differing(fitted, refitted) < pixels_differing(fitted, panned), "no zoom to extents"
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_click_selects_a_line(program):
    d, window, root = open_square(program)
    try:
        x, y, w, h = window_geometry(window)
        cx, cy = x + w // 2, y + h // 2
        # The canvas spans the window's width, so the drawing's vertical middle line runs
        # down the window's middle; below the centre it is away from the cross.
        xdotool("mousemove", cx, cy + 80)
        before = shot(d, window, "before.png")
        xdotool("click", 1)
        after = shot(d, window, "after.png")
        assert pixels_differing(before, after) > 50, "a click on a line did not highlight it"
        assert inspect(d)["selection"] == ["106"], inspect(d)["selection"]
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_wheel_notches_with_their_modifiers(program):
    d, window, root = open_square(program)
    try:
        assert d.call("ui.set", {"animations": "off"})["ok"]
        wait_until("animations off", lambda: d.call("ui.inspect")["result"]["animations"] is False)
        x, y, w, h = window_geometry(window)
        xdotool("mousemove", x + w // 2, y + h // 2)
        frames_later(d)

        def notch(modifier=None):
            before = inspect(d)["view"]["height"]
            if modifier:
                xdotool("keydown", modifier)
                frames_later(d)
            xdotool("click", 4)
            frames_later(d, 3)
            if modifier:
                xdotool("keyup", modifier)
                frames_later(d)
            return before / inspect(d)["view"]["height"]

        # A line of the wheel is 50 points: exp(60 / 60 × 50 / 300) with ZOOMFACTOR 60.
        assert abs(notch() - 1.1814) < 0.002, "a plain notch"
        # The zoom modifier makes the notch a zoom of exp(50 / 200), as a pinch.
        assert abs(notch("ctrl") - 1.2840) < 0.002, "a notch with Ctrl"
        assert abs(notch("shift") - 1) < 1e-9, "a notch with Shift scrolls across, which the canvas does not do"
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_wheel_zoom_and_middle_pan, test_click_selects_a_line, test_wheel_notches_with_their_modifiers])
