"""The Plot Style Manager as a drafter uses it: STYLESMANAGER opens it, a new
colour-dependent table gets a description typed into its first style, then a colour
picked from the colour pop-up and a screening dragged to 50 on its first two styles;
Save As writes the table file through the system's file dialog, and an independent
reader finds the same values in it. A damaged table file chosen with Load... is named
and refused, and the drawing keeps the tables it had. A table chosen in the manager and
given to the layout is the one the saved drawing's layout names. A named table
gains a style typed beside Add and loses it by Remove; Normal cannot be removed, and
a colour-dependent table offers neither."""
import os
import subprocess
import shutil
import tempfile

from desktop_harness import (answering_file_dialog, Desktop, click_element, elements, execute, frames_later, keys_taken, run,
                             shown_element, wait_until, xdotool)

DXF = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n10\n0\nENDSEC\n0\nEOF\n"

READ_CTB = """
import sys
from ezdxf.addons import acadctb
styles = acadctb.load(sys.argv[1])
first, second = styles[1], styles[2]
print(first.color, first.description or "-", first.screen, second.color, second.description or "-", second.screen)
"""


def table(d, name):
    return execute(d, "stylesmanager", {"action": "get", "name": name})


def type_into(window, d, field, text):
    click_element(window, field)
    wait_until(f"the {field['label']} field focused",
               lambda: [e for e in elements(d, field["role"], field["label"]) if e["focused"]])
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "60", text)
    keys_taken(d, text)
    xdotool("key", "Return")


def choose_table(d, window, name):
    """`name` chosen in the manager's table box."""
    click_element(window, shown_element(d, "combobox", "Plot style table"))
    click_element(window, shown_element(d, "option", name))
    wait_until(f"{name} chosen", lambda: not elements(d, "option", name))


def new_table_first_style(d, window):
    """The manager opened by STYLESMANAGER on a new colour-dependent table, with its first
    style picked; the table's name."""
    xdotool("type", "--delay", "30", "stylesmanager")
    xdotool("key", "Return")
    click_element(window, shown_element(d, "button", "New CTB"))
    name = wait_until("the new table", lambda: [t["name"] for t in execute(d, "stylesmanager", {"action": "list"})[
        "tables"] if t["inDrawing"]])[0]
    # The table shown stays selected; the new one, chosen in the box, starts on its first style.
    choose_table(d, window, name)
    wait_until("Color_1 picked", lambda: [e for e in elements(d, "listitem", "Color_1") if e.get("selected")])
    return name


