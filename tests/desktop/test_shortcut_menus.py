"""Right-click menus used as a user uses them, each entry checked by what it did: a layer
row's menu in the Layers panel locks, turns off, sets current and deletes layers and opens
the Layer Properties Manager, and the saved drawing keeps it all; a layout tab's menu
copies and deletes layouts; the command line's menu starts a recent command again, sets
the history's lines, shows and clears the history; the properties palette's menu selects,
deselects and hides the palette; a drawing tab's menu writes its shortcuts as this system
does; and the time-sensitive right click follows its stored
option, which SHORTCUTMENU changes and the program keeps."""
import json
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import (Desktop, click_element, elements, execute, frames_later, input_taken, run, shown_element,
                             wait_until, xdotool)
from test_dock_drag import settled_tabs


def visible(d, role, label):
    return [e for e in elements(d, role, label) if e["visible"]]


def right_click(window, e):
    x, y, w, h = e["rect"]
    xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
    input_taken()  # the press must find the pointer over the control
    xdotool("click", "3")


def pick(d, window, target, entry, submenu=None):
    """Right-clicks `target` (an element) and chooses `entry`, inside `submenu` when given."""
    right_click(window, target)
    if submenu:
        x, y, w, h = shown_element(d, "menu", submenu)["rect"]
        xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
    frames_later(d)
    click_element(window, shown_element(d, "menuitem", entry))
    wait_until("the menu closed", lambda: not visible(d, "menuitem", entry), timeout=10)


def layer(d, name):
    return next((l for l in execute(d, "layer")["layers"] if l["name"] == name), None)


def clayer(d):
    value = execute(d, "getvar", {"name": "CLAYER"})
    return value.get("value") if isinstance(value, dict) else value


def cmdline(d):
    reply = d.call("cmdline.state")
    assert reply["ok"], reply
    return reply["result"]


def layouts(d):
    return [r["name"] for r in execute(d, "layout.list")]


def type_line(text):
    xdotool("type", "--delay", "20", text)
    xdotool("key", "Return")


def saved(d, path):
    execute(d, "saveas", {"path": path})

    def readable():
        try:
            return os.path.exists(path) and ezdxf.readfile(path)
        except (IOError, ezdxf.DXFError):
            return None
    return wait_until(f"{path} saved", readable)


def test_layer_row_menu(program):
    root = tempfile.mkdtemp(prefix="quodra-layer-menu-")
    d = Desktop(program)
    try:
        window = d.focused_window(800, 400)
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])
        execute(d, "layer.new", {"name": "Walls"})
        execute(d, "layer.new", {"name": "Temp"})
        assert d.call("engine.execute", {"command": "ui.workspace.toolsets"})["ok"]
        click_element(window, {"rect": settled_tabs(d, ["Layers"])["Layers"]})
        toggle = wait_until("the panel", lambda: visible(d, "button", "Show Layer List")
                            or visible(d, "button", "Hide Layer List"))[0]
        if toggle["label"] == "Show Layer List":
            click_element(window, toggle)

        def row(name):
            return wait_until(f"the {name} row", lambda: visible(d, "listitem", name))[-1]

        pick(d, window, row("Walls"), "Lock Layer")
        wait_until("Walls locked", lambda: layer(d, "Walls")["locked"] is True)
        pick(d, window, row("Walls"), "Set Current")
        wait_until("Walls current", lambda: clayer(d) == "Walls")
        pick(d, window, row("Walls"), "Turn Off Layer")
        wait_until("Walls off", lambda: layer(d, "Walls")["on"] is False)
        # The menu offers the way back for what the layer is now.
        right_click(window, row("Walls"))
        for entry in ("Unlock Layer", "Turn On Layer", "Freeze Layer"):
            shown_element(d, "menuitem", entry)
        xdotool("key", "Escape")
        wait_until("the menu closed", lambda: not visible(d, "menuitem", "Unlock Layer"), timeout=10)
        pick(d, window, row("Temp"), "Delete Layer")
        wait_until("Temp deleted", lambda: layer(d, "Temp") is None)
        pick(d, window, row("Walls"), "Layer Properties Manager")
        shown_element(d, "button", "New Layer")
        execute(d, "ui.dialog.close")

        doc = saved(d, os.path.join(root, "layers.dxf"))
        walls = doc.layers.get("Walls")
        assert walls.is_locked() and walls.is_off()
        assert "Temp" not in [l.dxf.name for l in doc.layers]
        assert doc.header["$CLAYER"] == "Walls"
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_layout_tab_and_drawing_tab_menus(program):
    root = tempfile.mkdtemp(prefix="quodra-layout-menu-")
    d = Desktop(program)
    try:
        window = d.focused_window(800, 400)
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])
        execute(d, "layout.new", {"name": "Sheet A"})
        pick(d, window, shown_element(d, "tab", "Sheet A"), "Copy Layout")
        wait_until("LAYOUT asking for the copy's name", lambda: cmdline(d).get("running") == "layout", timeout=10)
        type_line("Copied")
        wait_until("the copy", lambda: "Copied" in layouts(d), timeout=10)
        pick(d, window, shown_element(d, "tab", "Sheet A"), "Delete Layout")
        wait_until("Sheet A deleted", lambda: "Sheet A" not in layouts(d), timeout=10)
        doc = saved(d, os.path.join(root, "layouts.dxf"))
        names = doc.layout_names()
        assert "Copied" in names and "Sheet A" not in names, names

        # Shortcuts are written as this system's keys are named.
        tab = wait_until("the drawing's tab", lambda: [e for e in visible(d, "tab", "layouts.dxf")])[0]
        right_click(window, tab)
        shown_element(d, "menuitem", "Open...")
        shortcuts = [e["label"] for e in visible(d, "shortcut", None)]
        assert "Ctrl+O" in shortcuts and not any("Cmd" in s for s in shortcuts), shortcuts
        xdotool("key", "Escape")
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_command_line_menu(program):
    d = Desktop(program)
    try:
        window = d.focused_window(800, 400)
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])
        for word in ("LINE", "CIRCLE"):
            type_line(word)
            wait_until(f"{word} running", lambda: cmdline(d).get("running") == word.lower(), timeout=10)
            xdotool("key", "Escape")
            wait_until(f"{word} cancelled", lambda: cmdline(d).get("running") is None, timeout=10)

        def bar():
            return shown_element(d, "textbox", "Command Line")

        pick(d, window, bar(), "LINE", submenu="Recent Commands")
        wait_until("LINE started again", lambda: cmdline(d).get("running") == "line", timeout=10)
        xdotool("key", "Escape")
        wait_until("LINE cancelled", lambda: cmdline(d).get("running") is None, timeout=10)

        pick(d, window, bar(), "8", submenu="Lines of Command History")
        wait_until("eight history lines", lambda: d.call("ui.set", {})["result"]["historyLines"] == 8, timeout=10)
        pick(d, window, bar(), "Command History")
        wait_until("the history shown", lambda: cmdline(d).get("historyExpanded") is True, timeout=10)
        pick(d, window, bar(), "Command History")
        wait_until("the history hidden", lambda: cmdline(d).get("historyExpanded") is False, timeout=10)

        pick(d, window, bar(), "Clear Command History")
        wait_until("the history cleared", lambda: not cmdline(d).get("history"), timeout=10)
        right_click(window, bar())
        assert shown_element(d, "menuitem", "Copy History")["enabled"] is False, "nothing to copy"
        assert not visible(d, "menu", "Recent Commands")
        xdotool("key", "Escape")
        d.check_alive()
    finally:
        d.cleanup()


