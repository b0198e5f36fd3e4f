"""Copy and paste with the keys, as a user does: Ctrl+C copies the selected circle,
Ctrl+V pastes it at a typed point and Ctrl+Shift+V pastes it as a block, and a second
running copy of the program, whose drawing is empty, pastes the circle from the system
clipboard that the first one filled; what the second one copies then comes back into the
first, and both saved drawings hold what was pasted, as an independent reader sees them.
A large text that another kind of program (a Tk client) holds, sent in pieces, pastes
whole."""
import math
import os
import shutil
import subprocess
import tempfile

import ezdxf

from desktop_harness import Desktop, run, wait_until, xdotool, frames_later

DXF = "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5\n0\nENDSEC\n0\nEOF\n"


def inspect(d):
    reply = d.call("drawing.inspect", {"entities": True})
    assert reply["ok"], reply
    return reply["result"]


def running(d):
    return d.call("cmdline.state")["result"].get("running")


def circle_centres(d):
    return sorted((e["geometry"]["center"]["x"], e["geometry"]["center"]["y"])
                  for e in inspect(d)["entities"] if e["type"] == "Circle")


def main_window(d):
    """The program's own main window, found by its process among two programs' windows."""
    def found():
        d.check_alive()
        r = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(d.proc.pid), "--name",
                            "Quodra"], capture_output=True, text=True)
        return r.stdout.split()[0] if r.stdout.split() else None
    window = wait_until("the main window", found, timeout=15)
    d.wait_for_log("first frame on screen")
    xdotool("windowfocus", "--sync", window)
    xdotool("mousemove", "--window", window, 800, 400)
    return window


def execute(d, command, params=None):
    reply = d.call("engine.execute", {"command": command, "params": params or {}})
    assert reply["ok"], reply
    return reply


def saved(d, path):
    """The drawing saved to `path`, read back by ezdxf: circles as (x, y, radius), lines as
    their two ends."""
    execute(d, "saveas", {"path": path})
    msp = ezdxf.readfile(path).modelspace()
    circles = sorted((round(c.dxf.center.x, 9), round(c.dxf.center.y, 9), c.dxf.radius) for c in msp.query("CIRCLE"))
    lines = sorted((tuple(round(v, 9) for v in l.dxf.start)[:2], tuple(round(v, 9) for v in l.dxf.end)[:2])
                   for l in msp.query("LINE"))
    return circles, lines


def paste_at(d, keys, point, what):
    xdotool("key", keys)
    wait_until(f"{keys} asking for a point", lambda: running(d) in ("pasteclip", "pasteblock"), timeout=10)
    xdotool("type", "--delay", "20", point)
    xdotool("key", "Return")
    wait_until(what, lambda: running(d) is None, timeout=10)


def copy_and_paste_the_circle(d, copy_keys, paste_keys):
    """The drawing's one circle selected, copied and pasted at (100, 0) with these keys."""
    main_window(d)
    wait_until("the circle read", lambda: inspect(d)["entityCount"] == 1)
    xdotool("key", "ctrl+a")
    wait_until("the circle selected", lambda: len(inspect(d)["selection"]) == 1)
    xdotool("key", copy_keys)
    # The base point is the lower-left corner of the copy: (-5, -5).
    paste_at(d, paste_keys, "100,0", "the pasted copy")
    centres = circle_centres(d)
    assert len(centres) == 2 and math.dist(centres[1], (105, 5)) < 1e-9, centres


