"""An aligned dimension drawn as a drafter draws it in a plan (dimension scale 50,
DIMALIGNED, two points typed, the dimension line placed with a click to the upper right
of a line that falls to the right) answers picks only where it is drawn: a click on its
dimension line selects it; a click and a crossing window on the far side of the measured
line, where the frame of its extents runs, do not."""
from desktop_harness import Desktop, execute, run, wait_until, xdotool
from test_canvas import inspect
from test_canvas_lasso import command_line, screen_of, type_line, typed_command


def selection(d):
    return inspect(d)["selection"]


def ui_state(d):
    reply = d.call("ui.inspect")
    assert reply["ok"], reply
    return reply["result"]


def pointer_at(d, to_screen, x, y, near=15):
    """The pointer moved onto the drawing point, once the canvas's cursor is there."""
    xdotool("mousemove", *to_screen(x, y))
    wait_until(f"the cursor at {x}, {y}", lambda: (lambda c: abs(c[0] - x) < near and abs(c[1] - y) < near)(
        ui_state(d)["cursor"] or [float("inf")] * 2))


def click_at(d, to_screen, x, y):
    """A click at the drawing point, taken once the frames after it have run."""
    pointer_at(d, to_screen, x, y)
    before = ui_state(d)["perf"]["uiFrames"]
    xdotool("click", 1)
    wait_until("the click taken", lambda: ui_state(d)["perf"]["uiFrames"] >= before + 2)


def test_aligned_dimension_is_picked_where_it_is_drawn(program):
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        execute(d, "setvar", {"name": "OSMODE", "value": 0})
        execute(d, "setvar", {"name": "DIMSCALE", "value": 50})
        execute(d, "view.set", {"center": [1200, 700], "height": 2600})
        wait_until("the view", lambda: inspect(d)["view"]["height"] == 2600)
        to_screen = screen_of(d, window)
        typed_command(d, "DIMALIGNED")
        type_line("1900,200")
        type_line("1000,1100")
        # The dimension line 600·√2 above the measured one, to its upper right.
        click_at(d, to_screen, 2050, 1250)
        wait_until("the dimension", lambda: inspect(d)["counts"].get("Dimension") == 1)
        wait_until("the command ended", lambda: not command_line(d).get("running"))
        [handle] = [e["handle"] for e in execute(d, "drawing.inspect", {"entities": True})["entities"]]

        # Where it is not: on the lower and left sides of its extents (below and left of
        # the measured line), a click, then a crossing window drawn right to left.
        (left, bottom), _ = inspect(d)["extents"]
        assert bottom < 0, inspect(d)["extents"]
        click_at(d, to_screen, 1000, bottom)
        assert selection(d) == [], selection(d)
        xdotool("key", "Escape")  # the click began a window where nothing was picked
        click_at(d, to_screen, left + 100, bottom + 50)
        click_at(d, to_screen, left - 100, bottom - 50)
        assert selection(d) == [], selection(d)

        # On its dimension line it is picked.
        click_at(d, to_screen, 2050, 1250)
        wait_until("the dimension picked", lambda: selection(d) == [handle])
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_aligned_dimension_is_picked_where_it_is_drawn])
