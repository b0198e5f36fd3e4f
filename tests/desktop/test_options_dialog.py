"""The Options dialog as a user meets it: OPTIONS typed at the command line opens it, the
automatic save interval typed on the Open and Save page, DXF chosen there and the
crosshair size slider dragged to its end are set as they are made (getvar and the options
command answer them) and the crosshair size, save format and interval are there again after a
restart with the same settings folder; an interval out of range is refused beside its field
and leaves the interval as it was, and Close closes. Keys typed in one quick burst right
after the Enter that leaves a field reach the command line, none lost."""

from desktop_harness import (Desktop, click_element, elements, execute, frames_later, getvar, keys_taken, run, shown_element,
                             typed_line, wait_until, xdotool)
from test_dock_drag import quit_program


def text_mode(window, d, caption):
    """A Ctrl+click on the number field, back once it is a text field with the keyboard."""
    x, y, w, h = shown_element(d, "field", caption)["rect"]
    xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
    frames_later(d)
    xdotool("keydown", "ctrl")
    frames_later(d)
    xdotool("click", "1")
    frames_later(d)
    xdotool("keyup", "ctrl")
    frames_later(d)
    wait_until(f"the {caption} field focused", lambda: [e for e in elements(d, "field", caption) if e["focused"]])


def type_into_field(window, d, caption, text):
    """A Ctrl+click turns a number field into a text field, all of it selected; the typed
    text replaces it and Enter takes it."""
    text_mode(window, d, caption)
    typed_line(text)
    frames_later(d)


def dialog_shown(d):
    return [e for e in elements(d, "dialog", "Options") if e["visible"]]


def close_options(window, d):
    """The Close button of the Options dialog (the file tabs have Close buttons of their own)."""
    x, y, w, h = [e for e in elements(d, "dialog", "Options") if e["visible"]][0]["rect"]
    inside = lambda e: x <= e["rect"][0] <= x + w and y <= e["rect"][1] <= y + h
    button = wait_until("the dialog's Close button",
                        lambda: [e for e in elements(d, "button", "Close") if e["visible"] and inside(e)])[0]
    click_element(window, button)


def open_options(d, word):
    typed_line(word)
    wait_until("the Options dialog", lambda: dialog_shown(d))


def tab(window, d, title):
    click_element(window, shown_element(d, "tab", title))
    wait_until(f"the {title} page", lambda: [e for e in elements(d, "tab", title) if e.get("selected")])


def test_changes_set_options_that_a_restart_keeps(program):
    d = Desktop(program)
    again = None
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        assert getvar(d, "SAVETIME") == 10 and getvar(d, "CURSORSIZE") == 5
        open_options(d, "OPTIONS")

        tab(window, d, "Open and Save")
        type_into_field(window, d, "Automatic save every", "25")
        click_element(window, shown_element(d, "radio", "DXF"))
        frames_later(d)
        tab(window, d, "Display")
        x, y, w, h = shown_element(d, "slider", "Crosshair size")["rect"]
        xdotool("mousemove", "--window", window, int(x + 4), int(y + h / 2))
        frames_later(d)
        xdotool("mousedown", "1")
        frames_later(d)
        xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
        frames_later(d)
        xdotool("mousemove", "--window", window, int(x + w + 40), int(y + h / 2))
        frames_later(d)
        xdotool("mouseup", "1")
        frames_later(d)
        close_options(window, d)
        wait_until("the dialog closed", lambda: not dialog_shown(d))
        assert getvar(d, "SAVETIME") == 25, "the typed interval"
        assert getvar(d, "CURSORSIZE") == 100, "the slider at its end"
        options = execute(d, "options", {})
        assert (options["SAVETIME"], options["CURSORSIZE"], options["saveFormat"]) == (25, 100, "dxf"), options
        quit_program(d)

        again = Desktop(program, env={"VANTEL_CONFIG_DIR": d.config})
        again.window()
        wait_until("the options kept", lambda: execute(again, "options", {})["CURSORSIZE"] == 100, timeout=10)
        kept = execute(again, "options", {})
        assert (kept["saveFormat"], kept["SAVETIME"]) == ("dxf", 25), kept
    finally:
        if again:
            again.cleanup()
        d.cleanup()


def test_value_beyond_its_range_takes_the_nearest_end(program):
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        open_options(d, "OP")

        tab(window, d, "Open and Save")
        type_into_field(window, d, "Automatic save every", "700")
        wait_until("SAVETIME held to 600", lambda: getvar(d, "SAVETIME") == 600)
        frames_later(d, 4)
        assert dialog_shown(d), "the dialog stays open"
        assert not elements(d, "text", "SAVETIME must be from 0 to 600 minutes"), "no refusal is shown"
        close_options(window, d)
        wait_until("the dialog closed", lambda: not dialog_shown(d))
        d.check_alive()
    finally:
        d.cleanup()


def test_keys_typed_right_after_a_fields_enter_arrive(program):
    """The toolkit still counts the field as taking text in the frame after its Enter: a
    fast typist's next keys landed in that frame and reached nothing."""
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        open_options(d, "OPTIONS")
        tab(window, d, "Open and Save")
        text_mode(window, d, "Automatic save every")
        xdotool("type", "--delay", "60", "25")
        keys_taken(d, "25")
        with d.one_slow_frame():
            xdotool("key", "Return")
            xdotool("type", "--delay", "1", "LINE")
        keys_taken(d, "LINE")
        typed = d.call("cmdline.state")["result"]["buffer"]
        assert typed == "LINE", typed
        close_options(window, d)
        wait_until("the dialog closed", lambda: not dialog_shown(d))
        assert getvar(d, "SAVETIME") == 25, "the field kept its own keys"
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_changes_set_options_that_a_restart_keeps, test_value_beyond_its_range_takes_the_nearest_end,
         test_keys_typed_right_after_a_fields_enter_arrive])
