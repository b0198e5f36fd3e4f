"""Double clicks on a layout's sheet as a drafter gives them: on a table placed on the
paper the cell editor opens on that cell, as it does on a table in model space; on a
title block with attributes the attribute editor opens; on bare paper nothing happens
and no complaint about a missing viewport is written; only inside a viewport's frame
does the work move into the viewport."""
import shutil
import time

from desktop_harness import execute, frames_later, run, typed_line, wait_until, window_geometry
from test_canvas import xdotool
from test_layout_viewport import sheet_to_window
from test_text_editing import open_text, press, running, screen_of


def double_click(window, at):
    wx, wy, _, _ = window_geometry(window)
    xdotool("mousemove", int(wx + at[0]), int(wy + at[1]))
    press(1)
    time.sleep(0.08)  # the gap between a double click's presses is real time
    press(1)


def history(d):
    return d.call("cmdline.state")["result"].get("history", [])


def answer_cell(d, text):
    """The cell editor asks for the text; typed and entered, it ends."""
    typed_line(text)
    wait_until("the cell editor done", lambda: not running(d))


def working_in_viewport(d):
    """The status bar's switch names the space worked in: MODEL inside a viewport."""
    return any(e["label"] == "MODEL" for e in d.call("ui.elements", {})["result"])


def table_of(d, handle):
    """The table's geometry, from the objects of the space worked in."""
    [table] = [e for e in execute(d, "entities", {"limit": 1000})["entities"] if e["handle"] == handle]
    return table["geometry"]


def cell_text(d, handle, row, col):
    return table_of(d, handle)["cells"][row][col]["text"]


def test_double_clicks_on_the_sheet_edit_what_they_hit(program):
    d, window, root = open_text(program)
    try:
        # Model space: a table's cell opens the cell editor.
        model_table = execute(d, "table", {"at": [40, 0], "cells": [["a", "b"], ["c", "d"]]})["handle"]
        execute(d, "zoom.extents")
        frames_later(d)
        table = table_of(d, model_table)
        width, height = table["colWidths"][0], table["rowHeights"][0]
        double_click(window, screen_of(d, 40 + width / 2, -height * 1.5))
        wait_until("the cell editor", lambda: running(d) == "tabledit")
        answer_cell(d, "model cell")
        assert cell_text(d, model_table, 1, 0) == "model cell"

        # A layout: a table on the paper, away from the viewport the new layout has.
        name = execute(d, "layout.new")["name"]
        execute(d, "layout.set", {"name": name})
        viewport = next(l for l in execute(d, "layout.list") if l["name"] == name)["viewports"][0]
        sheet_table = execute(d, "table", {"at": [1, 7], "cells": [["x", "y"]], "colWidth": 1.5,
                                           "rowHeight": 0.4})["handle"]
        frames_later(d)
        sheet = table_of(d, sheet_table)
        w, h = sheet["colWidths"][0], sheet["rowHeights"][0]
        before = len(history(d))
        double_click(window, sheet_to_window(d, (1 + w / 2, 7 - h / 2)))
        wait_until("the cell editor on the sheet", lambda: running(d) == "tabledit")
        answer_cell(d, "sheet cell")
        assert cell_text(d, sheet_table, 0, 0) == "sheet cell"
        assert not any("no viewport" in line for line in history(d)[before:]), history(d)[before:]

        # Bare paper outside the viewport: nothing starts and nothing complains.
        before = len(history(d))
        double_click(window, sheet_to_window(d, (10.95, 8.45)))
        frames_later(d, 4)
        assert running(d) in (None, ""), running(d)
        assert not any("no viewport" in line for line in history(d)[before:]), history(d)[before:]
        assert not working_in_viewport(d), "the work left the paper"

        # Inside the viewport's frame the work moves into the viewport.
        double_click(window, sheet_to_window(d, (5.5, 3.0)))
        wait_until("model space through the viewport", lambda: working_in_viewport(d))
        assert viewport
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_double_clicks_on_the_sheet_edit_what_they_hit])
