"""The main window opens where the last run left it. Moved and resized, then maximized
with the caption's command and closed, the program opens maximized at its next start and
restores to the place it had; a window left on a monitor that is no longer there opens
with its size on the one there is. The virtual display has no window manager, so the
places the program gives its window are all there is."""
import json
import os

from desktop_harness import Desktop, frames_later, run, wait_until, xdotool, window_geometry


def placed(window, rect):
    """Waits until the window is at `rect` (x, y, width, height)."""
    wait_until(f"the window at {rect}", lambda: window_geometry(window) == rect or None)


def shown(d, label):
    return [e for e in d.call("ui.elements", {"label": label})["result"] if e["label"] == label and e["visible"]]


def execute(d, command):
    reply = d.call("engine.execute", {"command": command, "params": {}})
    assert reply["ok"], reply


def quit_program(d):
    d.proc.terminate()  # as the window's close button asks
    assert d.proc.wait(15) == 0, d.proc.stderr.read()


def stored_window(config):
    with open(os.path.join(config, "ui-storage.json"), encoding="utf-8") as f:
        return json.loads(json.load(f)["vantel.window"])


def left_and_started_again(runs, window, rect, stored):
    """The window left at `rect`, the program closed, what it stored checked and the
    program started again on the same settings: the new run and its window."""
    d = runs[-1]
    placed(window, rect)
    frames_later(d)
    if stored["maximized"]:
        execute(d, "ui.window.maximize")
        placed(window, (0, 0, 1600, 1000))
    quit_program(d)
    assert stored_window(runs[0].config) == stored
    runs.append(Desktop(d.program, env={"VANTEL_CONFIG_DIR": runs[0].config}))
    return runs[-1], runs[-1].window()


def test_the_window_opens_where_it_was_left(program):
    runs = [Desktop(program)]
    try:
        d = runs[0]
        window = d.window()
        placed(window, (120, 75, 1360, 850))  # a first start: 0.85 of the 1600 × 1000 display, centred
        xdotool("windowsize", window, 1000, 700)
        xdotool("windowmove", window, 200, 100)
        d, window = left_and_started_again(runs, window, (200, 100, 1000, 700),
                                           {"x": 200, "y": 100, "width": 1000, "height": 700, "maximized": True})

        # Maximized again at once, and the caption's restore brings back the place it had.
        assert window_geometry(window) == (0, 0, 1600, 1000)
        wait_until("the restore button", lambda: shown(d, "Restore Down"))
        execute(d, "ui.window.restore")
        placed(window, (200, 100, 1000, 700))

        # Left on a monitor right of this one, which the next start does not find: it
        # opens with its size in the middle of this one.
        xdotool("windowmove", window, 2400, 300)
        d, window = left_and_started_again(runs, window, (2400, 300, 1000, 700),
                                           {"x": 2400, "y": 300, "width": 1000, "height": 700, "maximized": False})
        assert window_geometry(window) == (300, 150, 1000, 700)
        wait_until("the maximize button", lambda: shown(d, "Maximize"))
    finally:
        for d in reversed(runs):
            d.cleanup()


if __name__ == "__main__":
    run([test_the_window_opens_where_it_was_left])