def test_properties_palette_menu(program):
    d = Desktop(program)
    try:
        window = d.focused_window(800, 400)
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])
        execute(d, "circle", {"center": [0, 0], "radius": 5})
        execute(d, "circle", {"center": [20, 0], "radius": 5})
        type_line("PROPERTIES")
        palette = shown_element(d, "panel", "Properties")
        pick(d, window, palette, "Select All")
        wait_until("both circles selected", lambda: len(d.call("drawing.inspect")["result"]["selection"]) == 2)
        pick(d, window, shown_element(d, "panel", "Properties"), "Deselect All")
        wait_until("nothing selected", lambda: not d.call("drawing.inspect")["result"]["selection"])
        pick(d, window, shown_element(d, "panel", "Properties"), "Hide Palette")
        wait_until("the palette hidden", lambda: not visible(d, "panel", "Properties"), timeout=10)
        d.check_alive()
    finally:
        d.cleanup()


def test_time_sensitive_right_click_follows_its_option(program):
    root = tempfile.mkdtemp(prefix="quodra-right-click-")
    config = os.path.join(root, "config")
    os.makedirs(config, mode=0o700)
    storage = os.path.join(config, "ui-storage.json")
    fd = os.open(storage, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "w") as f:
        json.dump({"vantel.profile": json.dumps({"timeSensitiveRightClick": False, "version": 1})}, f)
    d = Desktop(program, env={"VANTEL_CONFIG_DIR": config})
    d.config = config
    try:
        window = d.focused_window(800, 400)
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])

        def line_waiting():
            type_line("LINE")
            type_line("0,0")
            wait_until("the next point asked", lambda: "Undo" in cmdline(d).get("prompt", ""), timeout=10)

        canvas = shown_element(d, "canvas", None)
        line_waiting()
        # Off: a quick right click opens the menu and leaves LINE asking.
        right_click(window, canvas)
        shown_element(d, "menuitem", "Enter")
        assert cmdline(d).get("running") == "line"
        xdotool("key", "Escape")
        wait_until("the menu closed", lambda: not visible(d, "menuitem", "Enter"), timeout=10)
        xdotool("key", "Escape")
        wait_until("LINE cancelled", lambda: cmdline(d).get("running") is None, timeout=10)

        # SHORTCUTMENU's 16 turns it back on: a quick right click is Enter.
        assert d.call("engine.execute", {"command": "ui.shortcutmenu", "params": {"value": 27}})["ok"]
        line_waiting()
        right_click(window, canvas)
        wait_until("LINE ended by the right click", lambda: cmdline(d).get("running") is None, timeout=10)
        assert not visible(d, "menuitem", "Enter")

        # The program keeps the switch in its stored options.
        assert d.call("app.quit")["ok"]
        d.proc.wait(20)
        with open(storage) as f:
            profile = json.loads(json.load(f)["vantel.profile"])
        assert profile["timeSensitiveRightClick"] is True, profile
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_layer_row_menu, test_layout_tab_and_drawing_tab_menus, test_command_line_menu,
         test_properties_palette_menu, test_time_sensitive_right_click_follows_its_option])
