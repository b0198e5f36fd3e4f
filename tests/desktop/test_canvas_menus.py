"""The canvas's right-click menus as a user meets them: the selection menu with nothing
selected and with two dimensions selected, with its submenus, a precision and a style
chosen from it and read back from the saved drawing; the prompt menu of a point prompt
with its Snap Overrides and Zoom submenus; PAN's three-item menu; and the object snap
menu, greyed without a point prompt, whose Endpoint reaches the running command."""
import os
import shutil
import tempfile
import time

from desktop_harness import Desktop, elements, execute, frames_later, run, shown_element, wait_until, xdotool
from test_shortcut_menus import cmdline, saved

MENU = ("popup", "Shortcut Menu")


def shown(d, role):
    return {e["label"]: e for e in elements(d, role) if e["visible"]}


def menu_open(d):
    return [e for e in elements(d, *MENU) if e["visible"]]


def right_click_canvas(d, window, hold=0.0, shift=False):
    """A right click on empty canvas (held `hold` seconds, with Shift when asked), and
    back once the menu is shown."""
    x, y, w, h = shown_element(d, "canvas", None)["rect"]
    xdotool("mousemove", "--window", window, int(x + w * 0.8), int(y + h * 0.25))
    frames_later(d)
    if shift:
        xdotool("keydown", "shift")
        frames_later(d)
    if hold:
        xdotool("mousedown", "3")
        time.sleep(hold)
        xdotool("mouseup", "3")
    else:
        xdotool("click", "3")
    frames_later(d)
    if shift:
        xdotool("keyup", "shift")
    wait_until("the menu", lambda: menu_open(d), timeout=10)
    frames_later(d)


def hover(d, window, role, label):
    x, y, w, h = shown_element(d, role, label)["rect"]
    xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
    frames_later(d, 3)


def choose(d, window, label, submenu=None):
    if submenu:
        hover(d, window, "menu", submenu)
    hover(d, window, "menuitem", label)
    xdotool("click", "1")
    wait_until("the menu closed", lambda: not menu_open(d), timeout=10)


def close_menu(d, window):
    """Escape, once for each open submenu and once for the menu, with the pointer off the
    menu so that no submenu opens again under it."""
    x, y, w, h = shown_element(d, "canvas", None)["rect"]
    xdotool("mousemove", "--window", window, int(x + 10), int(y + h - 10))
    frames_later(d)
    for _ in range(3):
        xdotool("key", "Escape")
        frames_later(d, 3)
        if not menu_open(d):
            return
    assert not menu_open(d), "Escape left the menu open"


def type_line(d, text):
    xdotool("type", "--delay", "40", text)
    xdotool("key", "Return")
    frames_later(d, 3 * len(text) + 4)


