"""Working in model space through a layout's floating viewport, as a user sees it: the
sheet and the model seen through the viewport stay where they are when the work moves
into the viewport; a viewport clipped by a circle, and then by a concave outline, shows
its model space inside the outline only, also after a wheel zoom inside it, on the
software GL renderer of the virtual display; an object recoloured while the work is on
the sheet shows its new colour through the viewport when the work goes back into it; and the rubber band of LINE, typed and
clicked in a 1:50 viewport with a dashed linetype current, shows the dashes that the
line shows once drawn, their paper length kept as PSLTSCALE asks."""
import shutil
import subprocess
import time

from desktop_harness import execute, frames_later, run, typed_line, xdotool
from test_canvas import open_square, shot
from test_canvas_cursor import window_origin


def sheet_to_window(d, p):
    """A point of the layout's paper as a pixel of the window: the canvas shows the
    layout's own view, whose height fills the canvas's."""
    ui = d.call("ui.inspect")["result"]
    left, top, width, height = ui["canvasRect"]
    (cx, cy), h = ui["view"]["center"], ui["view"]["height"]
    s = height / h
    return int(round(left + width / 2 + (p[0] - cx) * s)), int(round(top + height / 2 - (p[1] - cy) * s))


def grey(path, at):
    """The mean grey (0 black, 255 white) of the 5 × 5 pixels around a window pixel."""
    x, y = at
    out = subprocess.run(["convert", path, "-crop", f"5x5+{x - 2}+{y - 2}", "+repage", "-colorspace", "Gray",
                          "-format", "%[fx:255*mean]", "info:"], capture_output=True, text=True, check=True).stdout
    return float(out)


def half_filled_layout(program):
    """The square's drawing with the left half of its model space filled by a solid, on a
    new layout whose one viewport shows it; the viewport's handle, the centre of its
    rectangle, where the model's middle shows, and the solid's handle."""
    d, window, root = open_square(program)
    [solid] = execute(d, "solid", {"points": [[0, 0], [50, 0], [0, 100], [50, 100]]})["handles"]
    name = execute(d, "layout.new")["name"]
    execute(d, "layout.set", {"name": name})
    viewport = next(l for l in execute(d, "layout.list") if l["name"] == name)["viewports"][0]
    centre = (5.5, 4.25)  # of the printable area of the default sheet, which the viewport fills
    assert d.call("ui.inspect")["result"]["perf"]["renderer"] == "gpu"
    return d, window, root, viewport, centre, solid


def assert_shades(path, d, samples):
    """Each paper point shows dark (the solid) or light (the paper)."""
    for point, dark in samples:
        g = grey(path, sheet_to_window(d, point))
        assert (g < 60) if dark else (g > 200), (path, point, dark, g)


def test_clipped_viewport_shows_model_space_inside_its_outline(program):
    d, window, root, viewport, (cx, cy), _ = half_filled_layout(program)
    try:
        wx, wy = window_origin(window)
        circle = execute(d, "circle", {"center": [cx, cy], "radius": 2})["handle"]
        execute(d, "vpclip", {"handle": viewport, "object": circle})
        # Inside the circle the solid's half and the empty half; left of the circle the
        # solid lies in the viewport's rectangle but outside its outline.
        samples = [((cx - 1, cy + 1), True), ((cx + 1, cy), False), ((cx - 3.5, cy), False)]
        assert_shades(shot(d, window, "paper.png"), d, samples)

        # Into the viewport: the model now comes through the viewport's own mask.
        execute(d, "mspace", {"handle": viewport})
        xdotool("mousemove", wx + 5, wy + 5)  # no crosshair over the samples
        assert_shades(shot(d, window, "through.png"), d, samples)

        # A wheel notch at the centre zooms the viewport's view about it: the list shown
        # scaled stays inside the outline, and so does the one rendered once it rests.
        x, y = sheet_to_window(d, (cx, cy))
        xdotool("mousemove", wx + x, wy + y)
        frames_later(d)
        xdotool("click", 4)
        frames_later(d)
        xdotool("mousemove", wx + 5, wy + 5)
        assert_shades(shot(d, window, "zoomed.png"), d, samples)
        time.sleep(0.3)
        assert_shades(shot(d, window, "rested.png"), d, samples)

        # A concave outline: an L whose notch takes the upper right of the middle.
        execute(d, "pspace", {})
        execute(d, "vpclip", {"handle": viewport, "points": [[cx - 3, cy - 2], [cx + 3, cy - 2], [cx + 3, cy - 0.5],
                                                             [cx - 1, cy - 0.5], [cx - 1, cy + 2], [cx - 3, cy + 2]]})
        execute(d, "mspace", {"handle": viewport})
        xdotool("mousemove", wx + 5, wy + 5)
        assert_shades(shot(d, window, "notched.png"), d,
                      [((cx - 2, cy + 1), True), ((cx - 0.5, cy - 1.25), True), ((cx - 0.5, cy + 1), False),
                       ((cx - 3.5, cy), False)])
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def rgb(path, at):
    """The mean red, green and blue (0 to 255) of the 5 × 5 pixels around a window pixel."""
    x, y = at
    out = subprocess.run(["convert", path, "-crop", f"5x5+{x - 2}+{y - 2}", "+repage", "-format",
                          "%[fx:255*mean.r] %[fx:255*mean.g] %[fx:255*mean.b]", "info:"],
                         capture_output=True, text=True, check=True).stdout
    return tuple(float(v) for v in out.split())


