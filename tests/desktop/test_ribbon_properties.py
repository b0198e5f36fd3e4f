"""The ribbon's current-property controls as a user meets them: a layer picked from the
Layer drop-down becomes CLAYER, a colour from the Color drop-down (and one from its full
picker) becomes CECOLOR, a lineweight CELWEIGHT, and the line drawn next carries them in
the saved file, as an independent reader sees it; and the full picker's swatch frames,
read pixel by pixel on the screen."""
import os
import shutil
import subprocess
import tempfile

import ezdxf

from desktop_harness import (Desktop, elements, execute, frames_later, getvar, input_taken, run, wait_until,
                             window_geometry, xdotool)


def click(window, e):
    x, y, w, h = e["rect"]
    xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
    input_taken()  # the press must find the pointer over the control
    xdotool("click", "1")


def shown(d, role, label):
    return wait_until(f"the {role} {label!r}",
                      lambda: [e for e in elements(d, role, label) if e["visible"] and e["enabled"]])[0]


def test_pick_current_properties_from_the_ribbon(program):
    root = tempfile.mkdtemp(prefix="quodra-ribbon-props-")
    path = os.path.join(root, "current.dxf")
    d = Desktop(program)
    try:
        window = d.window()
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])
        execute(d, "layer.new", {"name": "Walls"})

        click(window, shown(d, "button", "Layer"))
        click(window, shown(d, "listitem", "Walls"))
        wait_until("Walls current", lambda: getvar(d, "CLAYER") == "Walls")
        wait_until("the layer list closed", lambda: not [e for e in elements(d, "listitem", "Walls") if e["visible"]])

        click(window, shown(d, "button", "Color"))
        click(window, shown(d, "button", "Red"))
        wait_until("red current", lambda: str(getvar(d, "CECOLOR")) == "1")

        click(window, shown(d, "button", "Lineweight"))
        click(window, shown(d, "button", "0.50 mm"))
        wait_until("0.50 mm current", lambda: str(getvar(d, "CELWEIGHT")) == "50")

        execute(d, "line", {"points": [[0, 0], [100, 50]]})

        # The full picker behind "More Colors..." sets an index colour the short list lacks.
        click(window, shown(d, "button", "Color"))
        click(window, shown(d, "button", "More Colors..."))
        click(window, shown(d, "swatch", "Color 30"))
        wait_until("colour 30 current", lambda: str(getvar(d, "CECOLOR")) == "30")
        execute(d, "circle", {"center": [0, 0], "radius": 10})

        execute(d, "saveas", {"path": path})
        doc = ezdxf.readfile(path)
        line = doc.modelspace().query("LINE")[0]
        assert (line.dxf.layer, line.dxf.color, line.dxf.lineweight) == ("Walls", 1, 50), line.dxfattribs()
        circle = doc.modelspace().query("CIRCLE")[0]
        assert (circle.dxf.layer, circle.dxf.color) == ("Walls", 30), circle.dxfattribs()
        assert doc.header["$CLAYER"] == "Walls"
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


WHITE = (255, 255, 255)


def cell_sides(shot, origin, e):
    """The pixels across each side of a swatch at its middle, from the one just outside
    the cell inwards, and the colour at its centre."""
    x, y, w, h = (round(v) for v in e["rect"])
    x, y = x + origin[0], y + origin[1]
    r = subprocess.run(["convert", shot, "-crop", f"{w + 2}x{h + 2}+{x - 1}+{y - 1}", "-depth", "8", "txt:-"],
                       capture_output=True, text=True, timeout=30, check=True)
    seen = {}
    for line in r.stdout.splitlines()[1:]:
        at, colour = line.split(":", 1)
        px, py = map(int, at.split(","))
        seen[px - 1, py - 1] = tuple(int(float(v)) for v in colour.split("(")[1].split(")")[0].split(",")[:3])
    mx, my = w // 2, h // 2
    return ({"left": [seen[k, my] for k in range(-1, 4)], "right": [seen[w - k, my] for k in range(0, 5)],
             "top": [seen[mx, k] for k in range(-1, 4)], "bottom": [seen[mx, h - k] for k in range(0, 5)]},
            seen[mx, my])


def assert_framed(shot, origin, e, width):
    """The swatch's frame covers exactly its outer `width` pixels on every side, in opaque
    white, with its own fill just inside and no white just outside."""
    sides, fill = cell_sides(shot, origin, e)
    for side, run_in in sides.items():
        assert run_in[0] != WHITE and run_in[1:width + 1] == [WHITE] * width and run_in[width + 1] == fill, \
            (e["label"], side, run_in, fill)


def test_swatch_frames_cover_the_cells_outer_points(program):
    d = Desktop(program)
    try:
        window = d.window()
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])
        origin = window_geometry(window)[:2]
        execute(d, "setvar", {"name": "CECOLOR", "value": 12})
        click(window, shown(d, "button", "Color"))
        click(window, shown(d, "button", "More Colors..."))
        selected = shown(d, "swatch", "Color 12")
        # The pointer leaves the picker, so that no swatch is hovered.
        xdotool("mousemove", "--window", window, 5, 600)
        frames_later(d, 3)
        assert_framed(d.screenshot("selected.png"), origin, selected, 2)

        # With ByLayer current no swatch is selected; the hovered one gets the thin frame.
        execute(d, "setvar", {"name": "CECOLOR", "value": "BYLAYER"})
        hovered = shown(d, "swatch", "Color 250")
        x, y, w, h = hovered["rect"]
        xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
        frames_later(d, 3)
        assert_framed(d.screenshot("hovered.png"), origin, hovered, 1)
        d.check_alive()
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_pick_current_properties_from_the_ribbon, test_swatch_frames_cover_the_cells_outer_points])
