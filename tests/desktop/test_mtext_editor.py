"""The MText editor on the canvas as a user drives it: a double click opens a multiline
text with its formatting strip, the strip's Bold button and a new paragraph change it,
Ctrl+Enter ends the edit and the saved drawing holds the codes; Escape after a change
asks whether to save it, and the question's answers do what they say; a zoom typed at
the command line over a new text leaves the editor open, and Ctrl+Enter makes the text."""
import json
import os
import shutil
import subprocess
import time

from desktop_harness import (click_element, elements, frames_later, keys_taken, run, settled_element, shown_element,
                             wait_until, window_geometry)
from test_canvas import xdotool
from test_text_editing import open_text, press, running, screen_of

# One multiline text across the middle of the fitted view, and a line below it that
# keeps the view from fitting the text alone.
DXF = ("0\nSECTION\n2\nENTITIES\n"
       "0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n5\n41\n60\n71\n1\n1\nPlain\n"
       "0\nLINE\n8\n0\n10\n0\n20\n-30\n11\n60\n21\n-30\n"
       "0\nENDSEC\n0\nEOF\n")


def edit_text(d, window):
    """Double-clicks the text and waits for the editor's strip."""
    # The first frames may still be fitting the view: a double click that found no text
    # is made again where the text now is.
    for _ in range(3):
        wx, wy, _, _ = window_geometry(window)
        x, y = screen_of(d, 6, -2.5)
        xdotool("mousemove", int(wx + x), int(wy + y))
        frames_later(d)
        press(1)
        time.sleep(0.08)  # the gap between a double click's presses is real time
        press(1)
        try:
            wait_until("the edit", lambda: running(d), timeout=4)
            break
        except AssertionError:
            xdotool("key", "Escape")
    return shown_element(d, "button", "Bold")


def saved_mtext(d, root):
    """The saved text's contents and, as ezdxf reads them, its plain text."""
    out = os.path.join(root, "saved.dxf")
    reply = d.call("engine.execute", {"command": "saveas", "params": {"path": out}})
    assert reply["ok"], reply
    script = ("import ezdxf, json, sys\n"
              "doc = ezdxf.readfile(sys.argv[1])\n"
              "m = doc.modelspace().query('MTEXT')[0]\n"
              "print(json.dumps([m.text, m.plain_text()]))\n")
    r = subprocess.run(["/usr/bin/python3", "-c", script, out], capture_output=True, text=True, check=True)
    return json.loads(r.stdout)


