"""The Hatch and Gradient dialog as a user meets it: HATCH typed at the command line opens
it, a pattern is picked from its gallery, "Add: Pick points" hides it while a click inside
a room drawn on the canvas finds the boundary, and OK makes the hatch, which ezdxf reads
back from the saved file. A click inside a room left open says why nothing was found, and
a second click inside a room already picked adds no boundary."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import (Desktop, click_element, elements, execute, frames_later, run, settled_element,
                             shown_element, typed_line, wait_until, xdotool)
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


def test_a_refused_ok_stays_in_the_window(program):
    """The message of a refused OK is a row more above the buttons: the window grows with
    it, so OK stays inside it and the next click on it is taken."""
    root = tempfile.mkdtemp(prefix="quodra-hatch-refused-")
    d = Desktop(program)
    try:
        # A closed room, in a drawing whose next hatch pattern is not built in: the
        # variable cannot be set to it, but a file may carry it.
        doc = ezdxf.new()
        doc.modelspace().add_lwpolyline([(0, 0), (100, 0), (100, 80), (0, 80)], close=True)
        path = os.path.join(root, "room.dxf")
        doc.saveas(path)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace("HEADER\n", "HEADER\n  9\n$HPNAME\n  1\nNOSUCH\n", 1))
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        execute(d, "open", {"path": path})
        execute(d, "view.set", {"center": [50, 40], "height": 140})
        frames_later(d)
        typed_line("HATCH")
        wait_until("the dialog", lambda: dialog_shown(d))
        pick_inside(d, window, screen_of(d, window), (50, 40))
        wait_until("the room found",
                   lambda: "Analyzing the selected data... 1 loop(s)" in command_line(d).get("history", []))
        typed_line("")
        wait_until("the dialog back", lambda: dialog_shown(d))
        before = settled_element(d, "dialog", "Hatch and Gradient")["rect"]
        click_element(window, shown_element(d, "button", "OK"))
        wait_until("the refusal", lambda: [e for e in elements(d, "label") if "NOSUCH" in e.get("label", "")])
        frames_later(d, 3)
        x, y, w, h = settled_element(d, "dialog", "Hatch and Gradient")["rect"]
        ok = settled_element(d, "button", "OK")["rect"]
        assert h > before[3], (before, (x, y, w, h))
        assert x <= ok[0] and ok[0] + ok[2] <= x + w and y <= ok[1] and ok[1] + ok[3] <= y + h, ((x, y, w, h), ok)
        click_element(window, shown_element(d, "tile", "ANSI37"))
        wait_until("ANSI37 chosen", lambda: shown_element(d, "tile", "ANSI37").get("selected"))
        click_element(window, shown_element(d, "button", "OK"))
        wait_until("the hatch", lambda: inspect(d)["counts"].get("Hatch") == 1)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_hatch_a_room_from_the_dialog, test_a_refused_ok_stays_in_the_window])
