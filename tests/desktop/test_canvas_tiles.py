"""Tiled model viewports on the canvas as a user drives them: VPORTS typed at the
command line splits the canvas into three tiles that each show the drawing; a click in
another tile makes it current; the wheel zooms only the current tile, and a tile left
behind keeps the view it had."""
import shutil
import subprocess
import time

from desktop_harness import frames_later, run
from test_canvas import open_square, shot, xdotool
from test_canvas_cursor import element, window_origin


def tiles(d):
    reply = d.call("engine.execute", {"command": "-vports", "params": {"option": "list"}})
    assert reply["ok"], reply
    return reply["result"]["tiles"]


def wait_for_tiles(d, count, timeout=10):
    deadline = time.monotonic() + timeout
    while len(tiles(d)) != count and time.monotonic() < deadline:
        time.sleep(0.2)
    assert len(tiles(d)) == count, tiles(d)
    return tiles(d)


def current(d):
    return next(t for t in tiles(d) if t["current"])


def on_screen(d, window, tile):
    """The tile's rectangle in root-window pixels: left, top, right, bottom."""
    left, top, width, height = element(d, "canvas")["rect"]
    wx, wy = window_origin(window)
    return (wx + left + tile["min"][0] * width, wy + top + (1 - tile["max"][1]) * height,
            wx + left + tile["max"][0] * width, wy + top + (1 - tile["min"][1]) * height)


def bright_pixels(path, window, rect):
    """Light pixels (the drawing's lines) in the middle half of a rectangle of the screen."""
    wx, wy = window_origin(window)
    l, t, r, b = rect
    w, h = (r - l) / 2, (b - t) / 2
    crop = f"{int(w)}x{int(h)}+{int(l + w / 2 - wx)}+{int(t + h / 2 - wy)}"
    out = subprocess.run(["convert", path, "-crop", crop, "+repage", "-colorspace", "Gray", "-threshold", "60%",
                          "-format", "%[fx:mean*w*h]", "info:"], capture_output=True, text=True, check=True).stdout
    return float(out)


def centre(rect):
    return int((rect[0] + rect[2]) / 2), int((rect[1] + rect[3]) / 2)


def assert_drawing_in_every_tile(d, window, name):
    wx, wy = window_origin(window)
    xdotool("mousemove", wx + 5, wy + 5)  # off the canvas: no crosshair over the tiles
    path = shot(d, window, name)
    for tile in tiles(d):
        assert bright_pixels(path, window, on_screen(d, window, tile)) > 20, (name, tile)


def test_tiles_click_and_zoom(program):
    d, window, root = open_square(program)
    try:
        xdotool("windowfocus", "--sync", window)
        for line in ("-VPORTS", "3", ""):  # three tiles, the default arrangement
            if line:
                xdotool("type", "--delay", 20, "--", line)
            xdotool("key", "Return")
        listed = wait_for_tiles(d, 3)
        assert current(d)["min"] == [0.5, 0], listed  # the right half
        assert_drawing_in_every_tile(d, window, "three.png")

        upper_left = next(t for t in listed if t["min"] == [0, 0.5])
        xdotool("mousemove", *centre(on_screen(d, window, upper_left)))
        frames_later(d)
        xdotool("click", 1)
        frames_later(d)
        assert current(d)["min"] == [0, 0.5], tiles(d)
        assert len(tiles(d)) == 3
        assert_drawing_in_every_tile(d, window, "switched.png")

        # The wheel zooms the current tile only.
        before = {tuple(t["min"]): t["height"] for t in tiles(d)}
        xdotool("mousemove", *centre(on_screen(d, window, current(d))))
        for _ in range(3):
            xdotool("click", 4)
        frames_later(d)
        after = {tuple(t["min"]): t["height"] for t in tiles(d)}
        assert after[(0, 0.5)] < before[(0, 0.5)] / 1.2, (before, after)
        assert all(after[k] == before[k] for k in before if k != (0, 0.5)), (before, after)

        # Back in the right half, the zoomed tile keeps its view.
        right = next(t for t in tiles(d) if t["min"] == [0.5, 0])
        xdotool("mousemove", *centre(on_screen(d, window, right)))
        frames_later(d)
        xdotool("click", 1)
        frames_later(d)
        assert current(d)["min"] == [0.5, 0], tiles(d)
        kept = {tuple(t["min"]): t["height"] for t in tiles(d)}
        assert kept == after, (after, kept)
        assert_drawing_in_every_tile(d, window, "back.png")
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_tiles_click_and_zoom])
