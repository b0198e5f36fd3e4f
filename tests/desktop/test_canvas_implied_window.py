"""The implied selection window as a user meets it: a click on the view label in the
canvas corner opens none, and one opened by a click on empty canvas is given up by a
click outside the canvas; either way the next click on a line picks just that line
rather than closing a window left on the pointer."""
import shutil

from desktop_harness import input_taken, run, wait_until
from test_canvas import inspect, open_square, xdotool
from test_canvas_cursor import element, window_origin
from test_canvas_lasso import screen_of


def click_at(x, y):
    xdotool("mousemove", x, y)
    input_taken()  # the press must find the pointer there, also on a slow frame
    xdotool("click", 1)
    input_taken()


def picks_the_middle_line(d, to_screen):
    """A click on the middle line, below the cross, selects it alone."""
    click_at(*to_screen(50, 20))
    wait_until("a selection", lambda: inspect(d)["selection"], timeout=5)
    got = inspect(d)["selection"]
    assert got == ["106"], got


def test_view_label_and_a_click_outside(program):
    d, window, root = open_square(program)
    try:
        xdotool("windowfocus", "--sync", window)
        d.wait_for_log("first frame on screen")
        wx, wy = window_origin(window)
        left, top, _, _ = element(d, "canvas")["rect"]
        to_screen = screen_of(d, window)

        # The word "Top" of the view label, then the line: a window opened at the label
        # would close on the line and take nothing.
        click_at(wx + left + 45, wy + top + 14)
        picks_the_middle_line(d, to_screen)
        xdotool("key", "Escape")
        wait_until("the selection cleared", lambda: not inspect(d)["selection"], timeout=5)

        # Empty canvas left of the drawing opens a window; the status bar gives it up.
        click_at(wx + left + 200, wy + top + 300)
        bar_x, bar_y, bar_w, bar_h = element(d, "statusbar")["rect"]
        click_at(wx + bar_x + bar_w / 2, wy + bar_y + bar_h / 2)
        picks_the_middle_line(d, to_screen)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_view_label_and_a_click_outside])
