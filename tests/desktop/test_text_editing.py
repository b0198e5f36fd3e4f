"""Text edited on the canvas as a user does it: a double click on a text opens the
editor there, typed keys change it, Ctrl+Enter ends the edit and the saved drawing holds
the new text; the caret of a text slanted by 30° leans with its glyphs; a right click
over the canvas shows its shortcut menu, and during a command a long right press shows
the command's menu with Enter and Cancel."""
import os
import shutil
import subprocess
import tempfile
import time

from desktop_harness import Desktop, frames_later, run, window_geometry
from test_canvas import shot, xdotool

# One text, so that the fitted view has it across the middle of the window, and a short
# line below it that keeps the view from fitting the text alone.
DXF = ("0\nSECTION\n2\nENTITIES\n"
       "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n10\n1\nNOTE\n"
       "0\nLINE\n8\n0\n10\n0\n20\n-30\n11\n40\n21\n-30\n"
       "0\nENDSEC\n0\nEOF\n")


def open_text(program, dxf=DXF):
    """The program on a drawing of two objects (`dxf`), once it has read them."""
    root = tempfile.mkdtemp(prefix="quodra-textedit-")
    path = os.path.join(root, "note.dxf")
    open(path, "w").write(dxf)
    d = Desktop(program, [path])
    window = d.window()
    deadline = time.monotonic() + 20
    while True:
        reply = d.call("drawing.inspect")
        if (reply["ok"] and reply["result"]["entityCount"] == 2) or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    assert reply["ok"] and reply["result"]["entityCount"] == 2, reply
    return d, window, root


def screen_of(d, x, y):
    """Where a drawing point lies on the screen, from the canvas's own mapping."""
    ui = d.call("ui.inspect")["result"]
    rect, view = ui["canvasRect"], ui["view"]
    scale = rect[3] / view["height"]
    return rect[0] + rect[2] / 2 + (x - view["center"][0]) * scale, rect[1] + rect[3] / 2 - (y - view["center"][1]) * scale


def wait_for(what, probe, timeout=10):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.2)


def running(d):
    return d.call("ui.inspect")["result"]["session"]["running"]


def menu_items(d):
    return [e["label"] for e in d.call("ui.elements", {"role": "menuitem"})["result"]]


def press(button, held=0.06):
    """A press and release a frame or more apart: the toolkit reads the buttons once a
    frame, so a click within one frame could pass unseen."""
    xdotool("mousedown", button)
    time.sleep(held)
    xdotool("mouseup", button)


def saved_text_values(path):
    script = ("import ezdxf, sys\n"
              "doc = ezdxf.readfile(sys.argv[1])\n"
              "print('\\n'.join(t.dxf.text for t in doc.modelspace().query('TEXT')))\n")
    out = subprocess.run(["/usr/bin/python3", "-c", script, path], capture_output=True, text=True, check=True)
    return out.stdout.splitlines()


def edit_by_double_click(d, window):
    """A double click inside the text's box opens the editor there."""
    wx, wy, _, _ = window_geometry(window)
    x, y = screen_of(d, 10, 5)
    xdotool("mousemove", int(wx + x), int(wy + y))
    frames_later(d)
    press(1)
    time.sleep(0.08)  # the gap between a double click's presses is real time
    press(1)
    assert wait_for("the editor", lambda: running(d)), "a double click on the text started no edit"


