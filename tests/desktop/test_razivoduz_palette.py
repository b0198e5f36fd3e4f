"""The RazivOduz palette as a user drives it: RAZIVODUZ typed opens it, the unit converter
turns 1 m into feet and shows the result, an expression typed into it is evaluated with
Enter and lands in its history with its answer."""
from desktop_harness import Desktop, click_element, elements, execute, run, shown_element, typed_line, wait_until, xdotool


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
        typed_line("RAZIVODUZ")
        shown_element(d, "panel", "RazivOduz")
        shown_element(d, "combobox", "From: mm")  # the length pair the converter starts with
        shown_element(d, "combobox", "To: in")

        choose(window, d, "From: mm", "m")
        choose(window, d, "To: in", "ft")
        click_element(window, shown_element(d, "button", "Convert"))
        feet = execute(d, "cal", {"convert": {"type": "length", "from": "m", "to": "ft", "value": "1"}})["value"]
        assert abs(feet - 3.28084) < 1e-5, feet
        shown_element(d, "text", repr(feet))

        click_element(window, shown_element(d, "textbox", "Expression"))
        typed_line("(3+4)*2^2")
        shown_element(d, "text", "(3+4)*2^2")
        shown_element(d, "text", "28")
        d.check_alive()
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_convert_and_evaluate])
