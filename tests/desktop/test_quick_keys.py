"""A key pressed and let go at once, as xdotool does and as a busy frame makes common, is
seen by the window's own prompts: a quick Escape at the close prompt of a changed drawing
cancels the close and keeps the drawing open. The frame that opens the prompt already
shows it in its place, also when it opens again."""
from desktop_harness import Desktop, frames_later, run, wait_until, xdotool


def prompt_button(d, label):
    reply = d.call("ui.elements", {"label": label, "role": "button"})
    assert reply["ok"], reply
    return reply["result"]


def test_quick_escape_cancels_the_close_prompt(program):
    d = Desktop(program)
    try:
        d.focused_window(800, 400)
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])
        xdotool("type", "--delay", "20", "LINE 0,0 40,30")
        xdotool("key", "Return")
        xdotool("key", "Return")
        wait_until("the typed line", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 1)
        for _ in range(2):  # the prompt comes back after a cancelled close
            xdotool("key", "ctrl+w")
            # Asked without pause, so that no frame goes by unseen.
            first = wait_until("the close prompt", lambda: prompt_button(d, "Don't Save"), step=0)
            frames_later(d, 3)
            assert prompt_button(d, "Don't Save") == first, "the prompt moved after its first frame"
            xdotool("key", "Escape")
            wait_until("the close prompt cancelled by Escape", lambda: not prompt_button(d, "Don't Save"), timeout=10)
            drawing = d.call("drawing.inspect")["result"]
            assert drawing["entityCount"] == 1 and drawing["dirty"], drawing
        d.check_alive()
        d.call("app.quit")  # the changed drawing is not to be asked about again
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_quick_escape_cancels_the_close_prompt])
