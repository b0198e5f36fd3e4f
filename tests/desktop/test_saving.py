"""Saving as a user does it when closing: the window is closed with an unsaved edit, the
close prompt's Save writes the drawing (in the background) and the program then ends,
and the file holds the edit."""
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time

import ezdxf

from desktop_harness import Desktop, run, settled_prompt_button, wait_until, xdotool

DXF_TWO_LINES = "0\nSECTION\n2\nENTITIES\n" + "".join(
    f"0\nLINE\n8\n0\n10\n{i}\n20\n0\n11\n{i + 1}\n21\n5\n" for i in range(2)) + "0\nENDSEC\n0\nEOF\n"


def execute(d, command, params=None):
    return d.call("engine.execute", {"command": command, "params": params or {}})


def test_save_from_the_close_prompt(program):
    root = tempfile.mkdtemp(prefix="quodra-saving-")
    path = os.path.join(root, "plan.dxf")
    open(path, "w").write(DXF_TWO_LINES)
    d = Desktop(program, [path])
    try:
        window = d.window()
        wait_until("the drawing opening", lambda: d.call("drawing.inspect").get("result", {}).get("title") == "plan.dxf")
        assert execute(d, "line", {"points": [[0, 0], [10, 10]]})["ok"]
        assert d.call("drawing.inspect")["result"]["dirty"]
        assert execute(d, "ui.quit")["ok"]
        x, y, w, h = settled_prompt_button(d, "Save")
        xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
        xdotool("click", 1)
        try:
            d.proc.wait(10)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end within 10 s of choosing Save")
        assert d.proc.returncode == 0, d.proc.communicate()[1]
        lines = ezdxf.readfile(path).modelspace().query("LINE")
        assert len(lines) == 3, len(lines)
        assert any(tuple(e.dxf.end)[:2] == (10, 10) for e in lines)
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_a_close_signal_during_a_save_lets_it_finish(program):
    """SIGTERM while a save writes its temporary file: the save ends whole, the program
    then closes, and no temporary file is left beside the drawing."""
    root = tempfile.mkdtemp(prefix="quodra-saving-")
    big = os.path.join(root, "big.dxf")
    with open(big, "w") as f:
        f.write("0\nSECTION\n2\nENTITIES\n")
        for i in range(300000):
            f.write(f"0\nLINE\n8\n0\n10\n{i}\n20\n0\n11\n{i}\n21\n1\n")
        f.write("0\nENDSEC\n0\nEOF\n")
    out = os.path.join(root, "out.dxf")
    d = Desktop(program, [big])
    try:
        d.window()
        wait_until("the drawing opening", lambda: d.call("drawing.inspect").get("result", {}).get("title") == "big.dxf",
                   timeout=60)
        temps = lambda: [n for n in os.listdir(root) if n.startswith(".quodra-tmp-")]

        def writing():
            # The replacement is an unnamed file until it is put in place, so the save
            # is seen in flight by the program's open files: one in our folder, named
            # or not ("#inode (deleted)").
            for fd in os.listdir(f"/proc/{d.proc.pid}/fd"):
                try:
                    target = os.readlink(f"/proc/{d.proc.pid}/fd/{fd}")
                except OSError:
                    continue
                if target.startswith(root + "/") and os.path.basename(target).startswith((".quodra-tmp-", "#")):
                    return True
            return bool(temps())

        answer = {}
        saving = threading.Thread(target=lambda: answer.update(execute(d, "saveas", {"path": out})))
        saving.start()
        deadline = time.monotonic() + 60
        caught = False
        while not caught and saving.is_alive() and time.monotonic() < deadline:
            caught = writing()
        d.proc.send_signal(signal.SIGTERM)
        saving.join(60)
        try:
            d.proc.wait(20)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not close within 20 s of SIGTERM")
        assert caught, "the save was never seen writing its temporary file"
        assert answer.get("ok"), answer
        assert temps() == [], temps()
        with open(out, "rb") as f:
            f.seek(-8, os.SEEK_END)
            assert f.read().strip().endswith(b"EOF")
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_save_from_the_close_prompt, test_a_close_signal_during_a_save_lets_it_finish])
