"""Survey points out again and symbols by their codes, as a user does: a point file
imported through its dialog; SURVEYEXPORT typed with nothing selected asks for objects,
shows the file's first lines and Save writes it where the file dialog says; SURVEYSYMBOLS
lists the codes, and a block picked for TREE is placed at the TREE points. The written
file holds the imported points in order, and ezdxf reads the blocks back."""
import csv
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import (Desktop, answering_file_dialog, click_element, elements, execute, frames_later, input_taken, run,
                             settled_element, shown_element, typed_line, wait_until, xdotool)

POINTS = [
    ("1", 100.0, 200.0, 5.5, "TREE oak"),
    ("2", 110.5, 210.25, 6.0, "MH"),
    ("3", 120.0, 220.0, 7.125, "TREE"),
    ("4", 130.0, 230.0, 8.0, "KERB"),
]


def answer_with(root, path):
    with open(os.path.join(root, "answer"), "w") as f:
        f.write(path + "\n")


def closed(d, title):
    return not [e for e in elements(d, "dialog", title) if e["visible"]]


def dialog_insert(d, dialog):
    """The dialog's Insert button: the ribbon has one too, shown or not as its width allows."""
    x, y, w, h = dialog["rect"]
    return wait_until("the dialog's Insert", lambda: [e for e in elements(d, "button", "Insert") if e["visible"] and
                                                     x <= e["rect"][0] <= x + w and y <= e["rect"][1] <= y + h])[0]


def select_everything():
    """The selection that SURVEYSYMBOLS and SURVEYEXPORT ask for: all, then Enter."""
    typed_line("all")
    input_taken()
    xdotool("key", "Return")


def test_symbols_and_export_through_the_dialogs(program):
    root = tempfile.mkdtemp(prefix="quodra-survey-out-")
    points = os.path.join(root, "site.csv")
    with open(points, "w") as f:
        for p in POINTS:
            f.write(",".join(str(v) for v in p) + "\n")
    answer_with(root, points)
    d = Desktop(program, env=answering_file_dialog(root))
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        circle = execute(d, "circle", {"center": [0, 0], "radius": 1})
        execute(d, "block", {"name": "TreeSym", "base": [0, 0], "handles": [circle["handle"]], "keep": "delete"})

        typed_line("SURVEYIMPORT")
        click_element(window, shown_element(d, "checkbox", "Label points"))
        frames_later(d)
        click_element(window, shown_element(d, "button", "Import"))
        wait_until("the import", lambda: closed(d, "Import Survey Points"))

        exported = os.path.join(root, "out.csv")
        answer_with(root, exported)
        typed_line("SURVEYEXPORT")
        frames_later(d)
        select_everything()
        shown_element(d, "dialog", "Export Survey Points")
        shown_element(d, "combobox", "PENZD")
        shown_element(d, "text", "1,100.000,200.000,5.500,TREE oak")
        wait_until("the count", lambda: [e for e in elements(d, "text") if e["label"].startswith("Points to write: 4")])
        click_element(window, shown_element(d, "button", "Save..."))
        wait_until("the export", lambda: closed(d, "Export Survey Points"))
        with open(os.path.join(root, "asked")) as f:
            asked = f.read()
        assert "Drawing1-points.txt" in asked and "Export Survey Points" in asked, asked

        with open(exported, newline="") as f:
            rows = list(csv.reader(f))
        got = [(r[0], float(r[1]), float(r[2]), float(r[3]), r[4]) for r in rows]
        assert got == POINTS, got

        typed_line("SURVEYSYMBOLS")
        frames_later(d)
        select_everything()
        dialog = settled_element(d, "dialog", "Symbols by Code")
        wait_until("the codes", lambda: [e for e in elements(d, "text") if e["label"].startswith("Points with a code: 4")])
        assert not dialog_insert(d, dialog)["enabled"]
        click_element(window, shown_element(d, "combobox", "TREE"))
        click_element(window, shown_element(d, "option", "TreeSym"))
        shown_element(d, "text", "Blocks to insert: 2, on layer SURVEY-SYMBOLS")
        click_element(window, dialog_insert(d, dialog))
        wait_until("the symbols", lambda: closed(d, "Symbols by Code"))

        saved = os.path.join(root, "site.dxf")
        execute(d, "saveas", {"path": saved})
        doc = ezdxf.readfile(saved)
        placed = sorted((round(i.dxf.insert.x, 3), round(i.dxf.insert.y, 3)) for i in doc.modelspace().query("INSERT")
                        if i.dxf.name == "TreeSym")
        assert placed == [(100.0, 200.0), (120.0, 220.0)], placed
        assert all(i.dxf.layer == "SURVEY-SYMBOLS" for i in doc.modelspace().query("INSERT"))
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_escape_closes_the_order_list_before_the_dialog(program):
    """One Escape while the column order list is open closes the list only; the next
    closes the dialog."""
    root = tempfile.mkdtemp(prefix="quodra-survey-escape-")
    points = os.path.join(root, "site.csv")
    with open(points, "w") as f:
        f.write("1,100.0,200.0,5.5,TREE\n")
    d = Desktop(program, env=answering_file_dialog(root))
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        execute(d, "surveyimport", {"path": points, "label": False})
        execute(d, "selectall")
        typed_line("SURVEYEXPORT")
        shown_element(d, "dialog", "Export Survey Points")
        click_element(window, shown_element(d, "combobox", "PENZD"))
        shown_element(d, "option", "PNEZD")
        xdotool("key", "Escape")
        frames_later(d)
        wait_until("the list closed", lambda: not [e for e in elements(d, "option", "PNEZD") if e["visible"]])
        assert not closed(d, "Export Survey Points"), "the first Escape closed the dialog"
        xdotool("key", "Escape")
        wait_until("the dialog closed", lambda: closed(d, "Export Survey Points"))
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_symbols_and_export_through_the_dialogs, test_escape_closes_the_order_list_before_the_dialog])
