"""The main window's keyboard shortcuts pressed as a user presses them: Ctrl+Z undoes a
typed line, Ctrl+A selects everything, Ctrl+S saves the drawing to its file, Ctrl+W asks
before it closes a changed drawing, and each function key turns its drafting aid (or the
expanded command history) over and says so on the command line, while Ctrl with a
function key leaves it alone. Ctrl+1 opens the Properties palette and types nothing."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import Desktop, elements, frames_later, row_editors, run, wait_until, xdotool

# One circle, so that what the keys do to a typed line stands beside something kept.
DXF = "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5\n0\nENDSEC\n0\nEOF\n"


def inspect(d):
    reply = d.call("drawing.inspect")
    assert reply["ok"], reply
    return reply["result"]


def getvar(d, name):
    reply = d.call("engine.execute", {"command": "getvar", "params": {"name": name}})
    assert reply["ok"], reply
    return reply["result"]["value"]


def cmdline(d):
    reply = d.call("cmdline.state")
    assert reply["ok"], reply
    return reply["result"]


def prompt_button(d, label):
    reply = d.call("ui.elements", {"label": label, "role": "button"})
    assert reply["ok"], reply
    return reply["result"]


def type_line(text):
    xdotool("type", "--delay", "20", text)
    xdotool("key", "Return")


def test_undo_select_all_and_save(program):
    root = tempfile.mkdtemp(prefix="quodra-shortcuts-")
    path = os.path.join(root, "plan.dxf")
    with open(path, "w") as f:
        f.write(DXF)
    d = Desktop(program, [path])
    try:
        d.focused_window(800, 400)
        wait_until("the circle read", lambda: inspect(d)["entityCount"] == 1)
        type_line("LINE 0,0 40,30")
        xdotool("key", "Return")
        wait_until("the typed line", lambda: inspect(d)["counts"].get("Line") == 1)

        xdotool("key", "ctrl+z")
        wait_until("the line undone by Ctrl+Z", lambda: inspect(d)["counts"] == {"Circle": 1})

        type_line("LINE 10,0 #10,50")  # dynamic input takes a bare x,y from the last point
        xdotool("key", "Return")
        wait_until("a second typed line", lambda: inspect(d)["entityCount"] == 2)
        assert inspect(d)["selection"] == [], inspect(d)["selection"]
        xdotool("key", "ctrl+a")
        wait_until("both objects selected by Ctrl+A", lambda: len(inspect(d)["selection"]) == 2)

        xdotool("key", "ctrl+s")

        def saved():
            try:
                msp = ezdxf.readfile(path).modelspace()
            except (IOError, ezdxf.DXFError):
                return None
            return msp if len(msp.query("LINE")) == 1 else None

        msp = wait_until("the drawing saved to its file by Ctrl+S", saved)
        line = msp.query("LINE")[0]
        ends = (line.dxf.start.x, line.dxf.start.y, line.dxf.end.x, line.dxf.end.y)
        assert ends == (10, 0, 10, 50), ends
        assert len(msp.query("CIRCLE")) == 1

        # Ctrl+W asks about what changed since; its prompt has the keys, so F8 there
        # turns nothing over, and Cancel keeps the drawing open.
        type_line("LINE 0,0 0,20")
        xdotool("key", "Return")
        wait_until("a line drawn after the save", lambda: inspect(d)["entityCount"] == 3)
        ortho = getvar(d, "ORTHOMODE")
        xdotool("key", "ctrl+w")
        wait_until("the close prompt", lambda: prompt_button(d, "Don't Save"))
        xdotool("key", "F8")
        x, y, w, h = prompt_button(d, "Cancel")[0]["rect"]
        assert d.call("ui.click", {"x": x + w / 2, "y": y + h / 2})["ok"]
        wait_until("the close prompt answered", lambda: not prompt_button(d, "Don't Save"))
        assert inspect(d)["entityCount"] == 3
        assert getvar(d, "ORTHOMODE") == ortho
        d.check_alive()
        d.call("app.quit")  # the changed drawing is not to be asked about again
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


# Key, what it turns over (a variable's value made true or false), and the echo's word.
FUNCTION_KEYS = [
    ("F3", lambda d: not getvar(d, "OSMODE") & 16384, "Osnap"),
    ("F7", lambda d: getvar(d, "GRIDMODE") == 1, "Grid"),
    ("F8", lambda d: getvar(d, "ORTHOMODE") == 1, "Ortho"),
    ("F9", lambda d: getvar(d, "SNAPMODE") == 1, "Snap"),
    ("F10", lambda d: bool(getvar(d, "AUTOSNAP") & 8), "Polar"),
    ("F11", lambda d: bool(getvar(d, "AUTOSNAP") & 16), "Object Snap Tracking"),
    ("F12", lambda d: getvar(d, "DYNMODE") == 1, "Dynamic Input"),
    ("F2", lambda d: cmdline(d)["historyExpanded"], None),
]


def test_function_keys_turn_their_aids_over(program):
    d = Desktop(program)
    try:
        d.focused_window(800, 400)
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])
        for key, state, word in FUNCTION_KEYS:
            before = state(d)
            xdotool("key", key)
            wait_until(f"{key} turning its aid over from {before}", lambda: state(d) == (not before), timeout=10)
            if word:
                echo = f"<{word} {'off' if before else 'on'}>"
                assert echo in cmdline(d)["history"], (key, echo, cmdline(d)["history"][-3:])

        # Ctrl with a function key is no shortcut: F8 after Ctrl+F8 turns ortho back
        # once, so the Ctrl+F8 before it changed nothing.
        ortho = getvar(d, "ORTHOMODE")
        xdotool("key", "ctrl+F8")
        xdotool("key", "F8")
        wait_until("F8 after Ctrl+F8", lambda: getvar(d, "ORTHOMODE") == 1 - ortho, timeout=10)
        d.check_alive()
    finally:
        d.cleanup()


def test_ctrl_1_opens_properties_and_types_nothing(program):
    d = Desktop(program)
    try:
        d.focused_window(800, 400)
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])
        xdotool("key", "ctrl+1")
        wait_until("the Properties palette", lambda: row_editors(d, "Text style"))
        frames_later(d, 3)
        assert cmdline(d)["buffer"] == "", cmdline(d)["buffer"]
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_undo_select_all_and_save, test_function_keys_turn_their_aids_over,
         test_ctrl_1_opens_properties_and_types_nothing])
