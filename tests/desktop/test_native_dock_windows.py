"""A floating panel group lives in a window of its own: floated over the control channel
it shows as a second X window, moving that window moves the group in the layout, its
close button closes it, and the arrangement of a restart is the one left behind."""
import json
import os
import subprocess
import time

from desktop_harness import Desktop, run, wait_until


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout


def dock(d, request):
    return d.call("engine.execute", {"command": "ui.dock", "params": request})


def quit_program(d):
    d.proc.terminate()
    assert d.proc.wait(15) == 0, d.proc.stderr.read()


def stored_layout(d):
    return json.load(open(os.path.join(d.config, "workspace.json")))["workspace"]["docking"]["layout"]


def panel_window(title):
    """The id of the visible X window titled exactly `title`, or None."""
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], capture_output=True, text=True)
    ids = r.stdout.split()
    return ids[0] if ids else None


def geometry(window):
    out = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def test_a_floated_group_lives_in_a_window_of_its_own(program):
    d = Desktop(program)
    try:
        main = d.window()
        assert d.call("engine.execute", {"command": "ui.workspace.toolsets"})["ok"]
        assert dock(d, ["float", "properties", [200, 150, 320, 400]])["ok"]
        window = wait_until("the panel's own window", lambda: panel_window("Properties"))
        assert window != main
        x, y, w, h = wait_until("its size", lambda: (lambda g: g if g[2] == 320 and g[3] == 400 else None)(
            geometry(window)))

        # Dragged by its bar (the strip above its tab), the window and the layout follow.
        # Screen positions: the window moves under the pointer.
        xdotool("mousemove", x + 60, y + 8)
        time.sleep(0.2)
        xdotool("mousedown", 1)
        time.sleep(0.2)
        for i in range(1, 9):
            xdotool("mousemove", x + 60 + 12 * i, y + 8 + 6 * i)
            time.sleep(0.08)
        time.sleep(0.2)
        xdotool("mouseup", 1)
        moved = wait_until("the window moved", lambda: (lambda g: g if (g[0], g[1]) == (x + 96, y + 48) else None)(
            geometry(window)))
        quit_program(d)
        layout = stored_layout(d)
        [floating] = layout["floating"]
        assert floating["native"][:2] == [float(moved[0]), float(moved[1])], floating
        assert floating["native"][2:] == [320.0, 400.0], floating

        # The next start opens it where it was left; its close button closes it.
        again = Desktop(program, env={"VANTEL_CONFIG_DIR": d.config})
        try:
            again.window()
            reopened = wait_until("the panel's window again", lambda: panel_window("Properties"))
            assert wait_until("the same place", lambda: geometry(reopened)[:2] == moved[:2] or None)
            rx, ry, _, _ = geometry(reopened)
            xdotool("mousemove", rx + 320 - 16, ry + 9)
            time.sleep(0.2)
            xdotool("click", 1)
            wait_until("the window gone", lambda: panel_window("Properties") is None)
            quit_program(again)
            assert stored_layout(d)["floating"] == [], stored_layout(d)
        finally:
            again.cleanup()
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_a_floated_group_lives_in_a_window_of_its_own])
