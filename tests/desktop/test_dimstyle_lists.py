"""The Dimension Style Manager's list as a user narrows and tidies it: the List box under
the styles switches to "Styles in use", which leaves out a style no dimension uses, and
Delete in the menu of the "<style overrides>" row drops the current style's overrides."""

from desktop_harness import (Desktop, click_element, elements, execute, run, shown_element, typed_line, wait_until,
                             frames_later)


def click(d, window, role, label, button=1):
    click_element(window, shown_element(d, role, label), button)


def rows(d):
    return [e["label"] for e in elements(d, "row") if e["visible"]]


def test_filter_and_overrides_menu(program):
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        execute(d, "-dimstyle", {"option": "save", "name": "Used"})
        execute(d, "dimlinear", {"p1": [0, 0], "p2": [10, 0], "at": [5, -3]})
        execute(d, "-dimstyle", {"option": "save", "name": "Unused"})
        execute(d, "dimstyle.current", {"name": "ISO-25"})
        execute(d, "dimstyle.overrides", {"arrowSize": 7})

        typed_line("DIMSTYLE")
        wait_until("every style listed", lambda: {"ISO-25", "Used", "Unused", "<style overrides>"} <= set(rows(d)))
        click(d, window, "combo", "List")
        click(d, window, "option", "Styles in use")
        # The current style stays listed, used or not.
        wait_until("only the styles in use", lambda: "Unused" not in rows(d) and {"ISO-25", "Used"} <= set(rows(d)))

        click(d, window, "row", "<style overrides>", button=3)
        click(d, window, "menuitem", "Delete")
        wait_until("the overrides dropped", lambda: execute(d, "dimstyle.overrides", {})["overrides"] == {})
        wait_until("the overrides row gone", lambda: "<style overrides>" not in rows(d))
        assert abs(execute(d, "getvar", {"name": "DIMASZ"})["value"] - 7) > 1e-9
        frames_later(d)
        d.check_alive()
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_filter_and_overrides_menu])
