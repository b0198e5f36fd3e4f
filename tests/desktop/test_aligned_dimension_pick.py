"""An aligned dimension drawn as a drafter draws it in a plan (dimension scale 50,
DIMALIGNED, two points typed, the second taken relative to the first, so that the
measured line rises to the right, and the dimension line placed with a click to its
upper left) is picked where it is drawn and on the frame of its extents, as a block
reference is: a click on its dimension line selects it, and so does a click on the
frame's lower side, below and right of the measured line; a click inside the frame,
clear of both, does not."""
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


def test_aligned_dimension_is_picked_where_it_is_drawn_and_at_its_frame(program):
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
        # The dimension line placed to the upper left of the measured one.
        click_at(d, to_screen, 2050, 1250)
        wait_until("the dimension", lambda: inspect(d)["counts"].get("Dimension") == 1)
        wait_until("the command ended", lambda: not command_line(d).get("running"))
        [handle] = [e["handle"] for e in execute(d, "drawing.inspect", {"entities": True})["entities"]]

        # On the lower side of its extents' frame, in empty paper, it is picked.
        (left, bottom), (right, top) = inspect(d)["extents"]
        assert bottom < 0, inspect(d)["extents"]
        click_at(d, to_screen, right - 100, bottom)
        wait_until("the dimension picked at its frame", lambda: selection(d) == [handle])
        xdotool("key", "Escape")
        wait_until("the selection cleared", lambda: selection(d) == [])

        # Inside the frame, clear of what it draws and of the frame, it is not.
        click_at(d, to_screen, right - 300, bottom + 300)
        assert selection(d) == [], selection(d)
        xdotool("key", "Escape")  # the click began a window where nothing was picked

        # On its dimension line it is picked.
        click_at(d, to_screen, 2050, 1250)
        wait_until("the dimension picked", lambda: selection(d) == [handle])
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_aligned_dimension_is_picked_where_it_is_drawn_and_at_its_frame])