def test_selection_menu(program):
    root = tempfile.mkdtemp(prefix="quodra-canvas-menus-")
    d = Desktop(program)
    try:
        window = d.focused_window(800, 400)
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])

        # Nothing selected: the clipboard and isolation submenus, then the view and the finders.
        right_click_canvas(d, window)
        items = shown(d, "menuitem")
        for label in ("Undo", "Redo", "Pan", "Zoom", "Quick Select...", "Find...", "Options..."):
            assert label in items, sorted(items)
        assert "Erase" not in items and "Properties" not in items, sorted(items)
        assert {"Clipboard", "Isolate"} <= set(shown(d, "menu")), shown(d, "menu")
        hover(d, window, "menu", "Clipboard")
        wait_until("the clipboard entries", lambda: {"Cut", "Paste"} <= set(shown(d, "menuitem")))
        close_menu(d, window)

        # Two dimensions selected: the edit entries and the dimension submenus.
        for y in (0, 20):
            execute(d, "dimlinear", {"p1": [0, y], "p2": [10, y], "at": [5, y + 5]})
        execute(d, "dimstyle", {"name": "Arch"})
        execute(d, "select", {"window": [[-50, -50], [50, 50]]})
        wait_until("both selected", lambda: len(d.call("drawing.inspect")["result"]["selection"]) == 2)
        right_click_canvas(d, window)
        items = shown(d, "menuitem")
        for label in ("Erase", "Copy Selection", "Dimension Text Edit", "Properties", "Remove Style Overrides"):
            assert label in items, sorted(items)
        assert items["Remove Style Overrides"]["enabled"] is False, "no dimension has overrides yet"
        assert {"Draw Order", "Align Text", "Dimension Style", "Precision"} <= set(shown(d, "menu")), shown(d, "menu")
        hover(d, window, "menu", "Dimension Style")
        wait_until("the styles", lambda: {"Standard", "Arch", "Save as New Style..."} <= set(shown(d, "menuitem")))
        choose(d, window, "0.000", submenu="Precision")

        right_click_canvas(d, window)
        wait_until("the overrides entry enabled",
                   lambda: shown(d, "menuitem").get("Remove Style Overrides", {}).get("enabled") is True)
        choose(d, window, "Arch", submenu="Dimension Style")
        doc = saved(d, os.path.join(root, "dims.dxf"))
        dims = list(doc.modelspace().query("DIMENSION"))
        assert len(dims) == 2
        for dim in dims:
            assert dim.dxf.dimstyle == "Arch", dim.dxf.dimstyle
            assert dim.override().get("dimdec") == 3, dim.override().dimstyle_attribs
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_prompt_and_snap_menus(program):
    d = Desktop(program)
    try:
        window = d.focused_window(800, 400)
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])

        # No point asked: every snap is greyed but its settings, which open the dialog.
        right_click_canvas(d, window, shift=True)
        items = shown(d, "menuitem")
        assert items["Endpoint"]["enabled"] is False and items["Geometric Center"]["enabled"] is False
        assert items["Osnap Settings..."]["enabled"] is True
        assert "Point Filters" in shown(d, "menu")
        choose(d, window, "Osnap Settings...")
        shown_element(d, "dialog", "Drafting Settings")
        execute(d, "ui.dialog.close")

        type_line(d, "LINE")
        type_line(d, "0,0")
        wait_until("the next point asked", lambda: "Undo" in cmdline(d).get("prompt", ""), timeout=10)
        # A long press opens the prompt menu: Enter and Cancel, the input given, the
        # options, the snap overrides, pan and zoom.
        right_click_canvas(d, window, hold=0.6)
        assert cmdline(d).get("running") == "line"
        items = shown(d, "menuitem")
        for label in ("Enter", "Cancel", "Undo", "Pan"):
            assert label in items, sorted(items)
        assert {"Recent Input", "Snap Overrides", "Zoom"} <= set(shown(d, "menu")), shown(d, "menu")
        hover(d, window, "menu", "Snap Overrides")
        wait_until("the overrides", lambda: {"Endpoint", "Geometric Center", "Apparent Intersection",
                                             "Osnap Settings..."} <= set(shown(d, "menuitem")))
        assert "Point Filters" in shown(d, "menu")
        hover(d, window, "menu", "Zoom")
        wait_until("the zoom entries", lambda: {"Zoom Extents", "Zoom Previous"} <= set(shown(d, "menuitem")))
        # With a submenu open over it the menu's letters do not answer: C is not Cancel.
        xdotool("key", "c")
        frames_later(d, 6)
        assert cmdline(d).get("running") == "line" and menu_open(d), cmdline(d)
        close_menu(d, window)

        # The snap menu's Endpoint is typed at the point prompt.
        right_click_canvas(d, window, shift=True)
        assert shown(d, "menuitem")["Endpoint"]["enabled"] is True
        choose(d, window, "Endpoint")
        wait_until("the override given", lambda: "Endpoint of" in cmdline(d).get("prompt", ""))
        assert cmdline(d).get("running") == "line"
        xdotool("key", "Escape")
        wait_until("LINE cancelled", lambda: cmdline(d).get("running") is None, timeout=10)

        # PAN's drag step: its three entries alone, and Exit ends it.
        type_line(d, "PAN")
        wait_until("PAN running", lambda: cmdline(d).get("running") == "pan", timeout=10)
        right_click_canvas(d, window)
        assert set(shown(d, "menuitem")) == {"Exit", "Zoom Extents", "Back to Start View"}, shown(d, "menuitem")
        choose(d, window, "Exit")
        wait_until("PAN ended", lambda: cmdline(d).get("running") is None, timeout=10)
        d.check_alive()
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_selection_menu, test_prompt_and_snap_menus])
