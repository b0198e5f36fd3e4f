"""With no drawing open the drawings' place shows the start page: its New button, clicked
as a user clicks it, opens a new drawing, and a drawing opened before is listed among the
recent files and opens again when its row is clicked; the Start tab chosen beside an open
drawing shows the start page under the title "Quodra      Start", alone: without the command
line, the cursor's coordinates or a tab row of the drawing's panel, which come back with
the drawing (the tab row never shows over the drawing alone)."""
import os
import re
import shutil
import tempfile

from desktop_harness import Desktop, elements, frames_later, run, wait_until, xdotool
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
        rows = wait_until("the recent file listed",
                          lambda: [e for e in elements(d, "listitem") if e["label"].endswith("plan.dxf")])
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
        assert not [e["label"] for e in elements(d, "text") if COORDINATES.match(e["label"])], "coordinates"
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
