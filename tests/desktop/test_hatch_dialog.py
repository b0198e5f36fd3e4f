"""The Hatch and Gradient dialog as a user meets it: HATCH typed at the command line opens
it, a pattern is picked from its gallery, "Add: Pick points" hides it while a click inside
a room drawn on the canvas finds the boundary, and OK makes the hatch, which ezdxf reads
back from the saved file. A click inside a room left open says why nothing was found, and
a second click inside a room already picked adds no boundary."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import (Desktop, click_element, elements, execute, frames_later, run, shown_element, typed_line,
                             wait_until, xdotool)
from test_canvas import inspect
from test_canvas_lasso import command_line, screen_of


def dialog_shown(d):
    return [e for e in elements(d, "dialog", "Hatch and Gradient") if e["visible"]]


def pick_inside(d, window, to_screen, point):
    click_element(window, shown_element(d, "button", "Add: Pick points"))
    wait_until("the pick running", lambda: command_line(d).get("running") == "hatchpick")
    wait_until("the dialog hidden", lambda: not dialog_shown(d))
    xdotool("mousemove", *to_screen(*point))
    frames_later(d)
    xdotool("click", 1)


def test_hatch_a_room_from_the_dialog(program):
    root = tempfile.mkdtemp(prefix="quodra-hatch-")
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        # A room with its doorway left open, and a store room beside it that is closed.
        for a, b in [((0, 0), (100, 0)), ((100, 0), (100, 80)), ((100, 80), (60, 80)), ((40, 80), (0, 80)),
                     ((0, 80), (0, 0)), ((100, 0), (160, 0)), ((160, 0), (160, 80)), ((160, 80), (100, 80))]:
            execute(d, "line", {"points": [list(a), list(b)]})
        execute(d, "view.set", {"center": [80, 40], "height": 140})
        frames_later(d)
        to_screen = screen_of(d, window)

        typed_line("HATCH")
        wait_until("the dialog", lambda: dialog_shown(d))
        click_element(window, shown_element(d, "tile", "ANSI37"))
        wait_until("ANSI37 chosen", lambda: shown_element(d, "tile", "ANSI37").get("selected"))

        pick_inside(d, window, to_screen, (50, 40))
        wait_until("the open room refused",
                   lambda: "Valid hatch boundary not found." in command_line(d).get("history", []))
        pick_inside_store = to_screen(130, 40)
        xdotool("mousemove", *pick_inside_store)
        frames_later(d)
        xdotool("click", 1)
        wait_until("the store room found",
                   lambda: "Analyzing the selected data... 1 loop(s)" in command_line(d).get("history", []))
        # A second click in the same room, as when the first seemed not taken: one boundary.
        xdotool("mousemove", *to_screen(140, 30))
        frames_later(d)
        xdotool("click", 1)
        wait_until("the store room found again", lambda: command_line(d).get("history", []).count(
            "Analyzing the selected data... 1 loop(s)") == 2)
        typed_line("")
        wait_until("the dialog back", lambda: dialog_shown(d))
        shown_element(d, "label", "Boundaries picked: 1")
        click_element(window, shown_element(d, "button", "OK"))
        wait_until("the hatch", lambda: inspect(d)["counts"].get("Hatch") == 1)
        wait_until("the dialog closed", lambda: not dialog_shown(d))

        out = os.path.join(root, "room.dxf")
        execute(d, "saveas", {"path": out})
        hatches = list(ezdxf.readfile(out).modelspace().query("HATCH"))
        assert len(hatches) == 1, hatches
        assert hatches[0].dxf.pattern_name == "ANSI37"
        xs = sorted({round(v[0]) for path in hatches[0].paths for v in path.vertices})
        assert xs == [100, 160], xs
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_hatch_a_room_from_the_dialog])
