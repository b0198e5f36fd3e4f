"""The tabs' right-click menus used as a user uses them: a layout tab's "Rename Layout"
asks on the command line for the new name and renames that layout, which undo brings
back; "New Layout" on the Model tab makes a layout and shows it; a drawing's tab's
"Close" closes that drawing, not the current one."""
import os
import shutil
import tempfile

from desktop_harness import Desktop, click_element, elements, execute, run, shown_element, wait_until, xdotool
from test_document_tabs import drawing, inspect, titles


def layouts(d):
    return [r["name"] for r in execute(d, "layout.list")]


def current_layout(d):
    rows = [r["name"] for r in execute(d, "layout.list") if r["current"]]
    return rows[0] if rows else "Model"


def prompt(d):
    reply = d.call("cmdline.state")
    assert reply["ok"], reply
    return reply["result"].get("prompt", "")


def type_line(text):
    xdotool("type", "--delay", "20", text)
    xdotool("key", "Return")


def test_layout_and_drawing_tab_menus(program):
    root = tempfile.mkdtemp(prefix="quodra-tab-menus-")
    paths = []
    for name, lines in (("one.dxf", 1), ("two.dxf", 2)):
        paths.append(os.path.join(root, name))
        with open(paths[-1], "w") as f:
            f.write(drawing(lines))
    d = Desktop(program, paths)
    try:
        window = d.focused_window(700, 400)
        wait_until("both drawings' tabs", lambda: sorted(titles(d)) == ["one.dxf", "two.dxf"])
        current = wait_until("a current drawing", lambda: inspect(d))["title"]
        other = "one.dxf" if current == "two.dxf" else "two.dxf"

        # Rename Layout on a layout tab answers LAYOUT's prompts up to the new name.
        execute(d, "layout.new", {"name": "Sheet A"})
        click_element(window, shown_element(d, "tab", "Sheet A"), button=3)
        click_element(window, shown_element(d, "menuitem", "Rename Layout"))
        wait_until("LAYOUT asking for the new name", lambda: "Enter new layout name" in prompt(d), timeout=10)
        type_line("Plan")
        wait_until("the layout renamed", lambda: "Plan" in layouts(d) and "Sheet A" not in layouts(d), timeout=10)
        shown_element(d, "tab", "Plan")
        type_line("u")
        wait_until("the rename undone", lambda: "Sheet A" in layouts(d) and "Plan" not in layouts(d), timeout=10)

        # New Layout on the Model tab makes one more layout and shows it.
        before = layouts(d)
        click_element(window, shown_element(d, "tab", "Model"), button=3)
        assert not elements(d, "menuitem", "Rename Layout"), "the model tab cannot be renamed"
        click_element(window, shown_element(d, "menuitem", "New Layout"))
        wait_until("a new layout", lambda: len(layouts(d)) == len(before) + 1, timeout=10)
        made = [n for n in layouts(d) if n not in before][0]
        wait_until("the new layout current", lambda: current_layout(d) == made, timeout=10)
        assert shown_element(d, "tab", made)["selected"] is True

        # Close on the tab of the drawing that is not current closes that one.
        click_element(window, shown_element(d, "tab", other), button=3)
        click_element(window, shown_element(d, "menuitem", "Close"))
        wait_until("the other drawing closed", lambda: sorted(titles(d)) == [current], timeout=10)
        assert inspect(d)["title"] == current
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_layout_and_drawing_tab_menus])