def test_an_edit_made_outside_the_viewport_shows_when_work_returns_into_it(program):
    d, window, root, viewport, (cx, cy), solid = half_filled_layout(program)
    try:
        wx, wy = window_origin(window)
        execute(d, "mspace", {"handle": viewport})
        execute(d, "pspace", {})
        execute(d, "properties.set", {"handles": [solid], "color": 5})
        execute(d, "mspace", {"handle": viewport})
        xdotool("mousemove", wx + 5, wy + 5)
        r, g, b = rgb(shot(d, window, "back.png"), sheet_to_window(d, (cx - 1, cy + 1)))
        assert b > 200 and r < 60 and g < 60, ("the solid's old colour", r, g, b)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def dark_runs(path, left, right, y):
    """Along one row of the window, from `left` to `right`, the pixels darker than mid grey
    (a 3-pixel tall band, so a line a pixel off still counts), as a string of 0 and 1."""
    out = subprocess.run(["convert", path, "-crop", f"{right - left}x3+{left}+{y - 1}", "+repage", "-colorspace",
                          "Gray", "-threshold", "50%", "-negate", "-scale", f"{right - left}x1!", "-threshold", "1%",
                          "-depth", "8", "txt:-"], capture_output=True, text=True, check=True).stdout
    return "".join("1" if "#FFFFFF" in line or "(255)" in line else "0" for line in out.splitlines()[1:])


def test_preview_through_a_viewport_keeps_its_dashes_on_paper(program):
    d, window, root = open_square(program)
    try:
        name = execute(d, "layout.new")["name"]
        execute(d, "layout.set", {"name": name})
        viewport = next(l for l in execute(d, "layout.list") if l["name"] == name)["viewports"][0]
        execute(d, "viewport.set", {"handle": viewport, "scale": "1:50"})
        execute(d, "linetype", {"load": "DASHED", "current": "DASHED"})
        # No polar tracking line and no dynamic input fields over the band.
        execute(d, "setvar", {"name": "AUTOSNAP", "value": 0})
        execute(d, "setvar", {"name": "DYNMODE", "value": 0})
        execute(d, "mspace", {"handle": viewport})
        cx, cy = 5.5, 4.25
        wx, wy = window_origin(window)
        objects = d.call("drawing.inspect")["result"]["entityCount"]
        a, b = sheet_to_window(d, (cx - 4, cy - 2.5)), sheet_to_window(d, (cx + 4, cy - 2.5))
        xdotool("windowfocus", "--sync", window)
        typed_line("LINE")
        xdotool("mousemove", wx + a[0], wy + a[1])
        frames_later(d)
        xdotool("click", 1)
        frames_later(d)
        xdotool("mousemove", wx + b[0], wy + b[1])
        frames_later(d)
        # The first two thirds of the band, away from the crosshair at its end.
        left, right = a[0] + 12, a[0] + (b[0] - a[0]) * 2 // 3
        preview = dark_runs(shot(d, window, "preview.png"), left, right, a[1])
        xdotool("click", 1)
        frames_later(d)
        xdotool("key", "Escape")
        xdotool("mousemove", wx + 5, wy + 5)
        drawn = dark_runs(shot(d, window, "drawn.png"), left, right, a[1])
        assert d.call("drawing.inspect")["result"]["entityCount"] == objects + 1, "the line was not drawn"
        # Dashes of half a paper unit with gaps of a quarter: a few of each along the band,
        # where a pattern kept at model scale would be far below a pixel and read solid.
        gaps = preview.count("10")
        assert gaps >= 3 and "0" * 8 in preview, preview
        same = sum(p == q for p, q in zip(preview, drawn)) / len(preview)
        assert same > 0.9, (same, preview, drawn)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_clipped_viewport_shows_model_space_inside_its_outline,
         test_an_edit_made_outside_the_viewport_shows_when_work_returns_into_it,
         test_preview_through_a_viewport_keeps_its_dashes_on_paper])
