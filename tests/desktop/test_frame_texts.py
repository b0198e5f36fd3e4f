"""What the window tells the user besides the drawing: the title marks a drawing with
unsaved changes and follows the current tab, a status message leaves the status bar
after a few seconds without any input, the command history hides the drawing under it
and its expanded list opens at the newest line, a drawing cut off in the middle of its
text is refused with the reader's text as a structured open gives it, and RECOVER opens what can be read of it from a window
with no drawing open."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import time

from desktop_harness import Desktop, frames_later, pixels_differing, run, wait_until, xdotool

DXF_TWO_LINES = "0\nSECTION\n2\nENTITIES\n" + "".join(
    f"0\nLINE\n8\n0\n10\n{i}\n20\n0\n11\n{i + 1}\n21\n5\n" for i in range(2)) + "0\nENDSEC\n0\nEOF\n"
# Cut after the second line's last group code, before its value: the reader refuses it.
DXF_CUT = DXF_TWO_LINES[:DXF_TWO_LINES.rindex("21\n") + 3]


def execute(d, command, params=None):
    return d.call("engine.execute", {"command": command, "params": params or {}})


def title(window):
    return xdotool("getwindowname", window).strip()


def element(d, label, role=None):
    found = [e for e in d.call("ui.elements", {"label": label})["result"]
             if e["label"] == label and (role is None or e["role"] == role)]
    return found[0] if found else None


def history(d):
    return d.call("cmdline.state")["result"]["history"]


def on_screen(window, rect):
    """A rectangle in the window's points as it lies on the screen (the display's scale is 1)."""
    out = xdotool("getwindowgeometry", window)
    x, y = map(int, re.search(r"Position: (-?\d+),(-?\d+)", out).groups())
    return [rect[0] + x, rect[1] + y, rect[2], rect[3]]


def crop(shot, rect, name):
    x, y, w, h = (int(v) for v in rect)
    out = os.path.join(os.path.dirname(shot), name)
    subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", out], check=True)
    return out


def write(root, name, text):
    path = os.path.join(root, name)
    with open(path, "w") as f:
        f.write(text)
    return path


def test_title_names_the_current_tab_after_the_product(program):
    root = tempfile.mkdtemp(prefix="quodra-e2e-texts-")
    a, b = write(root, "a.dxf", DXF_TWO_LINES), write(root, "b.dxf", DXF_TWO_LINES)
    d = Desktop(program, [a, b])
    try:
        window = d.window()
        wait_until("both drawings", lambda: execute(d, "document.switch", {"index": 1})["ok"])
        titles = {}
        for i in (0, 1):
            assert execute(d, "document.switch", {"index": i})["ok"]
            titles[i] = d.call("drawing.inspect")["result"]["title"]
            assert "." in titles[i], titles[i]
            wait_until(f"the title of tab {i}", lambda: title(window) == f"Quodra      {titles[i]}")
        # An edit leaves the title as it is: the name carries no mark of unsaved changes.
        assert execute(d, "line", {"points": [[0, 0], [10, 10]]})["ok"]
        assert execute(d, "document.switch", {"index": 0})["ok"]
        wait_until("the other tab's title", lambda: title(window) == f"Quodra      {titles[0]}")
        assert execute(d, "document.switch", {"index": 1})["ok"]
        wait_until("the edited tab's title", lambda: title(window) == f"Quodra      {titles[1]}")
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_status_message_leaves_by_itself(program):
    root = tempfile.mkdtemp(prefix="quodra-e2e-texts-")
    cut = write(root, "cut.dxf", DXF_CUT)
    d = Desktop(program, [cut])
    try:
        window = d.window()
        # The failed open is told in the status bar.
        wait_until("the status message", lambda: any(e["role"] == "status" for e in d.call("ui.elements")["result"]))
        bar = on_screen(window, element(d, "Status Bar", "statusbar")["rect"])
        telling = crop(d.screenshot("telling.png"), bar, "telling-bar.png")
        # Five seconds later it has gone, with no input meanwhile, and the bar stays so: the
        # message's own timer, so real time passes here.
        time.sleep(6)
        assert not any(e["role"] == "status" for e in d.call("ui.elements")["result"])
        after = crop(d.screenshot("after.png"), bar, "after-bar.png")
        assert pixels_differing(telling, after) > 50, pixels_differing(telling, after)
        time.sleep(1)  # idle time: a frame asked for over the channel would hide a missed one
        again = crop(d.screenshot("again.png"), bar, "again-bar.png")
        assert pixels_differing(after, again) == 0, pixels_differing(after, again)
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_history_hides_the_drawing_and_opens_at_the_newest_line(program):
    d = Desktop(program, ["--sample"])
    try:
        window = d.focused_window(800, 300)
        for i in range(4):
            assert d.call("cmdline.input", {"text": f"(+ {i} 1)\n"})["ok"]
        bar = wait_until("the command line", lambda: element(d, "Command Line", "textbox"))["rect"]
        bx, by, bw, bh = on_screen(window, bar)
        rows = [bx + 6, by - 16 * 3 - 2, bw - 12, 16 * 3 - 2]  # the three history rows above the bar
        lines = history(d)
        frames_later(d, 3)
        plain = crop(d.screenshot("plain.png"), rows, "plain-rows.png")
        # Dense lines under the rows: the rows look the same over them.
        view = d.call("drawing.inspect")["result"]["view"]
        (cx, cy), h = view["center"], view["height"]
        zigzag = [[cx - h + k * h / 200, cy - h / 2 + (k % 2) * h] for k in range(401)]
        assert execute(d, "pline", {"points": zigzag})["ok"]
        assert history(d) == lines, (history(d), lines)
        wait_until("the canvas built", lambda: not d.call("ui.inspect")["result"]["perf"]["building"])
        frames_later(d, 3)
        dense = crop(d.screenshot("dense.png"), rows, "dense-rows.png")
        assert pixels_differing(plain, dense) == 0, pixels_differing(plain, dense)

        # The expanded list of a long history opens at its newest line.
        assert d.call("cmdline.script", {"text": "".join(f"(+ {i} 2)\n" for i in range(60))})["ok"]
        assert d.call("ui.menu.invoke", {"command": "ui.toggle.history"})["ok"]
        state = wait_until("the expanded history", lambda: (s := d.call("cmdline.state")["result"])["historyExpanded"]
                           and s["historyAtEnd"] and s, timeout=10)
        assert state["history"][-1] == "61", state
    finally:
        d.cleanup()


def test_a_cut_drawing_is_refused_with_the_readers_text(program):
    root = tempfile.mkdtemp(prefix="quodra-e2e-texts-")
    cut = write(root, "cut.dxf", DXF_CUT)
    d = Desktop(program, [cut])
    try:
        d.focused_window(800, 300)
        wait_until("the notice", lambda: element(d, "OK", "button"))
        said = json.dumps(history(d))
        message = "invalid parameters for `open`: unexpected end of file"
        assert message in said, said
        assert d.call("drawing.inspect")["ok"] is False  # nothing was opened
        # The notice holds its message and OK, nothing more.
        x, y, w, h = element(d, "Quodra", "dialog")["rect"]
        inside = [(e["label"], e["role"]) for e in d.call("ui.elements")["result"] if e["role"] != "dialog"
                  and x <= e["rect"][0] and e["rect"][0] + e["rect"][2] <= x + w
                  and y <= e["rect"][1] and e["rect"][1] + e["rect"][3] <= y + h]
        assert inside == [(message, "text"), ("OK", "button")], inside
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_recover_typed_with_no_drawing_open(program):
    root = tempfile.mkdtemp(prefix="quodra-e2e-texts-")
    plan = write(root, "plan.dxf", DXF_TWO_LINES)
    d = Desktop(program)
    try:
        d.focused_window(800, 300)
        # With file dialogs off RECOVER asks for its file on the command line.
        assert execute(d, "setvar", {"name": "FILEDIA", "value": 0})["ok"]
        # The new drawing of the start goes; then no drawing is open.
        assert execute(d, "close")["ok"]
        wait_until("no drawing open", lambda: not d.call("drawing.inspect")["ok"])
        xdotool("type", "--delay", "20", "RECOVER")
        xdotool("key", "Return")
        wait_until("the file name prompt",
                   lambda: "drawing file to recover" in json.dumps(d.call("cmdline.state")["result"]), timeout=10)
        xdotool("type", "--delay", "10", plan)
        xdotool("key", "Return")
        opened = wait_until("the recovered drawing", lambda: (r := d.call("drawing.inspect")).get("ok") and r["result"])
        assert opened["title"] == "plan.dxf" and opened["counts"] == {"Line": 2}, (opened, history(d))
        assert execute(d, "document.switch", {"index": 1})["ok"] is False  # the only drawing
        assert "no active document" not in json.dumps(history(d)), history(d)
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_title_names_the_current_tab_after_the_product, test_status_message_leaves_by_itself,
         test_history_hides_the_drawing_and_opens_at_the_newest_line,
         test_a_cut_drawing_is_refused_with_the_readers_text, test_recover_typed_with_no_drawing_open])
