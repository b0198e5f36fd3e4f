"""The Layer Properties Manager as a user drives it: LA opens it, a click on a layer's
On toggle turns the layer off, the canvas stops showing its objects, and the saved
drawing has the layer off as an independent reader sees it. The linetype cell's Load...
list shows the library's names whole; Escape while a layer is renamed ends the rename
and leaves the manager open, and the next Escape closes it."""
import os
import subprocess
import tempfile

from desktop_harness import (Desktop, click_element, elements, execute, pixels_differing, run, shown_element, typed_line,
                             wait_until, xdotool, frames_later)

# A thick cross on layer Walls, which the canvas shows until the layer is off.
DXF = ("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n"
       "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nContinuous\n"
       "0\nLAYER\n2\nWalls\n70\n0\n62\n1\n6\nContinuous\n0\nENDTAB\n0\nENDSEC\n"
       "0\nSECTION\n2\nENTITIES\n" +
       "".join(f"0\nLINE\n8\nWalls\n10\n{a}\n20\n{b}\n11\n{c}\n21\n{e}\n"
               for a, b, c, e in [(0, 0, 100, 100), (0, 100, 100, 0), (0, 50, 100, 50), (50, 0, 50, 100)]) +
       "0\nENDSEC\n0\nEOF\n")


def layer(d, name):
    return next(l for l in execute(d, "layer", {})["layers"] if l["name"] == name)


def canvas_shot(d, window, name):
    # A few frames for the canvas to settle.
    wait_until("the canvas built", lambda: not d.call("ui.inspect")["result"]["perf"]["building"])
    frames_later(d, 3)
    path = os.path.join(d.root, name)
    subprocess.run(["import", "-window", window, path], check=True, capture_output=True)
    return path


def test_turn_a_layer_off_in_the_manager(program):
    root = tempfile.mkdtemp(prefix="quodra-layers-")
    path = os.path.join(root, "walls.dxf")
    open(path, "w").write(DXF)
    d = Desktop(program, [path])
    try:
        window = d.focused_window(800, 600)
        wait_until("the drawing", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 4)
        before = canvas_shot(d, window, "before.png")
        xdotool("type", "--delay", "20", "LA")
        xdotool("key", "Return")
        shown_element(d, "button", "New Layer")
        names = [l["name"] for l in execute(d, "layer", {})["layers"]]
        toggles = wait_until("every row", lambda: len([e for e in d.call("ui.elements", {
            "role": "button", "label": "On/Off"})["result"] if e["visible"]]) == len(names) and d.call(
                "ui.elements", {"role": "button", "label": "On/Off"})["result"])
        # The rows stand sorted by name, case ignored.
        row = sorted(names, key=str.lower).index("Walls")
        walls = sorted(toggles, key=lambda e: e["rect"][1])[row]
        click_element(window, walls)
        wait_until("Walls off", lambda: not layer(d, "Walls")["on"])
        assert layer(d, "0")["on"]
        # Close the manager so that the canvas is seen whole again.
        execute(d, "ui.dialog.close")
        after = canvas_shot(d, window, "after.png")
        assert pixels_differing(before, after) > 200, "the canvas did not change"
        out = os.path.join(root, "saved.dxf")
        reply = d.call("engine.execute", {"command": "saveas", "params": {"path": out}})
        assert reply["ok"], reply
        check = subprocess.run(["/usr/bin/python3", "-c", (
            "import ezdxf, sys; doc = ezdxf.readfile(sys.argv[1]); "
            "print(doc.layers.get('Walls').is_off(), doc.layers.get('0').is_off())"), out],
            capture_output=True, text=True)
        assert check.returncode == 0, check.stderr
        assert check.stdout.split() == ["True", "False"], check.stdout
    finally:
        d.cleanup()


def manager_shown(d):
    return [e for e in elements(d, "dialog", "Layer Properties Manager") if e["visible"]]


def test_load_list_and_escape_in_a_rename(program):
    d = Desktop(program)
    try:
        window = d.focused_window(800, 600)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        execute(d, "layer.new", {"name": "Walls"})
        typed_line("LA")
        shown_element(d, "button", "New Layer")

        # The first row's linetype cell, then its Load... submenu.
        cells = wait_until("the linetype cells", lambda: sorted(
            [e for e in elements(d, "combobox", "Continuous") if e["visible"]], key=lambda e: e["rect"][1]))
        click_element(window, cells[0])
        load = shown_element(d, "menu", "Load...")
        x, y, w, h = load["rect"]
        xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
        listing = shown_element(d, "list", "Load...")
        frames_later(d, 3)
        lx, ly, lw, lh = listing["rect"]
        names = [e for e in elements(d, "button") if e["visible"] and lx <= e["rect"][0] < lx + lw
                 and ly <= e["rect"][1] < ly + lh]
        assert "CENTER" in [e["label"] for e in names], names
        for e in names:
            assert e["rect"][0] + e["rect"][2] <= lx + lw, (e["label"], e["rect"], listing["rect"])
        # Escape closes the innermost menu, one at a time, and leaves the manager.
        x, y, w, h = shown_element(d, "button", "New Layer")["rect"]
        xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
        for _ in range(2):
            xdotool("key", "Escape")
            frames_later(d, 3)
        wait_until("the menus closed", lambda: not [e for e in elements(d, "menu", "Load...") if e["visible"]])
        assert manager_shown(d)

        # Escape in the rename field ends the rename; the manager stays.
        walls = shown_element(d, "listitem", "Walls")
        x, y, w, h = walls["rect"]
        xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
        xdotool("click", "--repeat", "2", "--delay", "80", "1")
        wait_until("the rename field focused", lambda: [e for e in elements(d, "textbox", "Name") if e["focused"]])
        xdotool("type", "--delay", "60", "X")
        frames_later(d, 3)
        xdotool("key", "Escape")
        wait_until("the rename ended", lambda: not [e for e in elements(d, "textbox", "Name") if e["visible"]])
        frames_later(d, 3)
        assert manager_shown(d), "Escape in the rename closed the manager"
        assert "Walls" in [l["name"] for l in execute(d, "layer", {})["layers"]]
        xdotool("key", "Escape")
        wait_until("the manager closed", lambda: not manager_shown(d))
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_turn_a_layer_off_in_the_manager, test_load_list_and_escape_in_a_rename])
