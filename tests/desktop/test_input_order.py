"""Typing and clicking keep their order on a slow frame: a name typed into the Text Style
window's field and a click on "New" made at once, as a quick user does, make the style
with the whole name; the click does not overtake the letters typed before it. Letters
typed at once after the click that puts the keyboard into the field are the field's
alone: none reaches the command line as well."""

from desktop_harness import (Desktop, click_element, elements, execute, frames_later, keys_taken, run, shown_element,
                             typed_line, wait_until, xdotool)


def style_names(d):
    return [s["name"] for s in execute(d, "style.list")["styles"]]


def style_window(d):
    """The window once a drawing is open, then the Text Style window opened by typing, its
    name field and the New beside the field (not the toolbar's; disabled while the name
    is empty)."""
    window = d.focused_window(733, 411)
    wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
    typed_line("STYLE")
    shown_element(d, "dialog", "Text Style")
    field = shown_element(d, "textbox", "New style name")
    new = wait_until("New beside the field", lambda: [
        e for e in elements(d, "button", "New")
        if abs(e["rect"][1] - field["rect"][1]) < 10 and e["rect"][0] > field["rect"][0]])[0]
    return window, field, new


def point_at(d, window, e):
    """The pointer over the control's centre, once the program has seen it there."""
    x, y, w, h = e["rect"]
    xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
    frames_later(d)


def test_click_right_after_typing_waits_for_the_letters(program):
    d = Desktop(program)
    try:
        window, field, new = style_window(d)
        click_element(window, field)
        wait_until("the field focused", lambda: [e for e in elements(d, field["role"], field["label"]) if e["focused"]])
        point_at(d, window, new)
        # Letters and the click in one go: the frames take a key change each, the click
        # must wait behind them.
        xdotool("type", "--delay", "1", "Kerbline")
        xdotool("click", "1")
        wait_until("a new style", lambda: len(style_names(d)) > 1, timeout=15)
        frames_later(d, 3)  # time for a second, wrong style to show
        names = style_names(d)
        assert "Kerbline" in names, names
        d.check_alive()
    finally:
        d.cleanup()


def test_letters_typed_right_after_a_click_into_a_field_are_the_fields(program):
    d = Desktop(program)
    try:
        window, field, new = style_window(d)
        point_at(d, window, field)
        # The click gives the field the keyboard in the frame it is taken; the letters
        # typed at once come in that frame too.
        with d.one_slow_frame():
            xdotool("click", "1")
            xdotool("type", "--delay", "1", "Kerbline")
        keys_taken(d, "Kerbline")
        click_element(window, new)
        wait_until("a new style", lambda: len(style_names(d)) > 1, timeout=15)
        assert "Kerbline" in style_names(d), style_names(d)
        typed = d.call("cmdline.state")["result"]["buffer"]
        assert typed == "", f"the command line took {typed!r} as well"
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_click_right_after_typing_waits_for_the_letters,
         test_letters_typed_right_after_a_click_into_a_field_are_the_fields])
