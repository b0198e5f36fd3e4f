"""With no drawing open the drawings' place shows the start page: its New button, clicked
as a user clicks it, opens a new drawing, and a drawing opened before is listed among the
recent files and opens again when its row is clicked (its buttons outlined on their edge
pixels, a hovered row filled, rows too narrow to draw not listed); the Start tab chosen beside an open
drawing shows the start page under the title "Quodra      Start", alone: without the command
line or a tab row of the drawing's panel, which come back with the drawing (the tab row
never shows over the drawing alone)."""
import os
import re
import shutil
import tempfile

from desktop_harness import (Desktop, elements, frames_later, pixel, run, shown_element, wait_until, window_geometry,
                             xdotool)
from desktop_harness import click_element as click

COORDINATES = re.compile(r"^-?[\d.]+, -?[\d.]+, ")

# One circle, so that the drawing opened from its row is told from a new one.
DXF = "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5\n0\nENDSEC\n0\nEOF\n"


def inspect(d):
    reply = d.call("drawing.inspect")
    return reply["result"] if reply.get("ok") else None


def close_drawing(d):
    reply = d.call("engine.execute", {"command": "close", "params": {}})
    assert reply["ok"], reply
    wait_until("the drawing closed", lambda: inspect(d) is None)


# The default theme's entries: sidebar 9, main area 8, outline 21, hovered outline 20,
# and a row's hover fill, entry 13 at half strength over the main area.
SIDEBAR, MAIN, OUTLINE, HOVERED_OUTLINE = (0x0F, 0x14, 0x12), (0x1F, 0x25, 0x22), (0xA0, 0xA9, 0xA4), (0xCF, 0xD5, 0xD1)
ROW_HOVER = (0x2D, 0x35, 0x31)


def near(a, b, tolerance=2):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def look_of_buttons_and_rows(d, window, row):
    """A button's 1-point outline lies on its edge pixels, in full colour; a hovered row is
    filled visibly lighter than the main area."""
    ox, oy, _, _ = window_geometry(window)
    x, y, w, h = map(int, shown_element(d, "button", "Open...")["rect"])
    edges = [(x, y + h // 2), (x + w - 1, y + h // 2), (x + w // 2, y), (x + w // 2, y + h - 1)]
    shot = lambda name: (frames_later(d), d.screenshot(name))[1]
    at = lambda path, p: pixel(path, ox + p[0], oy + p[1])
    xdotool("mousemove", "--window", window, 790, 395)
    still = shot("still.png")
    assert [at(still, p) for p in edges] == [OUTLINE] * 4, [at(still, p) for p in edges]
    assert at(still, (x + 1, y + h // 2)) == SIDEBAR and at(still, (x + w // 2, y + 1)) == SIDEBAR
    xdotool("mousemove", "--window", window, x + w - 4, y + h // 2)
    hovered = shot("hovered.png")
    assert [at(hovered, p) for p in edges[:3]] == [HOVERED_OUTLINE] * 3, [at(hovered, p) for p in edges]

    rx, ry, rw, rh = map(int, row["rect"])
    assert at(hovered, (rx + rw - 30, ry + 4)) == MAIN
    # The pointer at the row's right end, the pixel read left of it and above its tooltip.
    xdotool("mousemove", "--window", window, rx + rw - 10, ry + rh // 2)
    filled = at(shot("row.png"), (rx + rw - 30, ry + 4))
    assert near(filled, ROW_HOVER), filled


def narrow_rows_are_not_listed(d, window, recent):
    """A window 372 wide leaves the recent rows no width: they are neither drawn nor listed
    (a listed one took the place of the button before it); one point wider, they are."""
    xdotool("mousemove", "--window", window, 5, 395)
    for width, rows in ((372, lambda: not recent()), (373, lambda: [r for r in recent() if r["rect"][2] == 1]),
                        (800, recent)):
        xdotool("windowsize", window, width, 400)
        wait_until(f"the window {width} wide", lambda: window_geometry(window)[2] == width)
        frames_later(d)
        listed = wait_until(f"the rows of a window {width} wide", rows)
        assert elements(d, "button", "Open sample drawing")
    return listed


def test_new_and_recent_files(program):
    root = tempfile.mkdtemp(prefix="quodra-start-")
    path = os.path.join(root, "plan.dxf")
    with open(path, "w") as f:
        f.write(DXF)
    d = Desktop(program, [path])
    try:
        window = d.focused_window(800, 400)
        wait_until("the drawing read", lambda: (inspect(d) or {}).get("title") == "plan.dxf")
        close_drawing(d)

        new = wait_until("the start page's New button", lambda: elements(d, "button", "New"))[0]
        assert elements(d, "page", "Start Page")
        assert not elements(d, "canvas"), "the start page stands in for the canvas"
        click(window, new)
        opened = wait_until("a new drawing", lambda: inspect(d))
        assert opened["title"] != "plan.dxf" and opened["entityCount"] == 0, opened
        wait_until("the start page gone", lambda: not elements(d, "page", "Start Page"))

        close_drawing(d)
        recent = lambda: [e for e in elements(d, "listitem") if e["label"].endswith("plan.dxf")]
        rows = wait_until("the recent file listed", recent)
        look_of_buttons_and_rows(d, window, rows[0])
        rows = narrow_rows_are_not_listed(d, window, recent)
        click(window, rows[0])
        reopened = wait_until("the recent drawing opened",
                              lambda: (lambda r: r if r and r["title"] == "plan.dxf" else None)(inspect(d)))
        assert reopened["counts"] == {"Circle": 1}, reopened

        # The Start tab, chosen with the drawing open, shows the start page under its own
        # title; the drawing's tab brings both back.
        title = lambda: xdotool("getwindowname", window).strip()
        wait_until("the drawing's title", lambda: title() == "Quodra      plan.dxf")
        click(window, [e for e in elements(d, "tab", "Start") if e["visible"]][0])
        wait_until("the start page's title", lambda: title() == "Quodra      Start")
        assert elements(d, "page", "Start Page")
        frames_later(d)
        assert not elements(d, "textbox", "Command Line"), "the command line floats over the start page"
        assert not elements(d, "tab", "Drawing"), "a tab row of the drawing's panel"
        click(window, [e for e in elements(d, "tab", "plan.dxf") if e["visible"]][0])
        wait_until("the drawing's title again", lambda: title() == "Quodra      plan.dxf")
        wait_until("the command line back", lambda: elements(d, "textbox", "Command Line"))
        xdotool("mousemove", "--window", window, 700, 420)
        wait_until("the coordinates back",
                   lambda: [e for e in elements(d, "text") if COORDINATES.match(e["label"])])
        assert not elements(d, "tab", "Drawing"), "a tab row over the drawing alone"
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_new_and_recent_files])