def test_double_click_type_and_save(program):
    d, window, root = open_text(program)
    try:
        edit_by_double_click(d, window)
        before = shot(d, window, "editing.png")
        xdotool("key", "End")
        xdotool("type", "--delay", 60, "D!")
        xdotool("key", "BackSpace")
        after = shot(d, window, "typed.png")
        assert subprocess.run(["compare", "-metric", "AE", before, after, "null:"], capture_output=True,
                              text=True).stderr.split()[0] != "0", "the typed text is not drawn"
        xdotool("key", "ctrl+Return")
        assert wait_for("the end of the edit", lambda: not running(d)), "Ctrl+Enter did not end the edit"
        out = os.path.join(root, "saved.dxf")
        reply = d.call("engine.execute", {"command": "saveas", "params": {"path": out}})
        assert reply["ok"], reply
        assert saved_text_values(out) == ["NOTED"], saved_text_values(out)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def blinked_pixels(d, window, box, tries=16):
    """The pixels of the window inside the box (left, top, right, bottom) that change
    between two pictures a quarter second apart while nothing else moves: the blinking
    caret. Their (x, y) list."""
    last = None
    for i in range(tries):
        path = os.path.join(d.root, f"blink{i}.png")
        subprocess.run(["import", "-window", window, path], check=True, capture_output=True)
        if last:
            out = subprocess.run(["convert", last, path, "-compose", "difference", "-composite", "-colorspace", "Gray",
                                  "-threshold", "20%", "txt:-"], capture_output=True, text=True, check=True).stdout
            points = [tuple(map(int, line.split(":")[0].split(","))) for line in out.splitlines()[1:]
                      if "#FFFFFF" in line]
            points = [p for p in points if box[0] <= p[0] <= box[2] and box[1] <= p[1] <= box[3]]
            if len(points) > 10:
                return points
        last = path
        time.sleep(0.25)
    return []


def test_an_oblique_text_edits_with_a_leaning_caret(program):
    slanted = DXF.replace("40\n10\n1\nNOTE", "40\n10\n51\n30\n1\nNOTE")
    assert slanted != DXF
    d, window, root = open_text(program, slanted)
    try:
        edit_by_double_click(d, window)
        xdotool("key", "End")  # the caret after the last letter, clear of the glyphs' strokes
        frames_later(d)
        # Over the text only: the command line's own caret blinks too.
        (left, top), (right, bottom) = screen_of(d, -20, 25), screen_of(d, 80, -15)
        caret = blinked_pixels(d, window, (left, top, right, bottom))
        assert caret, "no blinking caret"
        top, bottom = min(p[1] for p in caret), max(p[1] for p in caret)
        height = bottom - top
        assert height > 20, caret
        upper = [p[0] for p in caret if p[1] < top + height / 4]
        lower = [p[0] for p in caret if p[1] > bottom - height / 4]
        lean = (sum(upper) / len(upper) - sum(lower) / len(lower)) / (height * 3 / 4)
        # tan 30° = 0.577: the top stands further right than the foot, as the glyphs do.
        assert 0.45 < lean < 0.7, (lean, height)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_right_click_menus(program):
    d, window, root = open_text(program)
    try:
        wx, wy, ww, wh = window_geometry(window)
        # Idle, on empty canvas (below whatever bars the top of the window holds): the
        # menu with nothing selected.
        cx, cy, cw, ch = d.call("ui.inspect")["result"]["canvasRect"]
        xdotool("mousemove", int(wx + cx + cw / 5), int(wy + cy + ch / 5))
        frames_later(d)
        press(3)
        items = wait_for("the menu", lambda: menu_items(d))
        assert "Undo" in items and "Pan" in items, items
        xdotool("key", "Escape")
        assert wait_for("closed", lambda: not menu_items(d)), "Escape did not close the menu"

        # During LINE a quick right click is Enter; a long press opens the command's menu.
        assert d.call("cmdline.input", {"text": "line"})["ok"]
        assert wait_for("LINE", lambda: running(d))
        press(3, held=0.6)
        items = wait_for("the command menu", lambda: menu_items(d))
        assert "Enter" in items and "Cancel" in items and "Pan" in items, items
        path = shot(d, window, "menu.png")
        assert os.path.getsize(path) > 0
        xdotool("key", "c")  # the access key of Cancel
        assert wait_for("cancelled", lambda: not running(d)), "the menu's Cancel did not end LINE"
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_double_click_type_and_save, test_an_oblique_text_edits_with_a_leaning_caret, test_right_click_menus])
