"""Dynamic input as a user types it with the pointer on the canvas: LINE's points typed
as x,y, @dx,dy and distance<angle land exactly where typed (read back with ezdxf), and
BREAK's second point typed as x,y is taken from its first as LINE's next points are; the
options of CIRCLE's first prompt open as a list beside the crosshair and a click on one
of its rows chooses it; Shift+Space steps to the other of two overlapping lines, so that
the next click selects that one; and with selection cycling on but its list off, a click
over them picks at once."""
import os
import shutil
import subprocess
import tempfile
import time

import ezdxf

from desktop_harness import (Desktop, click_element, elements, execute, frames_later, run, shown_element, wait_until,
                             xdotool, window_geometry)
from test_canvas_lasso import screen_of


def inspect(d):
    reply = d.call("drawing.inspect")
    assert reply["ok"], reply
    return reply["result"]


def prompt(d):
    reply = d.call("cmdline.state")
    assert reply["ok"], reply
    return reply["result"].get("prompt", "")


def type_line(text):
    xdotool("type", "--delay", "30", text)
    xdotool("key", "Return")


def ui_state(d):
    reply = d.call("ui.inspect")
    assert reply["ok"], reply
    return reply["result"]


def saved(d, root, name):
    path = os.path.join(root, name)
    execute(d, "saveas", {"path": path})
    return wait_until(f"{path} written", lambda: os.path.exists(path) and ezdxf.readfile(path))


