"""The bars over the canvas and a prompt's button row as a user meets them: BEDIT shows
the Block Editor bar, whose Save Block waits for a change and then saves it into the
block, and whose Close Block Editor leaves the editor (an independent reader sees the
saved block); REFEDIT's bar discards the edit; closing a changed drawing asks with Save, Cancel and Don't Save in a row;
what an assistant turn drew is highlighted on the canvas until the turn is undone."""
import os
import shutil
import subprocess
import tempfile

import ezdxf

from desktop_harness import (Desktop, click_element, elements, execute, outside_title_row, run, wait_until, xdotool,
                             frames_later)


def type_line(text):
    xdotool("type", "--delay", "20", text)
    xdotool("key", "Return")


def bar_button(d, label):
    found = [e for e in elements(d, "button", label) if e["visible"]]
    return found[0] if len(found) == 1 else None


def settled(d, label, enabled=None):
    """The button once it stands in the same place two frames running (a bar is laid
    out a frame after it appears), optionally in that enabled state."""
    last = None

    def check():
        nonlocal last
        now = bar_button(d, label)
        same = now is not None and last is not None and now["rect"] == last["rect"]
        last = now
        return now if same and (enabled is None or now["enabled"] == enabled) else None

    return wait_until(f"the {label} button", check, step=0.3)


def test_block_editor_bar_saves_and_closes(program):
    root = tempfile.mkdtemp(prefix="quodra-bars-")
    path = os.path.join(root, "blocks.dxf")
    doc = ezdxf.new()
    doc.blocks.new("B1").add_line((0, 0), (10, 10))
    doc.modelspace().add_blockref("B1", (0, 0))
    doc.saveas(path)
    d = Desktop(program, [path])
    try:
        window = d.focused_window(800, 500)
        wait_until("the drawing", lambda: d.call("drawing.inspect")["ok"])
        execute(d, "bedit", {"name": "B1"})
        settled(d, "Close Block Editor")
        # Nothing to save right after opening.
        settled(d, "Save Block", enabled=False)
        type_line("LINE 0,0 -5,5")
        xdotool("key", "Return")
        save = settled(d, "Save Block", enabled=True)
        click_element(window, save)
        settled(d, "Save Block", enabled=False)
        click_element(window, settled(d, "Close Block Editor"))
        wait_until("the bar gone", lambda: bar_button(d, "Close Block Editor") is None)

        out = os.path.join(root, "saved.dxf")
        execute(d, "saveas", {"path": out})
        block = ezdxf.readfile(out).blocks.get("B1")
        assert len(block.query("LINE")) == 2, [e.dxftype() for e in block]
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_reference_edit_bar_discards_the_edit(program):
    root = tempfile.mkdtemp(prefix="quodra-bars-")
    path = os.path.join(root, "door.dxf")
    doc = ezdxf.new()
    doc.blocks.new("DOOR").add_line((0, 0), (10, 0))
    reference = doc.modelspace().add_blockref("DOOR", (20, 20)).dxf.handle
    doc.saveas(path)
    d = Desktop(program, [path])
    try:
        window = d.focused_window(800, 500)
        wait_until("the drawing", lambda: d.call("drawing.inspect")["ok"])
        execute(d, "refedit", {"handle": reference})
        settled(d, "Save Changes")
        count = d.call("drawing.inspect")["result"]["entityCount"]
        type_line("LINE 0,0 5,5")
        xdotool("key", "Return")
        wait_until("the line drawn", lambda: d.call("drawing.inspect")["result"]["entityCount"] == count + 1)
        click_element(window, settled(d, "Discard Changes"))
        wait_until("the bar gone", lambda: bar_button(d, "Save Changes") is None)
        out = os.path.join(root, "saved.dxf")
        execute(d, "saveas", {"path": out})
        saved = ezdxf.readfile(out)
        assert len(saved.blocks.get("DOOR").query("LINE")) == 1, "the discarded line stays out of the block"
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_close_prompt_answers_from_its_button_row(program):
    d = Desktop(program)
    try:
        window = d.focused_window(800, 400)
        wait_until("a new drawing", lambda: d.call("drawing.inspect")["ok"])
        type_line("LINE 0,0 25,10")
        xdotool("key", "Return")
        wait_until("the typed line", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 1)
        documents = len(d.call("ping")["state"]["documents"])

        def prompt_row():
            row = {label: outside_title_row(d, [e for e in elements(d, "button", label) if e["visible"]])
                   for label in ("Save", "Cancel", "Don't Save")}
            return row if all(len(v) == 1 for v in row.values()) else None

        xdotool("key", "ctrl+w")
        row = wait_until("the close prompt", prompt_row)
        # The row runs from the right edge: the main answer rightmost.
        lefts = [row[label][0]["rect"][0] for label in ("Save", "Cancel", "Don't Save")]
        assert lefts == sorted(lefts, reverse=True), lefts
        click_element(window, settled(d, "Cancel"))
        wait_until("the prompt answered", lambda: prompt_row() is None)
        assert len(d.call("ping")["state"]["documents"]) == documents, "Cancel keeps the drawing open"

        xdotool("key", "ctrl+w")
        wait_until("the close prompt again", prompt_row)
        click_element(window, settled(d, "Don't Save"))
        wait_until("the drawing closed", lambda: len(d.call("ping")["state"]["documents"]) == documents - 1)
    finally:
        d.cleanup()


def highlight_pixels(d, window, name):
    """How many pixels of the canvas window show the assistant's highlight colour."""
    # A few frames for the canvas to settle.
    wait_until("the canvas built", lambda: not d.call("ui.inspect")["result"]["perf"]["building"])
    frames_later(d, 3)
    path = os.path.join(d.root, name)
    subprocess.run(["import", "-window", window, path], check=True, capture_output=True)
    count = subprocess.run(["convert", path, "-fuzz", "6%", "-transparent", "#d96bf2", "-alpha", "extract",
                            "-negate", "-format", "%[fx:mean*w*h]", "info:"],
                           check=True, capture_output=True, text=True).stdout
    return float(count)


def test_assistant_turn_changes_are_highlighted(program):
    d = Desktop(program)
    try:
        window = d.focused_window(800, 400)
        wait_until("a new drawing", lambda: d.call("drawing.inspect")["ok"])
        execute(d, "line", {"points": [[0, 0], [100, 0]]})
        execute(d, "zoom", {"mode": "extents"})
        assert highlight_pixels(d, window, "before.png") < 20
        execute(d, "assistant.begin")
        execute(d, "line", {"points": [[0, 10], [100, 60]]})
        execute(d, "assistant.end", {"label": "a line"})
        assert highlight_pixels(d, window, "turn.png") > 200, "the turn's line is not highlighted"
        execute(d, "assistant.undo")
        assert highlight_pixels(d, window, "undone.png") < 20
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_block_editor_bar_saves_and_closes, test_reference_edit_bar_discards_the_edit,
         test_close_prompt_answers_from_its_button_row,
         test_assistant_turn_changes_are_highlighted])
