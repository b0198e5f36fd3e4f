"""The Text Style window as a user drives it: STYLE typed at the command line opens it; a
new style is made with its name field and "New", its height typed into its field, a
width factor of 0 is refused beside the field, and one the style call skips is named there, and Set Current makes it the current
style. A text drawn afterwards uses the style, and the saved file keeps the style with
its height. TABLESTYLE opens the Table Style window."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import (Desktop, click_element, elements, execute, keys_taken, run, shown_element, typed_line,
                             wait_until, xdotool)


def typed(line):
    typed_line(line)


def text_style(d, name):
    styles = execute(d, "style.list")["styles"]
    return next((s for s in styles if s["name"] == name), None)


def test_new_text_style_made_current_and_used(program):
    root = tempfile.mkdtemp(prefix="quodra-styles-")
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        typed("STYLE")
        shown_element(d, "dialog", "Text Style")

        field = shown_element(d, "textbox", "New style name")
        click_element(window, field)
        xdotool("type", "--delay", "60", "Notes")
        keys_taken(d, "Notes")  # New is enabled from the first letter on: let the rest arrive

        def beside_the_field():  # not the toolbar's New
            return [e for e in elements(d, "button", "New")
                    if e["enabled"] and abs(e["rect"][1] - field["rect"][1]) < 10 and e["rect"][0] > field["rect"][0]]
        new = wait_until("New enabled", beside_the_field)
        click_element(window, new[0])
        wait_until("the style Notes", lambda: text_style(d, "Notes"))
        assert execute(d, "getvar", {"name": "TEXTSTYLE"})["value"] == "Standard"  # made, not yet current

        shown_element(d, "row", "Notes")
        click_element(window, shown_element(d, "field", "Height (0 = ask)"))
        typed("3.5")
        wait_until("height 3.5", lambda: text_style(d, "Notes")["height"] == 3.5)

        click_element(window, shown_element(d, "field", "Width factor"))
        typed("0")
        shown_element(d, "notice", "Width factor: must be greater than 0")
        click_element(window, shown_element(d, "field", "Width factor"))
        typed("150")  # beyond what the style call takes
        shown_element(d, "notice", "Ignored invalid value for: widthFactor")
        assert text_style(d, "Notes")["widthFactor"] == 1

        click_element(window, shown_element(d, "button", "Set Current"))
        wait_until("TEXTSTYLE Notes", lambda: execute(d, "getvar", {"name": "TEXTSTYLE"})["value"] == "Notes")

        execute(d, "text", {"at": [10, 10], "text": "Styled"})
        out = os.path.join(root, "styles.dxf")
        execute(d, "saveas", {"path": out})
        doc = ezdxf.readfile(out)
        texts = [t for t in doc.modelspace().query("TEXT") if t.dxf.text == "Styled"]
        assert len(texts) == 1 and texts[0].dxf.style == "Notes", [t.dxf.style for t in texts]
        assert doc.styles.get("Notes").dxf.height == 3.5
        assert doc.header["$TEXTSTYLE"] == "Notes"

        xdotool("mousemove", "--window", window, 733, 700)  # back over the drawing
        typed("TABLESTYLE")
        shown_element(d, "dialog", "Table Style")
        shown_element(d, "field", "Text height")
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_new_text_style_made_current_and_used])
