"""Blocks and attributes from the dialogs as a user meets them: an attribute definition
made in the Attribute Definition dialog and a line become a block in the Block Definition
dialog (its objects picked on the canvas), the block is inserted from the Insert dialog
at a chosen scale and rotation with its value typed into the Edit Attributes dialog (ATTDIA 1), and the
definition's default is edited in the Block Attribute Manager; the saved file, read with
ezdxf, holds all of it."""
import os
import shutil
import tempfile

import ezdxf

from test_drafting_settings import type_into_drag
from desktop_harness import (Desktop, click_element, elements, execute, frames_later, input_taken, keys_taken, run,
                             settled_element, shown_element, typed_line, wait_until, xdotool)


def select_all():
    """Ctrl held across frames, so that a slow frame sees it with the A."""
    xdotool("keydown", "ctrl")
    input_taken()
    xdotool("key", "--delay", "100", "a")
    input_taken(3)
    xdotool("keyup", "ctrl")


def type_into(window, d, role, caption, text):
    """A click into the field, its text replaced by typed text."""
    click_element(window, shown_element(d, role, caption))
    wait_until(f"the {caption} field focused", lambda: [e for e in elements(d, role, caption) if e["focused"]])
    select_all()
    xdotool("type", "--delay", "60", text)
    keys_taken(d, text)


def closed(d, title):
    return not [e for e in elements(d, "dialog", title) if e["visible"]]


def ok_left_of_cancel(d, title):
    """The dialog's buttons end at its right edge with Cancel, OK beside it."""
    dialog = settled_element(d, "dialog", title)["rect"]
    ok, cancel = settled_element(d, "button", "OK")["rect"], settled_element(d, "button", "Cancel")["rect"]
    assert ok[0] + ok[2] <= cancel[0], (title, ok, cancel)
    assert dialog[0] + dialog[2] - (cancel[0] + cancel[2]) < 20, (title, dialog, cancel)


def test_define_insert_and_manage_a_block(program):
    root = tempfile.mkdtemp(prefix="quodra-blocks-")
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        typed_line("ATTDEF")
        ok_left_of_cancel(d, "Attribute Definition")
        type_into(window, d, "textbox", "Tag", "ROOM")
        type_into(window, d, "textbox", "Prompt", "Room name")
        type_into(window, d, "textbox", "Default", "none")
        click_element(window, shown_element(d, "checkbox", "Specify on-screen"))  # at 0,0
        frames_later(d)
        click_element(window, shown_element(d, "button", "OK"))
        wait_until("the dialog closed", lambda: closed(d, "Attribute Definition"))
        execute(d, "line", {"points": [[0, 0], [10, 0]]})

        typed_line("BLOCK")
        ok_left_of_cancel(d, "Block Definition")
        type_into(window, d, "textbox", "Name", "ROOMTAG")
        click_element(window, shown_element(d, "button", "Select Objects"))
        wait_until("the dialog hidden", lambda: closed(d, "Block Definition"))
        typed_line("ALL")
        frames_later(d)
        xdotool("key", "Return")
        shown_element(d, "dialog", "Block Definition")
        shown_element(d, "text", "2 objects selected")
        click_element(window, shown_element(d, "button", "OK"))
        wait_until("the block made", lambda: "ROOMTAG" in str(execute(d, "blocks.list")))
        wait_until("the dialog closed", lambda: closed(d, "Block Definition"))

        execute(d, "setvar", {"name": "ATTDIA", "value": 1})
        typed_line("INSERT")
        shown_element(d, "dialog", "Insert")
        click_element(window, shown_element(d, "option", "ROOMTAG"))
        for caption, text in (("X", "20"), ("Scale", "2"), ("Rotation", "30")):
            type_into_drag(window, d, caption, text)
            xdotool("key", "Return")
            frames_later(d)
        click_element(window, shown_element(d, "button", "OK"))
        ok_left_of_cancel(d, "Edit Attributes")
        type_into(window, d, "textbox", "Room name", "Kitchen")
        click_element(window, shown_element(d, "button", "OK"))
        wait_until("the prompt closed", lambda: closed(d, "Edit Attributes"))

        typed_line("BATTMAN")
        shown_element(d, "dialog", "Block Attribute Manager")
        type_into(window, d, "textbox", "Default", "unnamed")
        xdotool("key", "Return")
        frames_later(d, 3)

        out = os.path.join(root, "blocks.dxf")
        execute(d, "saveas", {"path": out})
        doc = ezdxf.readfile(out)
        attdefs = [e for e in doc.blocks.get("ROOMTAG") if e.dxftype() == "ATTDEF"]
        defined = [(a.dxf.tag, a.dxf.prompt, a.dxf.text) for a in attdefs]
        assert defined == [("ROOM", "Room name", "unnamed")], defined
        refs = [e for e in doc.modelspace() if e.dxftype() == "INSERT" and e.dxf.name == "ROOMTAG"]
        placed = [r for r in refs if abs(r.dxf.insert.x - 20) < 1e-9]
        assert len(placed) == 1, [(r.dxf.insert, r.dxf.xscale) for r in refs]
        assert (placed[0].dxf.xscale, placed[0].dxf.yscale) == (2, 2), placed[0].dxf.xscale
        assert abs(placed[0].dxf.rotation - 30) < 1e-9, placed[0].dxf.rotation
        values = [(a.dxf.tag, a.dxf.text) for a in placed[0].attribs]
        assert values == [("ROOM", "Kitchen")], values
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_double_click_in_edit_block_definition_opens_the_block(program):
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        for name, y in (("Door", 0), ("Window", 20)):
            line = execute(d, "line", {"points": [[0, y], [10, y]]})["handles"]
            execute(d, "block", {"name": name, "base": [0, y], "handles": line, "keep": "retain"})
        typed_line("BEDIT")
        door = shown_element(d, "option", "Door")
        x, y, w, h = door["rect"]
        xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
        xdotool("click", "--repeat", "2", "--delay", "80", "1")
        wait_until("the dialog closed", lambda: closed(d, "Edit Block Definition"))
        wait_until("the Block Editor open",
                   lambda: [e for e in elements(d, "button", "Close Block Editor") if e["visible"]])
        # Every answer of the control channel carries the session state.
        state = d.call("engine.execute", {"command": "getvar", "params": {"name": "CLAYER"}})["state"]
        assert state["documents"][0]["blockEditor"] == "Door", state["documents"]
        d.check_alive()
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_define_insert_and_manage_a_block, test_double_click_in_edit_block_definition_opens_the_block])
