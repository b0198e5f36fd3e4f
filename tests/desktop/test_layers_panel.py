"""The Layers panel as a user meets it: a layer frozen from its row leaves the canvas,
another layer's name made current becomes CLAYER, and the saved drawing keeps both, as
an independent reader sees it."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import Desktop, elements, execute, frames_later, input_taken, pixels_differing, run, wait_until, xdotool
from test_dock_drag import settled_tabs


def click(window, e):
    x, y, w, h = e["rect"]
    xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
    input_taken()  # the press must find the pointer over the control
    xdotool("click", "1")


def on_row(d, label, layer):
    """The button `label` on the line of the layer's name in the list."""
    names = [e for e in elements(d, "listitem", layer) if e["visible"]]
    if not names:
        return None
    middle = names[-1]["rect"][1] + names[-1]["rect"][3] / 2
    found = [e for e in elements(d, "button", label) if abs(e["rect"][1] + e["rect"][3] / 2 - middle) < 4]
    return found[0] if found else None


def layer(d, name):
    for entry in execute(d, "layer")["layers"]:
        if entry["name"] == name:
            return entry
    return None


def clayer(d):
    value = execute(d, "getvar", {"name": "CLAYER"})
    return value.get("value") if isinstance(value, dict) else value


def test_freeze_and_set_current_from_the_panel(program):
    root = tempfile.mkdtemp(prefix="quodra-layers-panel-")
    path = os.path.join(root, "layers.dxf")
    d = Desktop(program)
    try:
        window = d.window()
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])
        execute(d, "layer.new", {"name": "Walls"})
        execute(d, "layer.new", {"name": "Doors", "current": True})
        execute(d, "line", {"points": [[0, 0], [100, 100]]})
        execute(d, "line", {"points": [[0, 100], [100, 0]]})
        execute(d, "layer.current", {"name": "0"})
        execute(d, "zoom", {"mode": "extents"})
        assert d.call("engine.execute", {"command": "ui.workspace.toolsets"})["ok"]
        tabs = settled_tabs(d, ["Layers"])
        click(window, {"rect": tabs["Layers"]})
        toggle = wait_until("the panel", lambda: elements(d, "button", "Show Layer List")
                            or elements(d, "button", "Hide Layer List"))[0]
        if toggle["label"] == "Show Layer List":
            click(window, toggle)
        freeze = wait_until("the Doors row", lambda: on_row(d, "Freeze/Thaw", "Doors"))

        wait_until("the canvas built", lambda: not d.call("ui.inspect")["result"]["perf"]["building"])
        frames_later(d, 3)
        before = d.screenshot("layers-before.png")
        click(window, freeze)
        wait_until("Doors frozen", lambda: layer(d, "Doors")["frozen"] is True)
        wait_until("the canvas built", lambda: not d.call("ui.inspect")["result"]["perf"]["building"])
        frames_later(d, 3)
        after = d.screenshot("layers-after.png")
        assert pixels_differing(before, after) > 200, "the frozen layer's lines are still drawn"

        click(window, wait_until("the Walls name", lambda: [e for e in elements(d, "listitem", "Walls") if e["visible"]])[0])
        wait_until("Walls current", lambda: clayer(d) == "Walls")
        assert wait_until("Walls shown current", lambda: [e for e in elements(d, "listitem", "Walls") if e.get("selected")])
        assert layer(d, "Doors")["frozen"] is True

        # While a command waits for a point the panel takes no input: its buttons are
        # disabled and a click on one changes nothing; Escape gives the panel back.
        assert d.call("cmdline.input", {"text": "line"})["ok"]
        walls = wait_until("the Walls row disabled", lambda: (lambda b: b if b and not b["enabled"] else None)(
            on_row(d, "Freeze/Thaw", "Walls")))
        click(window, walls)
        frames_later(d, 3)
        assert layer(d, "Walls")["frozen"] is False
        assert d.call("cmdline.key", {"key": "ESCAPE"})["ok"]
        wait_until("the Walls row enabled", lambda: (lambda b: b if b and b["enabled"] else None)(
            on_row(d, "Freeze/Thaw", "Walls")))

        execute(d, "saveas", {"path": path})
        doc = ezdxf.readfile(path)
        assert doc.layers.get("Doors").is_frozen()
        assert not doc.layers.get("Walls").is_frozen()
        assert doc.header["$CLAYER"] == "Walls"
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_freeze_and_set_current_from_the_panel])
