"""The dialogs as a drafter meets them: Escape cancels the Plot, Hatch and Gradient, Block
Definition and Insert dialogs, also with the focus in one of their fields. While the Plot dialog is open
it keeps the window's input: the ribbon's Insert clicked meanwhile does nothing, and
the Plot dialog stays. In the Insert dialog a single click puts the keys in a number
field, where Ctrl+A selects the field's text, not the drawing; the attribute asked after
OK gets only what is typed for it, not what was typed at the command line before."""

from desktop_harness import (Desktop, click_element, elements, execute, frames_later, keys_taken, run, settled_element,
                             shown_element, typed_line, wait_until, xdotool)


def shown(d, title):
    return [e for e in elements(d, "dialog", title) if e["visible"]]


def inside(d, title, role, label):
    """The control of that role and label within the dialog's rectangle."""
    box = shown_element(d, "dialog", title)["rect"]

    def find():
        for e in elements(d, role, label):
            x, y, w, h = e["rect"]
            if e["visible"] and box[0] <= x and x + w <= box[0] + box[2] and box[1] <= y and y + h <= box[1] + box[3]:
                return e
        return None

    return wait_until(f"the {role} {label!r} in {title}", find)


def test_escape_cancels_the_dialog_with_the_focus(program):
    d = Desktop(program)
    try:
        window = d.focused_window(700, 380)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        execute(d, "line", {"points": [[0, 0], [100, 0]]})
        # The dialog as it opens, and with a click into one of its fields first.
        for command, title, field in (("PLOT", "Plot", None), ("HATCH", "Hatch and Gradient", None),
                                      ("BLOCK", "Block Definition", "Name"), ("INSERT", "Insert", None)):
            typed_line(command)
            shown_element(d, "dialog", title)
            if field:
                click_element(window, inside(d, title, "textbox", field))
                frames_later(d)
            xdotool("key", "Escape")
            wait_until(f"{title} closed by Escape", lambda: not shown(d, title))
            assert d.call("ui.inspect")["result"]["ui"].get("dialog") is None, d.call("ui.inspect")
    finally:
        d.cleanup()


def test_an_open_dialog_keeps_the_ribbon_waiting(program):
    d = Desktop(program)
    try:
        window = d.focused_window(700, 380)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        click_element(window, shown_element(d, "tab", "Insert"))
        # Home has an Insert button of its own: the one wanted shows once its tab does.
        wait_until("the Insert tab", lambda: [e for e in elements(d, "tab", "Insert") if e.get("selected")])
        insert = settled_element(d, "button", "Insert")
        typed_line("PLOT")
        shown_element(d, "dialog", "Plot")
        click_element(window, insert)
        frames_later(d, 4)
        xdotool("mousemove", "--window", window, 5, 5)  # a frame after the click
        frames_later(d, 4)  # time for a wrong dialog to show
        assert shown(d, "Plot"), "the Plot dialog went"
        assert not shown(d, "Insert"), "the ribbon's Insert opened its dialog over Plot"
        # Closed, the ribbon answers again.
        xdotool("key", "Escape")
        wait_until("Plot closed", lambda: not shown(d, "Plot"))
        click_element(window, insert)
        shown_element(d, "dialog", "Insert")
    finally:
        d.cleanup()


def ctrl_a(d):
    """Ctrl held across frames, so that a slow frame sees it with the A."""
    xdotool("keydown", "ctrl")
    frames_later(d)
    xdotool("key", "--delay", "100", "a")
    frames_later(d, 3)
    xdotool("keyup", "ctrl")
    frames_later(d)


def test_the_insert_dialogs_fields_take_the_keys(program):
    d = Desktop(program)
    try:
        window = d.focused_window(700, 380)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        execute(d, "line", {"points": [[0, 0], [120, 0]]})
        execute(d, "attdef", {"tag": "PART", "prompt": "Part name", "at": [0, 5], "height": 2.5})
        execute(d, "block", {"name": "BRACKET", "base": [0, 0], "keep": "delete", "handles": [
            e["handle"] for e in execute(d, "drawing.inspect", {"entities": True})["entities"]]})
        execute(d, "setvar", {"name": "ATTDIA", "value": 0})
        execute(d, "line", {"points": [[0, -20], [50, -20]]})  # what Ctrl+A would select
        typed_line("INSERT")
        shown_element(d, "dialog", "Insert")

        # Typed beside the fields, over the block list, digits reach the command line.
        click_element(window, inside(d, "Insert", "option", "BRACKET"))
        frames_later(d)
        xdotool("type", "--delay", "60", "15")
        keys_taken(d, "15")
        assert d.call("cmdline.state")["result"]["buffer"] == "15"

        # One click in Scale, and the keys are the field's: Ctrl+A takes its text.
        click_element(window, inside(d, "Insert", "field", "Scale"))
        wait_until("the Scale field focused", lambda: [e for e in elements(d, "field", "Scale") if e["focused"]])
        ctrl_a(d)
        xdotool("type", "--delay", "60", "2")
        keys_taken(d, "2")
        xdotool("key", "Return")
        frames_later(d, 3)
        assert d.call("drawing.inspect")["result"]["selection"] == [], "Ctrl+A selected the drawing behind the dialog"
        click_element(window, inside(d, "Insert", "button", "OK"))
        wait_until("the Insert dialog closed", lambda: not shown(d, "Insert"))
        wait_until("the attribute asked", lambda: "Part name" in (d.call("cmdline.state")["result"].get("prompt") or ""))
        assert d.call("cmdline.state")["result"]["buffer"] == ""
        typed_line("BRACKET 120x80")
        wait_until("the block inserted", lambda: d.call("drawing.inspect")["result"]["counts"].get("Block Reference"))
        [ref] = [e["geometry"] for e in execute(d, "drawing.inspect", {"entities": True})["entities"]
                 if e["type"] == "Block Reference"]
        assert [a["text"]["value"] for a in ref["attribs"]] == ["BRACKET 120x80"], ref["attribs"]
        assert ref["scale"]["x"] == 2, ref["scale"]
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_escape_cancels_the_dialog_with_the_focus, test_an_open_dialog_keeps_the_ribbon_waiting,
         test_the_insert_dialogs_fields_take_the_keys])
