"""The Dimension Style Manager as a user drives it: DIMSTYLE opens it; New... with a typed
name and a larger arrow size on the Symbols and Arrows page makes a style, Set Current
makes it current, and a linear dimension drawn then is saved with it. Cancel in the edit
pages leaves the styles as they were, and an arrow size the style cannot take is refused
with the command's message under the field."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import (Desktop, click_element, elements, execute, run, shown_element, wait_until, xdotool,
                             input_taken)


def typed(line, enter=True):
    xdotool("type", "--delay", "40", "--", line)
    # The program takes the keys a frame at a time: what is still on its way when the
    # next control is clicked would reach that one.
    input_taken(3 * len(line) + 2)
    if enter:
        xdotool("key", "Return")


def click(d, window, role, label):
    click_element(window, shown_element(d, role, label))


def style_names(d):
    return [s["name"] if isinstance(s, dict) else s for s in execute(d, "dimstyle.list")["styles"]]


def focus_field(d, window, label):
    """Clicks the field and waits for it to take the keys, which would reach the command
    line before it does."""
    def clicked_and_focused():
        click(d, window, "text", label)
        return [e for e in wait_until(f"{label} drawn", lambda: elements(d, "text", label)) if e["focused"]]
    wait_until(f"{label} focused", clicked_and_focused, step=0.5)
    xdotool("key", "ctrl+a")  # the typed value replaces the shown one


def set_arrow_size(d, window, text):
    click(d, window, "tab", "Symbols and Arrows")
    focus_field(d, window, "Arrow size")
    typed(text)


def open_manager(d, window):
    wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
    typed("DIMSTYLE")
    shown_element(d, "button", "New...")


def test_new_style_made_current_and_dimensioned(program):
    root = tempfile.mkdtemp(prefix="quodra-dimstyles-")
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        open_manager(d, window)
        assert shown_element(d, "image", "Preview")["rect"][2] > 100  # the selected style's picture
        # A new drawing is metric: its current style is ISO-25, which a new style starts from.
        start = execute(d, "dimstyle.list", {"name": "ISO-25"})["style"]["arrowSize"]
        click(d, window, "button", "New...")
        # The name field opens with the keyboard and its proposal selected: the typed
        # name replaces it.
        wait_until("the name field focused", lambda: [e for e in elements(d, "field", "New style name") if e["focused"]])
        typed("Big Arrows", enter=False)
        click(d, window, "button", "Continue")
        set_arrow_size(d, window, "5")
        click(d, window, "button", "OK")
        wait_until("the new style selected in the list",
                   lambda: [e for e in elements(d, "row", "Big Arrows") if e.get("selected")])
        click(d, window, "button", "Set Current")
        wait_until("DIMSTYLE set", lambda: execute(d, "getvar", {"name": "DIMSTYLE"})["value"] == "Big Arrows")

        execute(d, "dimlinear", {"p1": [0, 0], "p2": [10, 0], "at": [5, -3]})
        out = os.path.join(root, "dimstyles.dxf")
        execute(d, "saveas", {"path": out})
        doc = ezdxf.readfile(out)
        style = doc.dimstyles.get("Big Arrows")
        assert abs(style.dxf.dimasz - 5) < 1e-9, style.dxf.dimasz
        assert abs(doc.dimstyles.get("ISO-25").dxf.dimasz - start) < 1e-9
        dims = doc.modelspace().query("DIMENSION")
        assert len(dims) == 1 and dims[0].dxf.dimstyle == "Big Arrows", [e.dxf.dimstyle for e in dims]
        assert doc.header["$DIMSTYLE"] == "Big Arrows"
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_cancel_and_refused_value(program):
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        open_manager(d, window)
        before = execute(d, "dimstyle.list", {"name": "ISO-25"})
        arrows = execute(d, "getvar", {"name": "DIMASZ"})["value"]
        names = style_names(d)
        click(d, window, "button", "New...")
        click(d, window, "button", "Continue")
        set_arrow_size(d, window, "2")
        click(d, window, "button", "Cancel")
        shown_element(d, "button", "New...")
        assert execute(d, "dimstyle.list", {"name": "ISO-25"}) == before
        assert style_names(d) == names, style_names(d)

        click(d, window, "button", "Modify...")
        set_arrow_size(d, window, "-1")
        click(d, window, "button", "OK")
        message = "Ignored invalid value for: arrowSize"
        label = shown_element(d, "label", message)
        ok = shown_element(d, "button", "OK")
        # Said once, just above OK/Cancel, and nowhere beside the field.
        assert label["rect"][1] < ok["rect"][1], (label, ok)
        assert len(elements(d, "label", message)) == 1 and not elements(d, "refusal"), elements(d, "refusal")
        assert execute(d, "getvar", {"name": "DIMASZ"})["value"] == arrows
        assert execute(d, "dimstyle.list", {"name": "ISO-25"}) == before
        d.check_alive()
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_new_style_made_current_and_dimensioned, test_cancel_and_refused_value])
