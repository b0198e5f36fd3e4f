"""Letters typed with Shift at a point prompt reach the command line, with the temporary
override keys on (TEMPOVERRIDES 1, as at a first start): PLINE's C then Enter closes the
polyline, ZOOM's "Extents" arrives whole. Held for a pick, Shift+M still forces the
midpoint snap for that click, the status bar says so while the key is down, and the M
is not typed."""
import shutil
import tempfile

from desktop_harness import Desktop, elements, execute, frames_later, run, typed_line, wait_until, xdotool
from test_command_line_cover import covered_top, window_y
from test_dynamic_input import saved
from test_first_save import cmdline as command_line


def typed(text):
    """Typed as a user types, capitals with Shift, then Enter."""
    typed_line(text, delay=80)


def test_shifted_letters_reach_the_prompt(program):
    root = tempfile.mkdtemp(prefix="quodra-e2e-letters-")
    d = Desktop(program)
    try:
        d.focused_window(700, 380)
        assert execute(d, "getvar", {"name": "TEMPOVERRIDES"})["value"] == 1
        typed("PLINE")
        wait_until("PLINE's first prompt", lambda: "start point" in command_line(d).get("prompt", ""))
        for point in ("0,0", "@100,0", "@0,100"):
            typed(point)
        wait_until("the third point taken", lambda: "Close" in command_line(d).get("prompt", ""))
        typed("C")
        wait_until("PLINE ended", lambda: command_line(d).get("running") is None)
        polylines = saved(d, root, "closed.dxf").modelspace().query("LWPOLYLINE")
        assert len(polylines) == 1 and polylines[0].closed, [p.closed for p in polylines]
        assert [tuple(p)[:2] for p in polylines[0].get_points("xy")] == [(0, 0), (100, 0), (100, 100)]

        # A line far off, then ZOOM Extents typed: the view takes in both.
        execute(d, "line", {"points": [[1000, 1000], [1100, 1000]]})
        typed("ZOOM")
        wait_until("ZOOM's prompt", lambda: "Extents" in command_line(d).get("prompt", ""))
        typed("Extents")
        wait_until("ZOOM ended", lambda: command_line(d).get("running") is None)
        history = command_line(d).get("history", [])
        assert not any("xtents" in line and "Extents" not in line for line in history), history
        # The floating command line covers the canvas's foot: the fit keeps both above it.
        view = d.call("drawing.inspect")["result"]["view"]
        assert abs(view["center"][0] - 550) < 1, view
        frames_later(d, 3)
        left, top, width, height = elements(d, "canvas")[0]["rect"]
        x0, x1 = (left + width / 2 + (x - view["center"][0]) * height / view["height"] for x in (0, 1100))
        head, foot = window_y(d, 1000), window_y(d, 0)
        assert left <= x0 and x1 <= left + width and top <= head and foot <= covered_top(d), \
            (left, width, x0, x1, top, head, foot, covered_top(d))
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def status_texts(d):
    return [e["label"] for e in elements(d, "status")]


def test_a_held_override_acts_on_the_pick(program):
    root = tempfile.mkdtemp(prefix="quodra-e2e-letters-")
    d = Desktop(program)
    try:
        window = d.focused_window(700, 380)
        execute(d, "line", {"points": [[0, 0], [100, 0]]})
        execute(d, "zoom", {"mode": "extents"})
        canvas = elements(d, "canvas")[0]["rect"]
        view = d.call("drawing.inspect")["result"]["view"]
        scale = canvas[3] / view["height"]
        # Three pixels above the line's middle: no running snap takes it (Endpoint,
        # Center, Intersection and Extension are on), the midpoint override does.
        sx = round(canvas[0] + canvas[2] / 2 + (50 - view["center"][0]) * scale)
        sy = round(canvas[1] + canvas[3] / 2 - (0 - view["center"][1]) * scale) - 3
        typed("LINE")
        wait_until("LINE's first prompt", lambda: "first point" in command_line(d).get("prompt", ""))
        xdotool("mousemove", "--window", window, sx + 1, sy)
        xdotool("mousemove", "--window", window, sx, sy)
        xdotool("keydown", "shift")
        xdotool("keydown", "m")
        wait_until("the status bar telling of the override",
                   lambda: any(t.startswith("Shift+M held: Midpoint snap only") for t in status_texts(d)))
        xdotool("mousemove", "--window", window, sx + 1, sy)  # a frame with the key down at the cursor
        xdotool("mousemove", "--window", window, sx, sy)
        frames_later(d)
        xdotool("click", 1)
        wait_until("the first point taken", lambda: "next point" in command_line(d).get("prompt", ""))
        xdotool("keyup", "m")
        xdotool("keyup", "shift")
        frames_later(d, 3)
        assert command_line(d).get("buffer", "") == "", command_line(d)
        typed("@0,40")
        xdotool("key", "Return")
        wait_until("two lines", lambda: d.call("drawing.inspect")["result"]["counts"].get("Line") == 2)
        lines = [(tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in saved(d, root, "snapped.dxf").modelspace()]
        assert lines[1] == ((50, 0), (50, 40)), lines
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_shifted_letters_reach_the_prompt, test_a_held_override_acts_on_the_pick])