def test_edit_a_pen_colour_and_save_the_table(program):
    root = tempfile.mkdtemp(prefix="quodra-ctb-")
    path = os.path.join(root, "plan.dxf")
    open(path, "w").write(DXF)
    d = Desktop(program, [path], env=answering_file_dialog(root))
    try:
        window = d.focused_window(800, 500)
        wait_until("the drawing", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 1)
        name = new_table_first_style(d, window)
        type_into(window, d, shown_element(d, "textbox", "Description"), "pens")
        wait_until("the description", lambda: table(d, name)["styles"][0].get("description") == "pens")

        # Shift picks the run of the first two styles; each edit below sets both.
        second = shown_element(d, "listitem", "Color_2")
        xdotool("keydown", "shift")
        frames_later(d)  # the frame that sees Shift held comes before the click
        click_element(window, second)
        frames_later(d)
        xdotool("keyup", "shift")
        shown_element(d, "heading", "2 styles selected")
        click_element(window, shown_element(d, "checkbox", "Use object color"))
        wait_until("a colour of their own", lambda: all(s.get("color") == "#000000" for s in table(d, name)["styles"][:2]))
        click_element(window, shown_element(d, "button", "Style color"))
        click_element(window, shown_element(d, "tab", "Index Color"))
        click_element(window, shown_element(d, "swatch", "Blue"))
        wait_until("the picked colour", lambda: all(s.get("color") == "#0000ff" for s in table(d, name)["styles"][:2]))

        x, y, w, h = shown_element(d, "field", "Screening")["rect"]
        xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
        xdotool("mousedown", "1")
        frames_later(d)
        xdotool("mousemove_relative", "--", "-100", "0")  # half a percent a point
        frames_later(d)
        xdotool("mouseup", "1")
        wait_until("the screening", lambda: [s.get("screening", 100) for s in table(d, name)["styles"][:2]] == [50, 50])

        saved = os.path.join(root, "pens.ctb")
        open(os.path.join(root, "answer"), "w").write(saved + "\n")
        click_element(window, shown_element(d, "button", "Save As..."))
        wait_until("the table file", lambda: os.path.exists(saved) and os.path.getsize(saved) > 0)
        wait_until("the save in the history", lambda: f"Saved plot style table {name} to {saved}" in
                   d.call("cmdline.state")["result"]["history"])

        check = subprocess.run(["/usr/bin/python3", "-c", READ_CTB, saved], capture_output=True, text=True)
        assert check.returncode == 0, check.stderr
        assert check.stdout.split() == ["(0,", "0,", "255)", "pens", "50", "(0,", "0,", "255)", "-", "50"], check.stdout

        # A table cut short is refused whole: the reader's reason shows in the window, nothing added.
        damaged = os.path.join(root, "damaged.ctb")
        data = open(saved, "rb").read()
        open(damaged, "wb").write(data[: len(data) // 2])
        before = execute(d, "stylesmanager", {"action": "list"})["tables"]
        open(os.path.join(root, "answer"), "w").write(damaged + "\n")
        click_element(window, shown_element(d, "button", "Load..."))
        notice = wait_until("the refusal", lambda: [e for e in elements(d, "notice") if "table file is damaged" in e["label"]])
        assert execute(d, "stylesmanager", {"action": "list"})["tables"] == before, notice
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_give_a_table_to_the_layout(program):
    import ezdxf
    root = tempfile.mkdtemp(prefix="quodra-ctb-")
    path = os.path.join(root, "sheet.dxf")
    doc = ezdxf.new("R2013")
    doc.layouts.get("Layout1").add_line((10, 10), (100, 50))
    doc.saveas(path)
    d = Desktop(program, [path])
    try:
        window = d.focused_window(800, 500)
        execute(d, "layout", {"option": "set", "name": "Layout1"})
        xdotool("type", "--delay", "30", "stylesmanager")
        xdotool("key", "Return")
        click_element(window, shown_element(d, "button", "New CTB"))
        made = "new.ctb"
        choose_table(d, window, made)
        click_element(window, shown_element(d, "button", "Use for this layout"))
        shown_element(d, "label", "Layout Layout1: new.ctb")

        out = os.path.join(root, "saved.dxf")
        execute(d, "saveas", {"path": out})
        check = subprocess.run(["/usr/bin/python3", "-c", (
            "import ezdxf, sys; doc = ezdxf.readfile(sys.argv[1]); "
            "print(doc.layouts.get('Layout1').dxf_layout.dxf.current_style_sheet)"), out],
            capture_output=True, text=True)
        assert check.returncode == 0, check.stderr
        assert check.stdout.strip() == "new.ctb", check.stdout
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_add_and_remove_a_named_style(program):
    root = tempfile.mkdtemp(prefix="quodra-stb-")
    path = os.path.join(root, "plan.dxf")
    open(path, "w").write(DXF)
    d = Desktop(program, [path])
    try:
        window = d.focused_window(800, 500)
        wait_until("the drawing", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 1)
        xdotool("type", "--delay", "30", "stylesmanager")
        xdotool("key", "Return")
        # The colour-dependent table shown first has neither row.
        shown_element(d, "button", "Select all")
        assert not elements(d, "button", "Remove") and not elements(d, "button", "Add")
        click_element(window, shown_element(d, "button", "New STB"))
        name = wait_until("the new table", lambda: [t["name"] for t in execute(d, "stylesmanager", {"action": "list"})[
            "tables"] if t["inDrawing"] and t["name"].endswith(".stb")])[0]
        choose_table(d, window, name)
        assert not shown_element(d, "button", "Add")["enabled"]
        type_into(window, d, shown_element(d, "textbox", "New style"), "  Hidden  ")
        click_element(window, shown_element(d, "button", "Add"))
        wait_until("the added style", lambda: [s["name"] for s in table(d, name)["styles"]] == ["Normal", "Hidden"])
        wait_until("the field emptied", lambda: not shown_element(d, "button", "Add")["enabled"])

        click_element(window, shown_element(d, "listitem", "Normal"))
        wait_until("Normal picked", lambda: [e for e in elements(d, "listitem", "Normal") if e.get("selected")])
        assert not shown_element(d, "button", "Remove")["enabled"]
        click_element(window, shown_element(d, "button", "Select all"))
        wait_until("both picked", lambda: [e for e in elements(d, "listitem", "Hidden") if e.get("selected")])
        assert not shown_element(d, "button", "Remove")["enabled"]
        click_element(window, shown_element(d, "listitem", "Hidden"))
        wait_until("Remove enabled", lambda: shown_element(d, "button", "Remove")["enabled"])
        click_element(window, shown_element(d, "button", "Remove"))
        wait_until("the style removed", lambda: [s["name"] for s in table(d, name)["styles"]] == ["Normal"])
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_edit_a_pen_colour_and_save_the_table, test_give_a_table_to_the_layout,
         test_add_and_remove_a_named_style])
