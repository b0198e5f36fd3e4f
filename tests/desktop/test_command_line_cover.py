"""The floating command line covers the bottom of the canvas: ZOOM Extents and ZOOM Window
typed at it show a tall drawing whole above it, history rows included, and a pick the
command line stands over is not lost without a word."""
from desktop_harness import (Desktop, click_element, elements, execute, frames_later, run, shown_element, typed_line,
                             wait_until, xdotool)
from test_canvas import inspect
from test_canvas_cursor import window_origin
from test_canvas_lasso import command_line, element
from test_hatch_dialog import dialog_shown

HISTORY_ROW, ROWS = 16, 3  # the height of a history row, and how many the line shows at first


def command_line_bar(d):
    [bar] = [e for e in elements(d, "textbox", "Command Line") if e["visible"]]
    return bar["rect"]


def covered_top(d):
    """The window y of the top of what the command line covers: its bar, the history rows
    above it and the grip above those."""
    rows = min(ROWS, len(command_line(d).get("history", [])))
    return command_line_bar(d)[1] - (HISTORY_ROW * rows + 4 if rows else 0) - 3


def window_y(d, y):
    """Where the canvas shows a drawing y, in window points."""
    _, top, _, height = element(d, "canvas")["rect"]
    view = inspect(d)["view"]
    return top + height / 2 - (y - view["center"][1]) * height / view["height"]


def test_zooms_fit_above_the_command_line(program):
    d = Desktop(program)
    try:
        d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        # A tall outline, as a wall section is: its height decides the fit.
        for a, b in [((0, 0), (100, 0)), ((100, 0), (100, 1000)), ((100, 1000), (0, 1000)), ((0, 1000), (0, 0))]:
            execute(d, "line", {"points": [list(a), list(b)]})
        for typed in ("ZOOM E", "ZOOM W 0,0 100,1000"):
            typed_line("ZOOM C 5000,5000 10")  # somewhere else first
            typed_line(typed)
            wait_until(f"{typed} done", lambda: abs(inspect(d)["view"]["center"][0] - 50) < 1e-6)
            frames_later(d, 3)
            canvas_top = element(d, "canvas")["rect"][1]
            foot, head = window_y(d, 0), window_y(d, 1000)
            assert canvas_top <= head and foot <= covered_top(d), (typed, canvas_top, head, foot, covered_top(d))
        d.check_alive()
    finally:
        d.cleanup()


def test_a_pick_under_the_command_line_is_told(program):
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        typed_line("HATCH")
        wait_until("the dialog", lambda: dialog_shown(d))
        click_element(window, shown_element(d, "button", "Add: Pick points"))
        wait_until("the pick running", lambda: command_line(d).get("running") == "hatchpick")
        wait_until("the dialog hidden", lambda: not dialog_shown(d))
        left, top, _, height = command_line_bar(d)
        wx, wy = window_origin(window)
        xdotool("mousemove", int(wx + left + 4), int(wy + top + height / 2))
        frames_later(d)
        xdotool("click", 1)
        wait_until("the covered pick told", lambda: any(
            "The command line covers that spot" in line for line in command_line(d).get("history", [])))
        assert command_line(d).get("running") == "hatchpick"  # still waiting for its point
        d.check_alive()
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_zooms_fit_above_the_command_line, test_a_pick_under_the_command_line_is_told])
