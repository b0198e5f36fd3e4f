"""The in-window menu bar used with the pointer: its twelve menus are drawn, Edit shows
its shortcuts with Ctrl (never Cmd), Edit > Undo takes back a typed line, and
Window > Command Line hides the command line and shows its entry unticked."""
import os
import shutil
import tempfile

from desktop_harness import Desktop, run, wait_until, xdotool, input_taken

DXF = "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5\n0\nENDSEC\n0\nEOF\n"
MENUS = ["File", "Edit", "View", "Insert", "Format", "Tools", "Draw", "Dimension", "Modify", "Survey", "Window",
         "Help"]


def elements(d, **filters):
    reply = d.call("ui.elements", filters)
    assert reply["ok"], reply
    return reply["result"]


def inspect(d):
    reply = d.call("drawing.inspect")
    assert reply["ok"], reply
    return reply["result"]


def click(window, element):
    x, y, w, h = element["rect"]
    xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
    input_taken()  # the entry under the pointer is hovered before the press
    xdotool("click", 1)


def open_menu(d, window, name):
    click(window, wait_until(f"the {name} menu", lambda: (elements(d, role="menu", label=name) or [None])[0]))


def pick(d, window, label):
    click(window, wait_until(f"the entry {label}", lambda: (elements(d, role="menuitem", label=label) or [None])[0]))


def test_menus_undo_and_a_window_toggle(program):
    root = tempfile.mkdtemp(prefix="quodra-menubar-")
    path = os.path.join(root, "plan.dxf")
    with open(path, "w") as f:
        f.write(DXF)
    d = Desktop(program, [path])
    try:
        window = d.focused_window(800, 500)
        d.show_menu_bar()
        wait_until("the circle read", lambda: inspect(d)["entityCount"] == 1)
        shown = {e["label"] for e in elements(d, role="menu") if e["visible"]}
        assert set(MENUS) <= shown, shown

        xdotool("type", "--delay", "20", "LINE 0,0 40,30")
        xdotool("key", "Return")
        xdotool("key", "Return")
        wait_until("the typed line", lambda: inspect(d)["counts"].get("Line") == 1)

        open_menu(d, window, "Edit")
        shortcuts = wait_until("Edit's shortcuts", lambda: elements(d, role="shortcut"))
        texts = {e["label"] for e in shortcuts}
        assert {"Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+C", "Ctrl+V"} <= texts, texts
        assert not any("Cmd" in t for t in texts), texts
        pick(d, window, "Undo")
        wait_until("the line undone from the menu", lambda: inspect(d)["counts"] == {"Circle": 1})
        wait_until("the Edit menu closed", lambda: not elements(d, role="menuitem", label="Undo"))

        assert elements(d, role="textbox", label="Command Line")
        open_menu(d, window, "Window")
        entry = wait_until("the Command Line entry", lambda: elements(d, role="menuitem", label="Command Line"))
        assert entry[0]["selected"] is True, entry
        pick(d, window, "Command Line")
        wait_until("the command line hidden", lambda: not elements(d, role="textbox", label="Command Line"))
        open_menu(d, window, "Window")
        entry = wait_until("the Command Line entry", lambda: elements(d, role="menuitem", label="Command Line"))
        assert entry[0]["selected"] is False, entry
        xdotool("key", "Escape")
        d.check_alive()
        d.call("app.quit")
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_menus_undo_and_a_window_toggle])
