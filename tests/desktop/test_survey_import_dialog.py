"""Importing survey points as a user does: SURVEYIMPORT typed at the command line asks the
file dialog for a point file, the dialog shows its first lines and nothing the file
itself does not hold, starts from the PENZD column order; Import places
the points, the command line reports the skipped line, Enter on the empty command line
asks again, Escape closes an open order list before the dialog, and the saved drawing
holds the points."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import (Desktop, answering_file_dialog, click_element, elements, execute, run, settled_element, shown_element,
                             typed_line, wait_until, xdotool)

POINTS = "1,100.0,200.0,5.5,TREE\n2,110.5,210.0,6.25,KERB\n3,120.0,north,7.0,BAD\n4,130.0,230.0,8.0,MH\n"


def test_import_points_through_the_dialog(program):
    root = tempfile.mkdtemp(prefix="quodra-survey-")
    points = os.path.join(root, "site.csv")
    with open(points, "w") as f:
        f.write(POINTS)
    with open(os.path.join(root, "answer"), "w") as f:
        f.write(points + "\n")
    d = Desktop(program, env=answering_file_dialog(root))
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))

        typed_line("SURVEYIMPORT")
        width = settled_element(d, "dialog", "Import Survey Points")["rect"][2]
        shown_element(d, "text", "2,110.5,210.0,6.25,KERB")
        shown_element(d, "combobox", "PENZD")
        extra = [e["label"] for e in elements(d, "text") if e["label"].startswith(("Columns separated", "Line "))]
        assert not extra, extra

        click_element(window, shown_element(d, "button", "Import"))
        wait_until("the dialog closing", lambda: not elements(d, "dialog", "Import Survey Points"))
        history = d.call("cmdline.state")["result"]["history"]
        assert any("Imported 3 survey points" in line and "line 3" in line for line in history), history[-5:]

        # Enter on the empty command line asks for a file again; a long file name wraps
        # inside the dialog's fixed width. Escape closes an open order list first, then
        # the dialog.
        long_name = os.path.join(root, "long_survey_points_file_name_" * 4 + "x.csv")
        shutil.copy(points, long_name)
        with open(os.path.join(root, "answer"), "w") as f:
            f.write(long_name + "\n")
        xdotool("key", "Return")
        assert settled_element(d, "dialog", "Import Survey Points")["rect"][2] == width
        click_element(window, shown_element(d, "combobox", "PENZD"))
        shown_element(d, "option", "PNEZD")
        xdotool("key", "Escape")
        wait_until("the list closed", lambda: not [e for e in elements(d, "option", "PNEZD") if e["visible"]])
        assert [e for e in elements(d, "dialog", "Import Survey Points") if e["visible"]]
        xdotool("key", "Escape")
        wait_until("the dialog closing", lambda: not elements(d, "dialog", "Import Survey Points"))

        saved = os.path.join(root, "site.dxf")
        execute(d, "saveas", {"path": saved})
        doc = ezdxf.readfile(saved)
        placed = sorted(tuple(round(c, 3) for c in p.dxf.location) for p in doc.modelspace().query("POINT"))
        assert placed == [(100.0, 200.0, 5.5), (110.5, 210.0, 6.25), (130.0, 230.0, 8.0)], placed
        assert doc.header["$INSUNITS"] == 6
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_import_points_through_the_dialog])
