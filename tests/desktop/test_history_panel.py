"""The command history opened from its three faint rows over the drawing makes way as soon
as the drafter turns back to the drawing: Escape closes it, and so does a click on the
drawing, over the history too, which still gives LINE its point; a middle-button drag
there closes it and still pans. The wheel over the open history scrolls it and leaves the
drawing's view alone."""
import subprocess

from desktop_harness import (Desktop, elements, execute, frames_later, pixels_differing, run, typed_line, wait_until,
                             window_geometry, xdotool)
from test_first_save import cmdline as command_line


def expanded(d):
    return command_line(d)["historyExpanded"]


def open_history(d, window):
    """A click on the inline history rows just above the command line's bar."""
    x, y, w, h = elements(d, "textbox", "Command Line")[0]["rect"]
    xdotool("mousemove", "--window", window, int(x + w / 2), int(y - 10))
    frames_later(d)
    xdotool("click", 1)
    wait_until("the history opened", lambda: expanded(d))


def test_the_history_makes_way_for_the_drawing(program):
    d = Desktop(program)
    try:
        window = d.focused_window(700, 380)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        execute(d, "line", {"points": [[0, 0], [100, 100]]})
        typed_line("REDRAW")  # history lines to click
        typed_line("REDRAW")
        wait_until("history rows", lambda: len(command_line(d).get("history", [])) >= 2)

        open_history(d, window)
        xdotool("key", "Escape")
        wait_until("Escape closed the history", lambda: not expanded(d))

        typed_line("LINE")
        wait_until("LINE's first prompt", lambda: "first point" in command_line(d).get("prompt", ""))
        open_history(d, window)
        # Over the history itself: the drawing under it takes the click.
        x, y, w, h = elements(d, "textbox", "Command Line")[0]["rect"]
        xdotool("mousemove", "--window", window, int(x + w / 3), int(y - 25))
        frames_later(d)
        xdotool("click", 1)
        wait_until("the click closed the history", lambda: not expanded(d))
        wait_until("the click gave LINE its point", lambda: "next point" in command_line(d).get("prompt", ""))
        xdotool("key", "Escape")
        wait_until("LINE cancelled", lambda: command_line(d).get("running") is None)

        open_history(d, window)
        before = d.call("drawing.inspect")["result"]["view"]["center"]
        xdotool("mousemove", "--window", window, int(x + w / 3), int(y - 25))
        frames_later(d)
        xdotool("mousedown", 2)
        for step in range(1, 6):
            xdotool("mousemove", "--window", window, int(x + w / 3 + 20 * step), int(y - 25))
            frames_later(d)
        xdotool("mouseup", 2)
        wait_until("the drag closed the history", lambda: not expanded(d))
        after = d.call("drawing.inspect")["result"]["view"]["center"]
        assert after[0] < before[0], (before, after)  # dragged right: the view moves left
    finally:
        d.cleanup()


def view_height(d):
    return d.call("drawing.inspect")["result"]["view"]["height"]


def test_the_wheel_scrolls_the_open_history(program):
    d = Desktop(program)
    try:
        window = d.focused_window(700, 380)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        execute(d, "line", {"points": [[0, 0], [100, 100]]})
        execute(d, "lisp", {"code": '(setq i 0) (repeat 60 (princ (strcat "\\nwire " (itoa (setq i (1+ i))))))'})
        wait_until("a long history", lambda: len(command_line(d).get("history", [])) >= 20)
        open_history(d, window)
        x, y, w, h = elements(d, "textbox", "Command Line")[0]["rect"]
        xdotool("mousemove", "--window", window, int(x + w / 3), int(y - 40))
        frames_later(d)
        wx, wy, _, _ = window_geometry(window)
        # The start of the list's rows, where their numbers differ.
        area = f"120x80+{int(wx + x + 4)}+{int(wy + y - 130)}"

        def rows(name):
            shot = d.screenshot(name + "-screen.png")
            crop = shot.replace("-screen.png", ".png")
            subprocess.run(["convert", shot, "-crop", area, "+repage", crop], check=True)
            return crop

        before, height = rows("before"), view_height(d)
        for _ in range(3):
            xdotool("click", 4)  # the wheel away from the user
            frames_later(d)
        frames_later(d)
        assert view_height(d) == height, (height, view_height(d))
        assert expanded(d)
        assert pixels_differing(before, rows("after")) > 100, "the history did not scroll"

        # Beside the history the wheel zooms as ever.
        top = elements(d, "canvas", "Canvas")[0]["rect"][1]
        xdotool("mousemove", "--window", window, int(x + w / 3), int(top + 40))
        frames_later(d)
        xdotool("click", 4)
        wait_until("the wheel zoomed", lambda: view_height(d) < height)
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_the_history_makes_way_for_the_drawing, test_the_wheel_scrolls_the_open_history])
