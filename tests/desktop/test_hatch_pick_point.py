"""The Hatch dialog's pick point is taken where it is clicked: with the midpoint snap on
and the drawing zoomed out so far that a 200 mm wall is a few pixels thick, a click in the
middle of the wall finds the wall's outline, where a snap onto the wall's midpoint would
put the point on the boundary and find nothing."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import Desktop, click_element, execute, run, shown_element, typed_line, wait_until
from test_aligned_dimension_pick import click_at
from test_canvas import inspect
from test_canvas_lasso import command_line, element, screen_of
from test_hatch_dialog import dialog_shown

WALL_PIXELS = 12  # the wall's thickness on screen: its middle lies within the aperture of both faces


def test_a_pick_in_a_thin_wall_is_not_snapped(program):
    root = tempfile.mkdtemp(prefix="quodra-hatch-pick-")
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        for a, b in [((0, 0), (4000, 0)), ((4000, 0), (4000, 200)), ((4000, 200), (0, 200)), ((0, 200), (0, 0))]:
            execute(d, "line", {"points": [list(a), list(b)]})
        execute(d, "setvar", {"name": "OSMODE", "value": 2})  # midpoints
        execute(d, "setvar", {"name": "APERTURE", "value": 10})
        height = element(d, "canvas")["rect"][3]
        execute(d, "view.set", {"center": [2000, 100], "height": 200 * height / WALL_PIXELS})
        wait_until("the view", lambda: abs(inspect(d)["view"]["center"][1] - 100) < 1e-6)
        to_screen = screen_of(d, window)

        typed_line("HATCH")
        wait_until("the dialog", lambda: dialog_shown(d))
        click_element(window, shown_element(d, "button", "Add: Pick points"))
        wait_until("the pick running", lambda: command_line(d).get("running") == "hatchpick")
        wait_until("the dialog hidden", lambda: not dialog_shown(d))
        click_at(d, to_screen, 2000, 100)
        wait_until("the wall found",
                   lambda: "Analyzing the selected data... 1 loop(s)" in command_line(d).get("history", []))
        assert "Valid hatch boundary not found." not in command_line(d).get("history", [])
        typed_line("")
        wait_until("the dialog back", lambda: dialog_shown(d))
        click_element(window, shown_element(d, "button", "OK"))
        wait_until("the hatch", lambda: inspect(d)["counts"].get("Hatch") == 1)

        out = os.path.join(root, "wall.dxf")
        execute(d, "saveas", {"path": out})
        [hatch] = ezdxf.readfile(out).modelspace().query("HATCH")
        ys = sorted({round(v[1]) for path in hatch.paths for v in path.vertices})
        assert ys == [0, 200], ys
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_a_pick_in_a_thin_wall_is_not_snapped])