def test_bold_and_a_new_paragraph(program):
    d, window, root = open_text(program, DXF)
    try:
        bold = edit_text(d, window)
        assert shown_element(d, "button", "OK") and elements(d, "slider", "Ruler"), "the strip lacks OK or its ruler"
        xdotool("key", "ctrl+a")
        frames_later(d)
        click_element(window, bold)
        wait_until("Bold shown on", lambda: [e for e in elements(d, "button", "Bold") if e.get("selected")])
        xdotool("key", "ctrl+End")
        xdotool("key", "Return")
        xdotool("type", "--delay", 60, "Two")
        xdotool("key", "ctrl+Return")
        wait_until("the end of the edit", lambda: not running(d))
        contents, plain = saved_mtext(d, root)
        assert contents.startswith("{\\f") and "|b1" in contents, contents
        assert "\\P" in contents and plain == "Plain\nTwo", (contents, plain)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_escape_asks_before_dropping_a_change(program):
    d, window, root = open_text(program, DXF)
    try:
        edit_text(d, window)
        xdotool("key", "ctrl+End")
        xdotool("type", "--delay", 60, "X")
        xdotool("key", "Escape")
        dont = settled_element(d, "button", "Don't Save")["rect"]
        assert running(d), "Escape after a change ended the edit without asking"
        # The row runs from the right edge, Save rightmost, 10 points under the question.
        lefts = [[e["rect"][0] for e in elements(d, "button", label) if e["visible"] and abs(e["rect"][1] - dont[1]) < 2]
                 for label in ("Save", "Cancel", "Don't Save")]
        assert all(len(x) == 1 for x in lefts) and lefts == sorted(lefts, reverse=True), lefts
        question = [e["rect"] for e in elements(d, "text", "Save the changes to this text?") if e["visible"]]
        assert len(question) == 1 and dont[1] - (question[0][1] + question[0][3]) >= 10, (question, dont)
        # An Escape with Shift or Alt held is no answer: the question stays.
        for combo in ("shift+Escape", "alt+Escape"):
            xdotool("key", combo)
            frames_later(d, 8)
            assert [e for e in elements(d, "button", "Don't Save") if e["visible"]], f"{combo} answered the question"
            assert running(d)
        # Escape in the question is its Cancel: the edit goes on with the typed text.
        xdotool("key", "Escape")
        wait_until("the question gone", lambda: not [e for e in elements(d, "button", "Don't Save") if e["visible"]])
        assert running(d)
        xdotool("key", "Escape")
        click_element(window, shown_element(d, "button", "Don't Save"))
        wait_until("the edit dropped", lambda: not running(d))
        assert saved_mtext(d, root)[0] == "Plain"
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_ctrl_enter_during_a_zoom_makes_the_new_text(program):
    """A new text typed in place, a zoom typed at the command line over it: Ctrl+Enter in
    the editor ends the zoom and makes the text rather than going to the zoom."""
    d, window, root = open_text(program, DXF)
    try:
        state = lambda: d.call("cmdline.state")["result"]
        assert d.call("cmdline.input", {"text": "mtext"})["ok"]
        wait_until("MTEXT running", lambda: state().get("running") == "mtext")
        for x, y in ((5, -10), (55, -25)):
            assert d.call("ui.pointer", {"x": x, "y": y})["ok"]
        shown_element(d, "button", "Bold")
        xdotool("type", "--delay", 60, "Hello")
        keys_taken(d, "Hello")
        assert d.call("cmdline.input", {"text": "'zoom"})["ok"]
        wait_until("ZOOM over MTEXT", lambda: state().get("running") == "zoom")
        shown_element(d, "button", "Bold")  # the editor stays open during the zoom
        xdotool("key", "ctrl+Return")
        wait_until("the end of MTEXT", lambda: state().get("running") is None)
        assert d.call("drawing.inspect")["result"]["entityCount"] == 3
        out = os.path.join(root, "saved.dxf")
        assert d.call("engine.execute", {"command": "saveas", "params": {"path": out}})["ok"]
        script = ("import ezdxf, sys\n"
                  "print('\\n'.join(m.plain_text() for m in ezdxf.readfile(sys.argv[1]).modelspace().query('MTEXT')))\n")
        texts = subprocess.run(["/usr/bin/python3", "-c", script, out], capture_output=True, text=True,
                               check=True).stdout.splitlines()
        assert sorted(texts) == ["Hello", "Plain"], texts
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_strip_colour_and_font_popups(program):
    """The strip's pop-ups open over the edit that holds the keyboard: a swatch colours the
    selected characters, and the Font combo lists its fonts."""
    d, window, root = open_text(program, DXF)
    try:
        edit_text(d, window)
        xdotool("key", "ctrl+Home")
        for _ in range(3):
            xdotool("key", "shift+Right")
        frames_later(d)
        click_element(window, shown_element(d, "button", "Text color"))
        swatch = lambda: [e for e in elements(d, "button") if e["visible"] and e["label"].split("##")[0] == "Red"]
        click_element(window, wait_until("the colour pop-up", swatch)[0])
        wait_until("the pop-up closed", lambda: not swatch())
        click_element(window, shown_element(d, "combobox", "Font"))
        wait_until("the font list", lambda: [e for e in elements(d, "menuitem") if e["visible"]])
        xdotool("key", "Escape")
        wait_until("the font list closed", lambda: not [e for e in elements(d, "menuitem") if e["visible"]])
        xdotool("key", "ctrl+Return")
        wait_until("the end of the edit", lambda: not running(d))
        contents, plain = saved_mtext(d, root)
        assert "\\C1;Pla" in contents and plain == "Plain", (contents, plain)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_bold_and_a_new_paragraph, test_escape_asks_before_dropping_a_change,
         test_ctrl_enter_during_a_zoom_makes_the_new_text, test_strip_colour_and_font_popups])