def test_typed_points_land_where_typed(program):
    root = tempfile.mkdtemp(prefix="quodra-e2e-dyn-")
    d = Desktop(program)
    try:
        d.focused_window(700, 380)
        type_line("LINE")
        wait_until("LINE's first prompt", lambda: "first point" in prompt(d))
        type_line("10,20")       # the first point, absolute
        type_line("@100,0")      # explicit relative
        type_line("50<90")       # distance and angle from the last point
        type_line("30,-20")      # x,y from the last point
        xdotool("key", "Return")
        wait_until("three lines", lambda: inspect(d)["counts"].get("Line") == 3)
        lines = [(tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in saved(d, root, "typed.dxf").modelspace()]
        assert lines == [((10, 20), (110, 20)), ((110, 20), (110, 70)), ((110, 70), (140, 50))], lines

        # BREAK's second point is typed from its first as LINE's next point is from the
        # last one: 40,0 from the pick at 30,20 breaks the first line out to 70,20.
        type_line("BREAK")
        wait_until("BREAK's object prompt", lambda: "BREAK Select object" in prompt(d))
        type_line("30,20")
        wait_until("the second point asked", lambda: "second break point" in prompt(d))
        type_line("40,0")
        wait_until("the line broken", lambda: inspect(d)["counts"].get("Line") == 4)
        lines = sorted((tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in saved(d, root, "broken.dxf")
                       .modelspace() if e.dxf.start.y == e.dxf.end.y == 20)
        assert lines == [((10, 20), (30, 20)), ((70, 20), (110, 20))], lines

        # What a typed point leaves out comes from the snapped cursor, not the pointer:
        # with the pointer just off the end (110, 70), ",5" after 0,30 ends at (110, 35).
        execute(d, "setvar", {"name": "OSMODE", "value": 1})
        type_line("LINE")
        wait_until("LINE's first prompt", lambda: "first point" in prompt(d))
        type_line("0,30")
        wait_until("LINE's next prompt", lambda: "next point" in prompt(d))
        x, y = screen_of(d, d.window())(110, 70)
        xdotool("mousemove", x + 3, y - 2)
        wait_until("the end snapped", lambda: (lambda u: u["cursor"] == [110, 70] and u["snap"])(ui_state(d)))
        type_line(",5")
        xdotool("key", "Return")
        wait_until("the line from 0,30", lambda: inspect(d)["counts"].get("Line") == 5)
        ends = [tuple(e.dxf.end)[:2] for e in saved(d, root, "snapped.dxf").modelspace()
                if tuple(e.dxf.start)[:2] == (0, 30)]
        assert ends == [(110, 35)], ends
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_options_list_chooses_an_option(program):
    root = tempfile.mkdtemp(prefix="quodra-e2e-dyn-")
    d = Desktop(program)
    try:
        window = d.focused_window(700, 380)
        type_line("CIRCLE")
        wait_until("CIRCLE's first prompt", lambda: "center point" in prompt(d))
        xdotool("mousemove", "--window", window, 710, 385)  # the box follows the crosshair
        xdotool("key", "Down")
        row = shown_element(d, "menuitem", "2P")
        assert shown_element(d, "menuitem", "3P")["rect"][1] < row["rect"][1]
        click_element(window, row)
        wait_until("the two-point prompt", lambda: "first end point" in prompt(d))
        type_line("0,0")
        type_line("10,0")
        wait_until("a circle", lambda: inspect(d)["counts"].get("Circle") == 1)
        circles = list(saved(d, root, "circle.dxf").modelspace())
        assert [(tuple(c.dxf.center)[:2], c.dxf.radius) for c in circles] == [((5, 0), 5)], circles
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


# Two lines on the same vertical through the drawing's middle, and a frame that gives the
# view its extents.
LINES = [(0, 0, 100, 0), (100, 0, 100, 100), (100, 100, 0, 100), (0, 100, 0, 0), (50, 0, 50, 100), (50, 10, 50, 90)]
DXF = "0\nSECTION\n2\nENTITIES\n" + "".join(
    f"0\nLINE\n8\n0\n10\n{a}\n20\n{b}\n11\n{c}\n21\n{e}\n" for a, b, c, e in LINES) + "0\nENDSEC\n0\nEOF\n"


def test_shift_space_cycles_between_overlapping_lines(program):
    root = tempfile.mkdtemp(prefix="quodra-e2e-dyn-")
    path = os.path.join(root, "overlap.dxf")
    open(path, "w").write(DXF)
    d = Desktop(program, [path])
    try:
        window = d.window()
        d.wait_for_log("first frame on screen")
        wait_until("the drawing", lambda: inspect(d)["entityCount"] == len(LINES))
        xdotool("windowfocus", "--sync", window)
        x, y, w, h = window_geometry(window)
        # The canvas spans the window's width: the middle lines run down its middle.
        xdotool("mousemove", x + w // 2, y + h // 2 + 40)
        frames_later(d)
        xdotool("click", 1)
        first = wait_until("a plain click's pick", lambda: inspect(d)["selection"])
        assert len(first) == 1, first
        xdotool("key", "Escape")
        wait_until("the selection dropped", lambda: not inspect(d)["selection"])
        # One press highlights the second object found, two the first: they differ.
        picks = []
        for presses in (1, 2):
            for _ in range(presses):
                xdotool("key", "shift+space")
                frames_later(d, 3)
            time.sleep(0.8)  # well apart from the last click, so that this one is no double click
            xdotool("click", 1)
            picks.append(wait_until("the cycled pick", lambda: inspect(d)["selection"]))
            xdotool("key", "Escape")
            wait_until("the selection dropped", lambda: not inspect(d)["selection"])
        assert all(len(p) == 1 for p in picks) and picks[0] != picks[1], (first, picks)
        middle = {h for h in first + picks[0] + picks[1]}
        assert len(middle) == 2, middle
        # The Space went to the cycling, not to the command line as Enter.
        assert not any("Unknown command" in line for line in d.call("cmdline.state")["result"].get("history", []))

        # Cycling on without its list (SELECTIONCYCLING 1): a click still picks at once.
        xdotool("key", "Escape")
        wait_until("the selection dropped", lambda: not inspect(d)["selection"])
        execute(d, "setvar", {"name": "SELECTIONCYCLING", "value": 1})
        time.sleep(0.8)  # well apart from the last click, so that this one is no double click
        xdotool("click", 1)
        assert len(wait_until("a pick with cycling on", lambda: inspect(d)["selection"])) == 1
        assert not [e for e in elements(d, "menuitem") if e["visible"]]
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_typed_points_land_where_typed, test_options_list_chooses_an_option,
         test_shift_space_cycles_between_overlapping_lines])
