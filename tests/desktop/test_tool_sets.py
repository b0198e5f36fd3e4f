"""The tool sets as a user meets them in the tool-sets workspace: the palette is drawn
with its icons, its Circle button starts CIRCLE and the two points clicked on the canvas
make the circle, and the palette collapses to a narrow strip whose click brings it back."""
import math
import subprocess

from desktop_harness import Desktop, frames_later, input_taken, run, wait_until, xdotool
from test_canvas_cursor import window_origin
from test_canvas_lasso import screen_of
from test_start_page import elements


def settled(d, role, label):
    """The control once it stands where it stood a moment before: the window settles its
    bars for a frame or two after the workspace changes."""
    def still():
        before = elements(d, role, label)
        frames_later(d)
        after = elements(d, role, label)
        return after if after and before and after[0]["rect"] == before[0]["rect"] else None
    return wait_until(f"{label} in its place", still)[0]


def inspect(d):
    reply = d.call("drawing.inspect")
    assert reply["ok"], reply
    return reply["result"]


def click(window, element):
    x, y, w, h = element["rect"]
    xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
    input_taken()  # the press must find the pointer over the control
    xdotool("click", "1")


def colours_in(path, origin, rect):
    """The distinct colours of the screenshot inside a window rectangle."""
    x, y, w, h = (int(v) for v in rect)
    crop = f"{w}x{h}+{origin[0] + x}+{origin[1] + y}"
    out = subprocess.run(["convert", path, "-crop", crop, "+repage", "-depth", "8", "-unique-colors", "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    return len(out.splitlines()) - 1


def pixel(path, origin, x, y):
    """The screenshot's colour at a window point."""
    crop = f"1x1+{origin[0] + x}+{origin[1] + y}"
    return subprocess.run(["convert", path, "-crop", crop, "-depth", "8", "txt:-"], capture_output=True, text=True,
                          check=True).stdout.splitlines()[1].split()[2]


def centre_of(geometry):
    return geometry["center"]["x"], geometry["center"]["y"]


def test_a_tool_draws_and_the_palette_collapses(program):
    d = Desktop(program)
    try:
        window = d.focused_window(800, 400)
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])
        switched = d.call("engine.execute", {"command": "ui.workspace.toolsets"})
        assert switched["ok"] is True, switched
        circle = settled(d, "button", "Circle")
        assert elements(d, "button", "Line") and elements(d, "tab", "Drafting")

        # Each tool button carries its painted icon: many colours where the palette's
        # body beside the last button of a row has one.
        shot = d.screenshot("tool-sets.png")
        origin = window_origin(window)
        for label in ("Circle", "Hatch", "Arc"):
            button = elements(d, "button", label)[0]
            assert colours_in(shot, origin, button["rect"]) >= 6, button
        x, y, w, h = elements(d, "button", "Boundary")[0]["rect"]
        assert colours_in(shot, origin, [x + w + 8, y, w, h]) == 1

        click(window, circle)
        wait_until("CIRCLE running", lambda: d.call("cmdline.state")["result"].get("running") == "circle")
        d.call("engine.execute", {"command": "view.set", "params": {"center": [0, 0], "height": 100}})
        frames_later(d)
        to_screen = screen_of(d, window)
        for point in ((10, 5), (30, 5)):
            xdotool("mousemove", *to_screen(*point))
            frames_later(d)
            xdotool("click", "1")
        wait_until("the circle", lambda: inspect(d)["counts"].get("Circle") == 1)
        geometry = [e["geometry"] for e in inspect(d)["entities"] if e["type"] == "Circle"][0]
        # Half a pixel of rounding each way, in drawing units.
        tolerance = 2 * 100 / elements(d, "canvas")[0]["rect"][3]
        assert math.dist(centre_of(geometry), (10, 5)) < tolerance, geometry
        assert abs(geometry["radius"] - 20) < 2 * tolerance, geometry

        # Collapsed, only the strip is left; its click expands the palette again.
        click(window, elements(d, "button", "Collapse Tool Sets")[0])
        strip = settled(d, "button", "Expand Tool Sets")
        assert not elements(d, "button", "Circle")
        assert strip["rect"][2] == 22, strip
        # The canvas starts right after the strip and shows there: at x = 27, inside the
        # toolkit's smallest window width, the strip's fill must not show.
        canvas = elements(d, "canvas")[0]["rect"]
        assert canvas[0] == 22, canvas
        xdotool("mousemove", 0, 0)  # off the window: no crosshair, no hovered strip
        frames_later(d)
        shot, origin, row = d.screenshot("strip.png"), window_origin(window), int(canvas[1] + canvas[3] / 2)
        assert pixel(shot, origin, 27, row) != pixel(shot, origin, 11, row)
        click(window, strip)
        wait_until("the palette back", lambda: elements(d, "button", "Circle"))
        assert not elements(d, "button", "Expand Tool Sets")
        d.check_alive()
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_a_tool_draws_and_the_palette_collapses])
