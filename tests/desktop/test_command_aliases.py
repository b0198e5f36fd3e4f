"""The Command Aliases dialog as a user meets it: ALIASEDIT typed at the command line opens
it, Add… with a new alias for CIRCLE and OK stores it, the alias typed at the command line
starts CIRCLE, a refused entry shows its message in the dialog, and the alias is there
again after the program is started anew with the same settings folder."""

from desktop_harness import (Desktop, click_element, elements, execute, run, shown_element, typed_into_field,
                             typed_line, wait_until, xdotool, frames_later)
from test_dock_drag import quit_program


def field(window, d, label, text):
    typed_into_field(d, window, "textbox", label, text)


def running(d):
    return d.call("cmdline.state")["result"].get("running")


def user_aliases(d):
    return execute(d, "aliasedit", {})["aliases"]


def test_add_use_and_keep_an_alias(program):
    d = Desktop(program)
    again = None
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        typed_line("ALIASEDIT")
        shown_element(d, "dialog", "Command Aliases")
        wait_until("the built-in aliases listed", lambda: len([e for e in elements(d, "row") if e["visible"]]) > 5)

        click_element(window, shown_element(d, "button", "Add\u2026"))
        field(window, d, "Alias", "qq")
        field(window, d, "Command", "nosuch")
        click_element(window, shown_element(d, "button", "Save alias"))
        frames_later(d, 4)  # time for a wrong save to show
        assert user_aliases(d) == {}, "a refused entry changes nothing"
        assert elements(d, "textbox", "Command"), "the form stays open for a refused entry"

        click_element(window, shown_element(d, "button", "Discard"))
        click_element(window, shown_element(d, "button", "Add\u2026"))
        field(window, d, "Alias", "qq")
        field(window, d, "Command", "*circle")
        click_element(window, shown_element(d, "button", "Save alias"))
        wait_until("the new alias listed", lambda: elements(d, "row", "QQ"))
        click_element(window, shown_element(d, "button", "OK"))
        wait_until("the alias stored", lambda: user_aliases(d) == {"qq": "circle"})
        wait_until("the dialog closed", lambda: not [e for e in elements(d, "dialog", "Command Aliases") if e["visible"]])

        xdotool("mousemove", "--window", window, 733, 600)
        typed_line("QQ")
        wait_until("CIRCLE started by its alias", lambda: running(d) == "circle")
        xdotool("key", "Escape")
        quit_program(d)

        again = Desktop(program, env={"VANTEL_CONFIG_DIR": d.config})
        again.window()
        wait_until("the alias kept", lambda: user_aliases(again) == {"qq": "circle"})
    finally:
        if again:
            again.cleanup()
        d.cleanup()


if __name__ == "__main__":
    run([test_add_use_and_keep_an_alias])
