"""The Plot Style Manager as a drafter uses it: STYLESMANAGER opens it, a new
colour-dependent table gets a pen colour and pen number typed into its first style,
Save As writes the table file through the system's file dialog, and an independent
reader finds the same values in it. A damaged table file chosen with Load... is named
and refused, and the drawing keeps the tables it had."""
import os
import subprocess
import shutil
import tempfile
import time

from desktop_harness import answering_file_dialog, Desktop, click_element, elements, execute, run, shown_element, wait_until, xdotool

DXF = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n10\n0\nENDSEC\n0\nEOF\n"

READ_CTB = """
import sys
from ezdxf.addons import acadctb
styles = acadctb.load(sys.argv[1])
first, second = styles[1], styles[2]
print(first.color, first.physical_pen_number, second.has_object_color(), second.physical_pen_number)
"""


def table(d, name):
    return execute(d, "stylesmanager", {"action": "get", "name": name})


def type_into(window, field, text):
    click_element(window, field)
    time.sleep(0.4)
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "60", text)
    time.sleep(0.8)
    xdotool("key", "Return")


def test_edit_a_pen_colour_and_save_the_table(program):
    root = tempfile.mkdtemp(prefix="quodra-ctb-")
    path = os.path.join(root, "plan.dxf")
    open(path, "w").write(DXF)
    d = Desktop(program, [path], env=answering_file_dialog(root))
    try:
        window = d.focused_window(800, 500)
        wait_until("the drawing", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 1)
        xdotool("type", "--delay", "30", "stylesmanager")
        xdotool("key", "Return")
        click_element(window, shown_element(d, "button", "New CTB"))
        name = wait_until("the new table", lambda: [t["name"] for t in execute(d, "stylesmanager", {"action": "list"})[
            "tables"] if t["inDrawing"]])[0]
        click_element(window, shown_element(d, "listitem", "Color_1"))
        wait_until("Color_1 picked", lambda: [e for e in elements(d, "listitem", "Color_1") if e.get("selected")])
        type_into(window, shown_element(d, "textbox", "Color"), "#ff8000")
        wait_until("the colour", lambda: table(d, name)["styles"][0].get("color") == "#ff8000")
        type_into(window, shown_element(d, "textbox", "Pen"), "5")
        wait_until("the pen", lambda: table(d, name)["styles"][0].get("pen") == 5)

        saved = os.path.join(root, "pens.ctb")
        open(os.path.join(root, "answer"), "w").write(saved + "\n")
        click_element(window, shown_element(d, "button", "Save As..."))
        wait_until("the table file", lambda: os.path.exists(saved) and os.path.getsize(saved) > 0)

        check = subprocess.run(["/usr/bin/python3", "-c", READ_CTB, saved], capture_output=True, text=True)
        assert check.returncode == 0, check.stderr
        assert check.stdout.split() == ["(255,", "128,", "0)", "5", "True", "0"], check.stdout

        # A table cut short is refused whole: named in the window, nothing added.
        damaged = os.path.join(root, "damaged.ctb")
        data = open(saved, "rb").read()
        open(damaged, "wb").write(data[: len(data) // 2])
        before = execute(d, "stylesmanager", {"action": "list"})["tables"]
        open(os.path.join(root, "answer"), "w").write(damaged + "\n")
        click_element(window, shown_element(d, "button", "Load..."))
        notice = wait_until("the refusal", lambda: [e for e in elements(d, "notice") if "damaged.ctb" in e["label"]])
        assert execute(d, "stylesmanager", {"action": "list"})["tables"] == before, notice
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_edit_a_pen_colour_and_save_the_table])
