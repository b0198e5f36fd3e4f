"""Typing into the desktop program's command line with the keyboard, as a user does
with the drawing window in front: a typed LINE with its two points, then Enter twice,
leaves one Line in the drawing; Escape drops what was typed; Up recalls the command,
and a blank after a point acts as Enter. Blanks inside a LISP expression and in a file
name after SAVEAS stay in the line: the expression's value is shown, and the drawing is
saved under the typed name, also when SAVEAS asks for it on the command line. A prompt
longer than the bar keeps its beginning in view, its first options clickable, beside
the answer being typed."""
import os
import shutil
import subprocess
import tempfile
import time

import ezdxf

from desktop_harness import Desktop, elements, frames_later, keys_taken, run, wait_until, xdotool



def wait_for(d, test, what, timeout=10):
    deadline = time.monotonic() + timeout
    while True:
        inspect = d.call("drawing.inspect")
        if inspect["ok"] and test(inspect["result"]):
            return inspect["result"]
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: {inspect}")
        time.sleep(0.2)


def test_typed_line(program):
    d = Desktop(program)
    try:
        d.focused_window(800, 400)
        # Typed words that start nothing are dropped by Escape before the real line.
        xdotool("type", "--delay", "20", "zzz")
        xdotool("key", "Escape")
        xdotool("type", "--delay", "20", "LINE 0,0 100,100")
        xdotool("key", "Return")
        xdotool("key", "Return")
        result = wait_for(d, lambda r: r["entityCount"] == 1 and r["counts"].get("Line") == 1, "one Line")
        assert result["extents"] == [[0, 0], [100, 100]], result
        # Up recalls the command word; a blank after a point is Enter.
        xdotool("key", "Up")
        xdotool("key", "Return")
        xdotool("type", "--delay", "20", "0,0 5,0  ")
        wait_for(d, lambda r: r["entityCount"] == 2, "a second line after recalling LINE")
    finally:
        d.cleanup()


def history(d):
    reply = d.call("cmdline.state")
    assert reply["ok"], reply
    return reply["result"].get("history", [])


def wait_for_saved(path):
    """The file once it is there and reads as a drawing (it is written in the background)."""
    def readable():
        try:
            return os.path.exists(path) and ezdxf.readfile(path)
        except (IOError, ezdxf.DXFError):
            return None

    return wait_until(f"{path} saved", readable)


def test_lisp_and_save_as(program):
    root = tempfile.mkdtemp(prefix="quodra-e2e-cmdline-")
    folder = os.path.join(root, "with blank")
    os.makedirs(folder)
    d = Desktop(program)
    try:
        d.focused_window(800, 400)
        xdotool("type", "--delay", "20", "(+ 1 2)")
        xdotool("key", "Return")
        wait_until("the value 3 in the history", lambda: history(d)[-1:] == ["3"])
        assert not any("unknown command" in line for line in history(d)), history(d)

        xdotool("type", "--delay", "20", "LINE 0,0 40,30  ")
        wait_for(d, lambda r: r["entityCount"] == 1, "one Line")
        named = os.path.join(folder, "x.dxf")
        xdotool("type", "--delay", "20", f"SAVEAS {named}")
        xdotool("key", "Return")
        saved = wait_for_saved(named)
        assert [e.dxftype() for e in saved.modelspace()] == ["LINE"]

        # With file dialogs off SAVEAS asks on the command line; the name has a blank.
        xdotool("type", "--delay", "20", "FILEDIA 0")
        xdotool("key", "Return")
        wait_until("FILEDIA 0", lambda: d.call("command", {"command": "getvar", "params": {"name": "FILEDIA"}})
                   .get("result", {}).get("value") == 0)
        asked = os.path.join(folder, "y z.dxf")
        xdotool("type", "--delay", "20", "SAVEAS")
        xdotool("key", "Return")
        xdotool("type", "--delay", "20", asked)
        xdotool("key", "Return")
        saved = wait_for_saved(asked)
        assert [e.dxftype() for e in saved.modelspace()] == ["LINE"]
        assert d.call("drawing.inspect")["result"]["title"] == "y z.dxf"
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_a_long_prompt_keeps_its_beginning(program):
    d = Desktop(program)
    try:
        d.focused_window(800, 400)
        xdotool("type", "--delay", "20", "TOLERANCE")
        xdotool("key", "Return")
        wait_until("the symbol asked", lambda: "geometric characteristic" in (
            d.call("cmdline.state")["result"].get("prompt") or ""))
        xdotool("type", "--delay", "60", "CO")
        keys_taken(d, "CO")
        frames_later(d)
        [bar] = [e for e in elements(d, "textbox", "Command Line") if e["visible"]]
        left, right = bar["rect"][0], bar["rect"][0] + bar["rect"][2]

        def shown(label):
            return [e for e in elements(d, "button", label)
                    if e["visible"] and left <= e["rect"][0] and e["rect"][0] + e["rect"][2] <= right]

        # The options from the first stand in the bar; the last ones, past its end, are
        # left out rather than the beginning.
        assert shown("POsition"), [e["label"] for e in elements(d, "button")]
        assert not shown("None")
        assert d.call("cmdline.state")["result"]["buffer"] == "CO"
        xdotool("key", "Escape")
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_typed_line, test_lisp_and_save_as, test_a_long_prompt_keeps_its_beginning])
