"""Ctrl+S on a drawing that was never saved asks for its file as Save As does (with file
dialogs off, on the command line); the drawing then has that file, and the next Ctrl+S
writes it without asking. Save at the close prompt of such a drawing asks the same, and
the drawing closes once it is saved."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import Desktop, prompt_button, run, settled_prompt_button, wait_until, xdotool


def cmdline(d):
    reply = d.call("cmdline.state")
    assert reply["ok"], reply
    return reply["result"]


def type_line(text):
    xdotool("type", "--delay", "20", text)
    xdotool("key", "Return")


def open_documents(d):
    return d.call("ping")["state"]["documents"]


def lines_in(path, count):
    try:
        msp = ezdxf.readfile(path).modelspace()
    except (IOError, ezdxf.DXFError):
        return None
    lines = msp.query("LINE")
    return lines if len(lines) == count else None


def test_ctrl_s_of_a_new_drawing_asks_for_its_name(program):
    root = tempfile.mkdtemp(prefix="quodra-first-save-")
    path = os.path.join(root, "first plan.dxf")
    d = Desktop(program)
    try:
        d.focused_window(800, 400)
        wait_until("a new drawing", lambda: d.call("drawing.inspect")["ok"])
        type_line("FILEDIA 0")
        type_line("LINE 0,0 40,30")
        xdotool("key", "Return")
        wait_until("the typed line", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 1)

        # The name is asked on the command line, so what is typed next is that name.
        xdotool("key", "ctrl+s")
        type_line(path)
        line = wait_until("the drawing saved under the typed name", lambda: lines_in(path, 1))[0]
        ends = (line.dxf.start.x, line.dxf.start.y, line.dxf.end.x, line.dxf.end.y)
        assert ends == (0, 0, 40, 30), ends
        wait_until("the drawing named after its file", lambda: d.call("drawing.inspect")["result"]["title"] == "first plan.dxf")
        assert not any("no file name yet" in h for h in cmdline(d)["history"]), cmdline(d)["history"][-5:]

        type_line("LINE 0,0 0,20")
        xdotool("key", "Return")
        wait_until("a second line", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 2)
        xdotool("key", "ctrl+s")
        wait_until("the second save written to the same file", lambda: lines_in(path, 2))
        # Nothing waits for a name: a typed line is a command again.
        type_line("LINE 0,0 5,5")
        xdotool("key", "Return")
        wait_until("a line typed after the save", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 3)
        d.check_alive()
        d.call("app.quit")  # the last line is not to be asked about
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_save_at_the_close_prompt_of_a_new_drawing_asks_for_its_name(program):
    root = tempfile.mkdtemp(prefix="quodra-first-save-")
    path = os.path.join(root, "closed plan.dxf")
    d = Desktop(program)
    try:
        d.focused_window(800, 400)
        wait_until("a new drawing", lambda: d.call("drawing.inspect")["ok"])
        type_line("FILEDIA 0")
        type_line("LINE 0,0 25,10")
        xdotool("key", "Return")
        wait_until("the typed line", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 1)

        xdotool("key", "ctrl+w")
        x, y, w, h = settled_prompt_button(d, "Save")
        assert d.call("ui.click", {"x": x + w / 2, "y": y + h / 2})["ok"]
        # The name is asked on the command line, while the drawing stays open.
        wait_until("the close prompt answered", lambda: prompt_button(d, "Don't Save") is None)
        assert len(open_documents(d)) == 1
        type_line(path)
        line = wait_until("the drawing saved under the typed name", lambda: lines_in(path, 1))[0]
        ends = (line.dxf.start.x, line.dxf.start.y, line.dxf.end.x, line.dxf.end.y)
        assert ends == (0, 0, 25, 10), ends
        wait_until("the saved drawing closed", lambda: open_documents(d) == [])
        assert not any("was not saved" in h for h in cmdline(d)["history"]), cmdline(d)["history"][-5:]
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_ctrl_s_of_a_new_drawing_asks_for_its_name,
         test_save_at_the_close_prompt_of_a_new_drawing_asks_for_its_name])
