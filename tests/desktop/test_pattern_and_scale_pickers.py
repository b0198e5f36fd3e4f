"""Two small pickers as a user meets them: the annotation scale box of the title toolbar
makes the scale chosen from its list current, and while -HATCH asks for a pattern name the
floating Hatch Pattern list answers it with the swatch clicked; ezdxf reads the hatch's
pattern back from the saved file."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import (Desktop, click_element, elements, execute, getvar, run, shown_element, typed_line,
                             wait_until, window_geometry, xdotool)
from test_canvas import inspect
from test_canvas_lasso import command_line


def test_annotation_scale_from_the_title_toolbar(program):
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        execute(d, "ui.workspace.toolsets")
        assert getvar(d, "CANNOSCALE") == "1:1"
        click_element(window, shown_element(d, "combobox", "Annotation scale"))
        click_element(window, shown_element(d, "listitem", "1:4"))
        wait_until("CANNOSCALE 1:4", lambda: getvar(d, "CANNOSCALE") == "1:4")
        wait_until("the list closed", lambda: not [e for e in elements(d, "listitem", "1:4") if e["visible"]])
        d.check_alive()
    finally:
        d.cleanup()


def pattern_window(d):
    return [e for e in elements(d, "dialog", "Hatch Pattern") if e["visible"]]


def test_hatch_pattern_answered_from_the_floating_list(program):
    root = tempfile.mkdtemp(prefix="quodra-pattern-picker-")
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        for a, b in [((0, 0), (10, 0)), ((10, 0), (10, 10)), ((10, 10), (0, 10)), ((0, 10), (0, 0))]:
            execute(d, "line", {"points": [list(a), list(b)]})
        execute(d, "view.set", {"center": [5, 5], "height": 20})

        xdotool("key", "minus")  # xdotool would take "-HATCH" typed whole for an option of its own
        typed_line("HATCH")
        wait_until("-HATCH running", lambda: command_line(d).get("running") == "hatch")
        assert not pattern_window(d), "no pattern is asked for yet"
        typed_line("pattern")
        wait_until("the pattern list", lambda: pattern_window(d))
        # First placed from the screen's own top-right corner, not from under the bars.
        _, _, width, _ = window_geometry(window)
        assert pattern_window(d)[0]["rect"][:2] == [width - 640, 120]
        click_element(window, shown_element(d, "tile", "ANSI37"))
        wait_until("the scale asked", lambda: "scale" in command_line(d).get("prompt", ""))
        wait_until("the list gone", lambda: not pattern_window(d))
        typed_line("")  # scale
        typed_line("")  # angle
        wait_until("the boundary asked", lambda: "internal point" in command_line(d).get("prompt", ""))
        typed_line("5,5")
        typed_line("")
        wait_until("the hatch", lambda: inspect(d)["counts"].get("Hatch") == 1)

        out = os.path.join(root, "square.dxf")
        execute(d, "saveas", {"path": out})
        hatches = list(ezdxf.readfile(out).modelspace().query("HATCH"))
        assert len(hatches) == 1, hatches
        assert hatches[0].dxf.pattern_name == "ANSI37"
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_annotation_scale_from_the_title_toolbar, test_hatch_pattern_answered_from_the_floating_list])
