"""The Properties palette as a drafter uses it: typed PROPERTIES shows it, two circles of
different colours show *VARIES* in its Color row, and a colour chosen there is given to
both circles, as the saved drawing read back by ezdxf shows. For a selected dimension,
the style-override rows offer ByBlock then ByLayer and the standard colours, linetypes
with ByBlock once, and a colour chosen there is saved as the dimension's override. In a
text field, Ctrl+A selects what it holds, so that typing replaces it."""
import contextlib
import os
import subprocess
import tempfile

import ezdxf

from desktop_harness import (Desktop, elements, execute, frames_later, input_taken, row_editors, run, wait_until,
                             window_geometry, xdotool)


def shown(d, role, label):
    return [e for e in elements(d, role, label) if e["visible"]]


def click(window, e, dy=0.0):
    x, y, w, h = e["rect"]
    xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2 + dy))
    input_taken()  # the press must find the pointer over the control
    xdotool("click", "1")


def saved(path):
    def readable():
        try:
            return os.path.exists(path) and ezdxf.readfile(path)
        except (IOError, ezdxf.DXFError):
            return None
    return wait_until(f"{path} saved", readable)


@contextlib.contextmanager
def palette_desktop(program, name):
    """The program with its drawing open, its window and a path for a file in a folder of
    the test's own; the program is stopped however the test ends."""
    path = os.path.join(tempfile.mkdtemp(prefix="quodra-e2e-palette-"), name)
    d = Desktop(program)
    try:
        window = d.focused_window(800, 400)
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])
        yield d, window, path
    finally:
        d.cleanup()


def test_a_colour_chosen_for_a_mixed_selection_is_saved(program):
    with palette_desktop(program, "palette.dxf") as (d, window, path):
        xdotool("type", "--delay", "20", "PROPERTIES")
        xdotool("key", "Return")
        wait_until("the palette's current settings", lambda: row_editors(d, "Text style"))

        a = execute(d, "circle", {"center": [0, 0], "radius": 5})["handle"]
        b = execute(d, "circle", {"center": [20, 0], "radius": 5})["handle"]
        execute(d, "properties.set", {"handles": [a], "color": "Blue"})
        execute(d, "select", {"handles": [a, b]})
        face = wait_until("*VARIES* in the Color row", lambda: shown(d, "value", "*VARIES*"), timeout=10)
        assert len(face) == 1, face  # the circles share every other General value
        assert shown(d, "value", "Circle (2)"), "the header names the kind and the count"

        click(window, face[0])
        frames_later(d, 3)  # the list opens in the next frame
        # The picker lists its swatches by colour name.
        red = wait_until("the picker's Red swatch", lambda: shown(d, "swatch", "Red"), timeout=10)
        click(window, red[0])
        wait_until("one colour again", lambda: not shown(d, "value", "*VARIES*"), timeout=10)

        execute(d, "saveas", {"path": path})
        doc = saved(path)
        colours = sorted(e.dxf.color for e in doc.modelspace().query("CIRCLE"))
        assert colours == [1, 1], colours


def menu_items(d):
    return [e["label"] for e in elements(d, "listitem") if e["visible"]]


def test_dimension_override_lists(program):
    with palette_desktop(program, "override.dxf") as (d, window, path):
        execute(d, "ui.panel.properties")
        execute(d, "linetype", {"load": "DASHED"})
        dim = execute(d, "dimlinear", {"p1": [0, 0], "p2": [10, 0], "at": [5, -3]})["handle"]
        execute(d, "select", {"handles": [dim]})

        click(window, wait_until("the Dim line linetype row", lambda: row_editors(d, "Dim line linetype"))[0])
        items = wait_until("the linetype list", lambda: menu_items(d))
        assert items[0] == "ByBlock" and items.count("ByBlock") == 1 and "ByLayer" not in items, items
        assert "DASHED" in items, items
        xdotool("key", "Escape")
        wait_until("the list closed", lambda: not menu_items(d))

        click(window, row_editors(d, "Dim line color")[0])
        items = wait_until("the colour list", lambda: menu_items(d))
        assert items == ["ByBlock", "ByLayer", "Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "White"], items
        click(window, shown(d, "listitem", "Blue")[0])
        wait_until("the list closed", lambda: not menu_items(d))

        def saved_override():
            execute(d, "saveas", {"path": path})
            dims = list(saved(path).modelspace().query("DIMENSION"))
            return len(dims) == 1 and dims[0].override().get("dimclrd") == 5
        wait_until("the override saved", saved_override, timeout=10)


def test_ctrl_a_in_a_field_selects_its_text(program):
    with palette_desktop(program, "viewport.dxf") as (d, window, path):
        execute(d, "ui.panel.properties")
        execute(d, "circle", {"center": [0, 0], "radius": 5})
        execute(d, "layout.set", {"name": "Layout1"})
        viewport = execute(d, "mview", {"p1": [20, 20], "p2": [200, 150]})["viewports"][0]
        execute(d, "viewport.set", {"handles": [viewport], "scale": 1})
        execute(d, "select", {"handles": [viewport]})
        click(window, wait_until("the Custom scale row", lambda: row_editors(d, "Custom scale"))[0])
        wait_until("the field focused", lambda: [e for e in elements(d, "field", "Custom scale") if e["focused"]])
        xdotool("key", "ctrl+a")
        frames_later(d)
        xdotool("type", "--delay", "60", "0.8")
        frames_later(d)
        xdotool("key", "Return")

        def saved_scale():
            execute(d, "saveas", {"path": path})
            [vp] = [e for e in saved(path).layouts.get("Layout1").query("VIEWPORT") if e.dxf.id != 1]
            return round(vp.dxf.height / vp.dxf.view_height, 6)
        wait_until("the scale 0.8 saved", lambda: saved_scale() == 0.8, timeout=10)


def test_the_colour_rows_square_is_outlined_on_its_outer_ring(program):
    """The Color row's 12-point square: its outermost pixels are the dark outline and its
    fill starts right inside them."""
    with palette_desktop(program, "square.dxf") as (d, window, path):
        xdotool("type", "--delay", "20", "PROPERTIES")
        xdotool("key", "Return")
        wait_until("the palette's current settings", lambda: row_editors(d, "Text style"))
        a = execute(d, "circle", {"center": [0, 0], "radius": 5})["handle"]
        execute(d, "properties.set", {"handles": [a], "color": "Red"})
        execute(d, "select", {"handles": [a]})
        face = wait_until("Red in the Color row", lambda: shown(d, "value", "Red"), timeout=10)[0]
        xdotool("mousemove", "--window", window, 5, 5)  # nothing hovered
        frames_later(d, 3)
        ox, oy = window_geometry(window)[:2]
        x, y, w, h = face["rect"]
        left, mid = round(x) + ox + 3, round(y + h / 2) + oy
        shot = d.screenshot("square.png")
        out = subprocess.run(["convert", shot, "-crop", f"4x1+{left - 1}+{mid}", "-depth", "8", "txt:-"],
                             capture_output=True, text=True, timeout=30, check=True).stdout
        row = [tuple(int(float(v)) for v in line.split("(")[1].split(")")[0].split(",")[:3])
               for line in out.splitlines()[1:]]
        assert row[1] == (25, 25, 25) and row[2] == (255, 0, 0) and row[0] != (25, 25, 25), row


run([test_a_colour_chosen_for_a_mixed_selection_is_saved, test_dimension_override_lists,
     test_ctrl_a_in_a_field_selects_its_text, test_the_colour_rows_square_is_outlined_on_its_outer_ring])
