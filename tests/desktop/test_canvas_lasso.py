"""The lasso as a user draws it: with PICKDRAG 0, a press-drag at ERASE's "Select
objects" draws a lasso and its release selects; drawn to the left it is a crossing (the
one line it crosses), drawn to the right a window (what lies wholly inside), and one
drawn with Shift held adds to what is selected. At REVCLOUD's freehand prompt the same
drag is the cloud's path."""
import math
import shutil
import time

from desktop_harness import frames_later, run, wait_until
from test_canvas import inspect, open_square, xdotool
from test_canvas_cursor import element, window_origin


def type_line(text):
    if text:
        xdotool("type", "--delay", 20, "--", text)
    xdotool("key", "Return")


def command_line(d):
    return d.call("cmdline.state")["result"]


def typed_command(d, name):
    """Types a command and waits until it runs: a drag begun before that reaches no prompt."""
    type_line(name)
    wait_until(f"{name} running", lambda: command_line(d).get("running") == name.lower())


def settled(d, key, wanted, timeout=20):
    """The inspection's value under key once it is the wanted one (keys typed reach the
    program a frame or two after xdotool returns), or its last value."""
    deadline = time.monotonic() + timeout
    while (value := inspect(d)[key]) != wanted and time.monotonic() < deadline:
        time.sleep(0.1)
    return value


def screen_of(d, window):
    """Drawing point to root-window pixels."""
    left, top, width, height = element(d, "canvas")["rect"]
    view = inspect(d)["view"]
    scale = height / view["height"]
    wx, wy = window_origin(window)
    return lambda x, y: (round(wx + left + width / 2 + (x - view["center"][0]) * scale),
                         round(wy + top + height / 2 - (y - view["center"][1]) * scale))


def zoomed_out(d, window):
    """The view at half the size, so that every lasso lies well inside it; its drawing to
    screen mapping."""
    height = inspect(d)["view"]["height"]
    type_line("ZOOM")
    type_line("0.5x")
    wait_until("the zoom", lambda: inspect(d)["view"]["height"] > 1.9 * height)
    return screen_of(d, window)


def drag_lasso(d, to_screen, cx, cy, rx, ry, rightward):
    """An oval lasso about (cx, cy) from its top, clockwise on screen when rightward."""
    points = [(cx + rx * math.sin(a), cy + ry * math.cos(a))
              for a in (2 * math.pi * i / 24 * (1 if rightward else -1) for i in range(25))]
    xdotool("mousemove", *to_screen(*points[0]))
    frames_later(d)  # the press must find the pointer at the start, also on a slow frame
    xdotool("mousedown", 1)
    frames_later(d)
    for p in points[1:]:
        xdotool("mousemove", *to_screen(*p))
        # The toolkit reads the pointer once a frame: a sample it missed would cut a
        # corner off the lasso, so each one waits for the frames that take it.
        frames_later(d)
    xdotool("mouseup", 1)
    frames_later(d)


def test_lasso_crossing_and_window(program):
    d, window, root = open_square(program)
    try:
        xdotool("windowfocus", "--sync", window)
        type_line("PICKDRAG")
        type_line("0")
        wait_until("PICKDRAG 0", lambda: "Command: SETVAR" in command_line(d)["history"] and
                   not command_line(d).get("running"))
        to_screen = zoomed_out(d, window)

        # Leftward about a point of the middle line, away from the other lines: a crossing.
        typed_command(d, "ERASE")
        drag_lasso(d, to_screen, 50, 25, 10, 10, rightward=False)
        got = settled(d, "selection", ["106"])
        assert got == ["106"], got
        type_line("")
        assert settled(d, "entityCount", 6) == 6

        # Rightward about the lower left quarter: a window holds no line wholly, so nothing.
        typed_command(d, "ERASE")
        drag_lasso(d, to_screen, 25, 25, 20, 20, rightward=True)
        got = settled(d, "selection", [])
        assert got == [], got
        # Rightward about the top edge: only it lies wholly inside, not the lines it meets.
        drag_lasso(d, to_screen, 50, 100, 75, 12, rightward=True)
        got = settled(d, "selection", ["102"])
        assert got == ["102"], got
        # With Shift held, a crossing over the right edge adds it.
        xdotool("keydown", "shift")
        try:
            drag_lasso(d, to_screen, 100, 50, 8, 8, rightward=False)
        finally:
            xdotool("keyup", "shift")
        got = settled(d, "selection", ["102", "101"])
        assert got == ["102", "101"], got
        type_line("")
        assert settled(d, "entityCount", 4) == 4
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_freehand_revision_cloud_by_dragging(program):
    d, window, root = open_square(program)
    try:
        xdotool("windowfocus", "--sync", window)
        to_screen = zoomed_out(d, window)
        typed_command(d, "REVCLOUD")
        type_line("F")
        wait_until("the freehand prompt", lambda: "Specify first point" in command_line(d).get("prompt", ""))
        drag_lasso(d, to_screen, 50, 50, 30, 20, rightward=True)
        wait_until("the cloud", lambda: inspect(d)["counts"].get("Polyline") == 1)
        wait_until("REVCLOUD done", lambda: not command_line(d).get("running"))
        assert "Revision cloud finished." in command_line(d)["history"]
        cloud = [e for e in inspect(d)["entities"] if e["type"] == "Polyline"][0]
        assert cloud["geometry"]["closed"] is True, cloud
        xs = [v["p"]["x"] for v in cloud["geometry"]["vertices"]]
        ys = [v["p"]["y"] for v in cloud["geometry"]["vertices"]]
        # Around the path dragged, give or take the pointer's pixels.
        assert 15 < min(xs) < 25 and 75 < max(xs) < 85 and 25 < min(ys) < 35 and 65 < max(ys) < 75, (xs, ys)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_lasso_crossing_and_window, test_freehand_revision_cloud_by_dragging])
