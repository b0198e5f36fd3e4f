"""The ribbon's current-property controls as a user meets them: a layer picked from the
Layer drop-down becomes CLAYER, a colour from the Color drop-down (and one from its full
picker) becomes CECOLOR, a lineweight CELWEIGHT, and the line drawn next carries them in
the saved file, as an independent reader sees it."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import Desktop, elements, execute, getvar, run, wait_until, xdotool, input_taken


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


if __name__ == "__main__":
    run([test_pick_current_properties_from_the_ribbon])
