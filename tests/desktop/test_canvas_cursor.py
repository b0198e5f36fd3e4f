"""The canvas cursor as a user sees it: at a point prompt the pointer resting on a line's
end shows the endpoint snap marker there (in the marker colour, absent while idle), and
the control channel's element listing names the menu bar and the canvas with the
rectangles they were drawn in."""
import os
import shutil
import subprocess
import tempfile
import time

from desktop_harness import Desktop, frames_later, run, wait_until
from test_canvas import shot, xdotool

# A line from the origin and a short one far below left, so that the fitted view has the
# first line's start near its middle, a lone endpoint with nothing else near.
LINES = [(0, 0, 40, 10), (-60, -30, -40, -30)]
DXF = "0\nSECTION\n2\nENTITIES\n" + "".join(
    f"0\nLINE\n8\n0\n10\n{a}\n20\n{b}\n11\n{c}\n21\n{e}\n" for a, b, c, e in LINES) + "0\nENDSEC\n0\nEOF\n"
MARKER = (47, 208, 98)  # the snap marker colour of every built-in theme


def window_origin(window):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                         check=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"])


def marker_pixels(path, x, y, reach=12):
    """Pixels near the marker colour in the square of `reach` around (x, y)."""
    crop = f"{2 * reach + 1}x{2 * reach + 1}+{x - reach}+{y - reach}"
    out = subprocess.run(["convert", path, "-crop", crop, "+repage", "-depth", "8", "txt:-"], capture_output=True,
                         text=True, check=True).stdout
    count = 0
    for line in out.splitlines()[1:]:
        # "x,y: (r,g,b...)  #RRGGBB  ..."
        rgb = line.split("(", 1)[1].split(")", 1)[0].split(",")[:3]
        r, g, b = (int(float(v)) for v in rgb)
        if all(abs(c - m) <= 40 for c, m in zip((r, g, b), MARKER)):
            count += 1
    return count


def open_line(program):
    root = tempfile.mkdtemp(prefix="quodra-cursor-")
    path = os.path.join(root, "line.dxf")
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


def element(d, role):
    reply = d.call("ui.elements", {"role": role})
    assert reply["ok"], reply
    assert len(reply["result"]) == 1, reply["result"]
    return reply["result"][0]


def test_endpoint_snap_marker(program):
    d, window, root = open_line(program)
    try:
        left, top, width, height = element(d, "canvas")["rect"]
        view = d.call("drawing.inspect")["result"]["view"]
        scale = height / view["height"]
        # The line's start (0, 0) on the window, in whole pixels.
        sx = round(left + width / 2 + (0 - view["center"][0]) * scale)
        sy = round(top + height / 2 - (0 - view["center"][1]) * scale)
        wx, wy = window_origin(window)
        xdotool("mousemove", wx + sx, wy + sy)
        idle = shot(d, window, "idle.png")
        assert marker_pixels(idle, sx, sy) == 0, "a snap marker shows with no point prompt"

        xdotool("type", "--delay", 60, "LINE")
        xdotool("key", "Return")
        wait_until("LINE running", lambda: d.call("cmdline.state")["result"].get("running") == "line")
        xdotool("mousemove", wx + sx + 1, wy + sy)  # the pointer rests, a frame follows
        xdotool("mousemove", wx + sx, wy + sy)
        wait_until("the endpoint snapped", lambda: d.call("ui.inspect")["result"]["snap"])
        prompting = shot(d, window, "prompting.png")
        assert marker_pixels(prompting, sx, sy) > 20, "no endpoint marker at the line's start"
        # Far from the line and off every tracking path from its end, nothing is snapped.
        ax, ay = sx + 97, sy - 143
        xdotool("mousemove", wx + ax, wy + ay)
        frames_later(d)
        away = shot(d, window, "away.png")
        assert marker_pixels(away, ax, ay) == 0, "a snap marker away from every object"
        xdotool("key", "Escape")
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_elements_list_the_menu_bar_and_the_canvas(program):
    d, window, root = open_line(program)
    try:
        d.show_menu_bar()
        wait_until("the menu bar", lambda: any(e["role"] == "menubar" for e in d.call("ui.elements")["result"]))
        reply = d.call("ui.elements")
        assert reply["ok"], reply
        roles = {e["role"] for e in reply["result"]}
        assert {"menubar", "menu", "canvas"} <= roles, roles
        bar = element(d, "menubar")
        canvas = element(d, "canvas")
        assert bar["visible"] and canvas["visible"], (bar, canvas)
        assert canvas["rect"][1] >= bar["rect"][1] + bar["rect"][3], (bar, canvas)
        assert len(canvas["id"]) == 16 and canvas["focused"] is False, canvas
        # An element's rectangle is where a click reaches it: a click on the File menu
        # opens it, and its items are listed from then on.
        menu = next(e for e in reply["result"] if e["role"] == "menu" and e["label"] == "File")
        x, y, w, h = menu["rect"]
        assert d.call("ui.click", {"x": x + w / 2, "y": y + h / 2})["ok"]
        deadline = time.monotonic() + 10
        while True:
            items = d.call("ui.elements", {"role": "menuitem"})["result"]
            if items or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        assert any(e["label"] == "Open..." for e in items), items
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_endpoint_snap_marker, test_elements_list_the_menu_bar_and_the_canvas])