def test_copy_and_paste_within_and_between_programs(program):
    root = tempfile.mkdtemp(prefix="quodra-clipboard-")
    path = os.path.join(root, "plan.dxf")
    with open(path, "w") as f:
        f.write(DXF)
    first = Desktop(program, [path])
    second = None
    try:
        copy_and_paste_the_circle(first, "ctrl+c", "ctrl+v")
        paste_at(first, "ctrl+shift+v", "0,50", "the copy pasted as a block")
        counts = inspect(first)["counts"]
        assert counts.get("Circle") == 2 and counts.get("Block Reference") == 1, counts

        # The other program reads the first one's copy from the system clipboard.
        second = Desktop(program)
        main_window(second)
        wait_until("a drawing", lambda: second.call("drawing.inspect")["ok"])
        assert inspect(second)["entityCount"] == 0
        paste_at(second, "ctrl+v", "10,10", "the copy pasted in the other program")
        centres = circle_centres(second)
        assert len(centres) == 1 and math.dist(centres[0], (15, 15)) < 1e-9, centres

        # And back: the second one's circle and a line of its own, copied there, are pasted
        # in the first; their lower-left corner (10, 0) goes to the typed point.
        execute(second, "line", {"points": [[20, 0], [30, 10]]})
        xdotool("key", "ctrl+a")
        wait_until("both selected in the other program", lambda: len(inspect(second)["selection"]) == 2)
        xdotool("key", "ctrl+c")
        frames_later(second, 3)
        main_window(first)
        paste_at(first, "ctrl+v", "200,0", "the other program's copy pasted back")
        circles, lines = saved(first, os.path.join(root, "first.dxf"))
        assert circles == [(0, 0, 5), (105, 5, 5), (205, 15, 5)], circles
        assert lines == [((210, 0), (220, 10))], lines
        circles, lines = saved(second, os.path.join(root, "second.dxf"))
        assert circles == [(15, 15, 5)] and lines == [((20, 0), (30, 10))], (circles, lines)
        first.check_alive()
        second.check_alive()
        second.call("app.quit")
        first.call("app.quit")
    finally:
        if second:
            second.cleanup()
        first.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_insert_and_delete_keys_copy_cut_and_paste(program):
    """Ctrl+Insert copies and Shift+Delete cuts, as the letter keys do; Shift+Insert, a
    paste with Shift held, pastes as a block as Ctrl+Shift+V does; plain Delete still
    erases."""
    root = tempfile.mkdtemp(prefix="quodra-clipboard-keys-")
    path = os.path.join(root, "plan.dxf")
    with open(path, "w") as f:
        f.write(DXF)
    d = Desktop(program, [path])
    try:
        copy_and_paste_the_circle(d, "ctrl+Insert", "ctrl+v")
        paste_at(d, "shift+Insert", "0,50", "the copy pasted as a block")
        counts = inspect(d)["counts"]
        assert counts.get("Circle") == 2 and counts.get("Block Reference") == 1, counts
        xdotool("key", "ctrl+a")
        wait_until("all selected", lambda: len(inspect(d)["selection"]) == 3)
        xdotool("key", "shift+Delete")
        wait_until("all cut", lambda: inspect(d)["entityCount"] == 0)
        paste_at(d, "ctrl+v", "0,0", "the cut objects pasted")
        assert inspect(d)["entityCount"] == 3, inspect(d)["counts"]
        xdotool("key", "ctrl+a")
        wait_until("all selected again", lambda: len(inspect(d)["selection"]) == 3)
        xdotool("key", "Delete")
        wait_until("both erased", lambda: inspect(d)["entityCount"] == 0)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_large_text_of_another_program_pastes_whole(program):
    """A Tk client hands a selection of more than 4000 bytes over in pieces (INCR): all
    of its 150 circles arrive."""
    count = 150
    body = "".join(f"0\nCIRCLE\n8\n0\n10\n{3 * i}\n20\n0\n40\n1\n" for i in range(count))
    text = f"0\nSECTION\n2\nENTITIES\n{body}0\nENDSEC\n0\nEOF\n"
    assert len(text) > 4000
    root = tempfile.mkdtemp(prefix="quodra-clipboard-tk-")
    data = os.path.join(root, "copy.dxf")
    with open(data, "w") as f:
        f.write(text)
    holder = subprocess.Popen(["wish"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    d = None
    try:
        holder.stdin.write("wm withdraw .\n"
                           f"set f [open {{{data}}}]; set t [read $f]; close $f\n"
                           "clipboard clear; clipboard append -- $t\n"
                           "puts [string length [clipboard get]]; flush stdout\n")
        holder.stdin.flush()
        assert int(holder.stdout.readline()) == len(text)
        d = Desktop(program)
        main_window(d)
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])
        paste_at(d, "ctrl+v", "0,0", "the Tk client's text pasted")
        assert inspect(d)["counts"].get("Circle") == count, inspect(d)["counts"]
        d.check_alive()
    finally:
        if d:
            d.cleanup()
        holder.kill()
        holder.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_copy_and_paste_within_and_between_programs, test_insert_and_delete_keys_copy_cut_and_paste,
         test_large_text_of_another_program_pastes_whole])
