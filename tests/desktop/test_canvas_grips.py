"""Grip editing as a user does it with the mouse: a line drawn at the command line and
picked shows its grips; pressing on its end grip, dragging with the button held and
letting go stretches the end to where the button came up, and clicking the grip, moving
and clicking again does the same. A quick drag, whose moves reach the program several
to a frame, leaves the pointer where the mouse went."""

from desktop_harness import Desktop, frames_later, input_taken, run, wait_until, xdotool
from test_canvas import inspect
from test_canvas_lasso import command_line, screen_of, type_line


def line_ends(d):
    lines = [e["geometry"] for e in inspect(d)["entities"] if e["type"] == "Line"]
    assert len(lines) == 1, lines
    return [(lines[0][k]["x"], lines[0][k]["y"]) for k in ("a", "b")]


def glide(to_screen, start, end, paced, steps=12):
    """The pointer moved from start to end (drawing points) in steps, each taken by the
    program before the next when `paced`, else all at once (a quick flick)."""
    for i in range(1, steps + 1):
        f = i / steps
        xdotool("mousemove", *to_screen(start[0] + (end[0] - start[0]) * f, start[1] + (end[1] - start[1]) * f))
        if paced:
            input_taken()


def pointer():
    values = dict(line.split("=", 1) for line in xdotool("getmouselocation", "--shell").split())
    return int(values["X"]), int(values["Y"])


def select_line(d, to_screen, at):
    xdotool("mousemove", *to_screen(*at))
    frames_later(d)
    xdotool("click", 1)
    wait_until("the line selected", lambda: len(inspect(d)["selection"]) == 1, timeout=5)


def wait_idle(d):
    wait_until("no command running", lambda: not command_line(d).get("running"), timeout=5)


def near(got, wanted, tolerance):
    return all(abs(g - w) <= tolerance for g, w in zip(got, wanted))


def end_reaches(d, wanted, tolerance, what):
    """Waits until the line's end lies at the wanted point; says where it is otherwise."""
    try:
        wait_until(what, lambda: near(line_ends(d)[1], wanted, tolerance), timeout=5)
    except AssertionError as e:
        raise AssertionError(f"{e}: the line runs {line_ends(d)}, {command_line(d)}") from None


def test_drag_and_click_a_grip(program):
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        type_line("LINE 0,0 100,0")
        type_line("")
        wait_until("the line", lambda: inspect(d)["counts"].get("Line") == 1)
        wait_idle(d)
        reply = d.call("engine.execute", {"command": "view.set", "params": {"center": [50, 25], "height": 120}})
        assert reply["ok"], reply
        frames_later(d)
        to_screen = screen_of(d, window)
        # Half a pixel and the snap aperture's rounding: two pixels in drawing units.
        tolerance = 2 * 120 / d.call("ui.elements", {"role": "canvas"})["result"][0]["rect"][3]

        # Press on the end grip, drag with the button held, let go: the end follows.
        select_line(d, to_screen, (50, 0))
        xdotool("mousemove", *to_screen(100, 0))
        frames_later(d)  # the press must find the pointer on the grip, also on a slow frame
        xdotool("mousedown", 1)
        # The toolkit takes the press where the pointer is in the first frame that shows
        # it: two answers of the control channel, each given in a frame, make sure one
        # came before the pointer moves on.
        command_line(d)
        command_line(d)
        # A quick flick: several moves reach the program in one frame, and the pointer
        # stays where the last one put it.
        glide(to_screen, (100, 0), (80, 50), False)
        frames_later(d, 3)
        assert pointer() == to_screen(80, 50), (pointer(), to_screen(80, 50))
        xdotool("mouseup", 1)
        end_reaches(d, (80, 50), tolerance, "the dragged end")
        assert near(line_ends(d)[0], (0, 0), 1e-9), line_ends(d)
        wait_idle(d)

        # Click the grip, move, click: the same edit in two clicks.
        if not inspect(d)["selection"]:
            select_line(d, to_screen, (40, 25))
        xdotool("mousemove", *to_screen(80, 50))
        frames_later(d)
        xdotool("click", 1)
        wait_until("grip editing", lambda: command_line(d).get("running") == "grip", timeout=5)
        glide(to_screen, (80, 50), (60, 10), True)
        frames_later(d)
        xdotool("click", 1)
        end_reaches(d, (60, 10), tolerance, "the clicked end")
        assert near(line_ends(d)[0], (0, 0), 1e-9), line_ends(d)
        wait_idle(d)
        d.check_alive()
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_drag_and_click_a_grip])
