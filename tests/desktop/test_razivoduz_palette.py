"""The RazivOduz palette as a user drives it: RAZIVODUZ typed opens it in a window of its
own at the canvas's right the first time (300 points wide), the unit converter
turns 1 m into feet and shows the result, an expression typed into it is evaluated with
Enter and lands in its history with its answer; a control client's Ctrl+A in the
expression selects what was typed there."""
from desktop_harness import (Desktop, click_element, elements, execute, frames_later, panel_window, run, shown_element,
                             typed_line, wait_until, window_geometry, xdotool)


def choose(window, d, box, option):
    click_element(window, shown_element(d, "combobox", box))
    click_element(window, shown_element(d, "option", option))
    wait_until(f"{option} chosen", lambda: [e for e in elements(d, "combobox") if e["label"].endswith(": " + option)
                                            or e["label"] == option])


def test_convert_and_evaluate(program):
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        cx, cy, cw, ch = shown_element(d, "canvas", "Canvas")["rect"]
        mx, my, _, _ = window_geometry(window)
        typed_line("RAZIVODUZ")
        shown_element(d, "panel", "RazivOduz")
        # Its controls are laid out in its own window, which takes the clicks.
        window = wait_until("the palette's own window", lambda: panel_window("RazivOduz"))
        x, y, w, h = window_geometry(window)
        assert (x, y, w) == (int(mx + cx + cw - 316), int(my + cy + 24), 300), ((x, y, w, h), (mx, my), (cx, cy, cw, ch))
        assert h == min(560, max(200, int(ch - 40))), (h, ch)
        shown_element(d, "combobox", "From: mm")  # the length pair the converter starts with
        shown_element(d, "combobox", "To: in")

        choose(window, d, "From: mm", "m")
        choose(window, d, "To: in", "ft")
        click_element(window, shown_element(d, "button", "Convert"))
        feet = execute(d, "cal", {"convert": {"type": "length", "from": "m", "to": "ft", "value": "1"}})["value"]
        assert abs(feet - 3.28084) < 1e-5, feet
        # The result is set at 12 points: its click area is that line plus the 4-point item spacing.
        assert shown_element(d, "text", repr(feet))["rect"][3] == 16, shown_element(d, "text", repr(feet))

        click_element(window, shown_element(d, "textbox", "Expression"))
        xdotool("windowfocus", "--sync", window)  # a window manager would focus it on the click
        typed_line("(3+4)*2^2")
        shown_element(d, "text", "(3+4)*2^2")
        shown_element(d, "text", "28")
        d.check_alive()
    finally:
        d.cleanup()


def test_a_control_client_edits_the_expression_with_its_keys(program):
    """Keys a control client sends carry their modifiers to the text field: Ctrl+A selects
    what was typed, so the next text replaces it."""
    d = Desktop(program)
    try:
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        execute(d, "ui.panel.razivoduz")
        execute(d, "ui.dock", ["move", "razivOduz", "canvas", "right"])  # into the main window
        x, y, w, h = shown_element(d, "textbox", "Expression")["rect"]
        for method, params in (("ui.click", {"x": x + w / 2, "y": y + h / 2}), ("ui.text", {"text": "1+2"}),
                               ("ui.key", {"key": "a", "ctrl": True}), ("ui.text", {"text": "3*4"}),
                               ("ui.key", {"key": "enter"})):
            reply = d.call(method, params)
            assert reply["ok"], reply
            frames_later(d)
        shown_element(d, "text", "3*4")
        shown_element(d, "text", "12")
        assert not [e for e in elements(d, "text") if e["label"] in ("1+23*4", "93")]
        # A failed evaluation shows the failure's own text under the field, one line at 11.5 points.
        failure = d.call("engine.execute", {"command": "cal", "params": {"expr": "12+"}})
        assert not failure["ok"], failure
        for method, params in (("ui.text", {"text": "+"}), ("ui.key", {"key": "enter"})):
            assert d.call(method, params)["ok"]
            frames_later(d)
        assert shown_element(d, "text", failure["error"])["rect"][3] == 11.5, elements(d, "text", failure["error"])
        d.check_alive()
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_convert_and_evaluate, test_a_control_client_edits_the_expression_with_its_keys])
