"""How the program's windows stand among another program's, under a window manager that
reads the window state hints (openbox, on the test's own display): a floating panel's
window stays above other programs' windows while the program is in use and goes beneath
them once the program has been away a quarter of a second; back under a dialog of the
main window, the main window comes in front of the panel window; and a tab drag ends
without a drop when another program takes the keyboard focus."""
import json
import subprocess
import time

from desktop_harness import (Desktop, frames_later, input_taken, panel_window, run, settled_element, typed_line,
                             wait_until, xdotool)


_started = {}


def window_manager_and_another_program():
    """openbox on this display, and another program's window (xmessage) to give the focus
    to: its X window id. Both are started once and end with the display."""
    if "wm" not in _started:
        _started["wm"] = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until("the window manager", lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout)
    if "other" not in _started or _started["other"].poll() is not None:
        _started["other"] = subprocess.Popen(
            ["xmessage", "-name", "other-program", "-geometry", "300x80+900+700", "another program"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return wait_until("the other program's window", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--classname", "other-program"], capture_output=True,
        text=True).stdout.split())[0]


def wm_state(window):
    """The window states the window manager holds for the window."""
    out = subprocess.run(["xprop", "-id", window, "_NET_WM_STATE"], capture_output=True, text=True).stdout
    return {s.strip() for s in out.split("=", 1)[1].split(",")} - {""} if "=" in out else set()


def stacking():
    """The managed windows bottom first, as the window manager stacks them."""
    out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], capture_output=True, text=True).stdout
    return [int(w, 16) for w in out.split("#", 1)[1].replace(",", " ").split()]


def above(a, b):
    order = stacking()
    return int(a) in order and int(b) in order and order.index(int(a)) > order.index(int(b))


def floated_properties(d):
    """The properties floated into a window of their own, with the main window given the
    focus: the main window and the panel window."""
    main = d.window()
    d.wait_for_log("first frame on screen")
    assert d.call("engine.execute", {"command": "ui.workspace.toolsets"})["ok"]
    reply = d.call("engine.execute", {"command": "ui.dock", "params": ["float", "properties", [200, 150, 520, 550]]})
    assert reply["ok"], reply
    panel = wait_until("the panel's own window", lambda: panel_window("Properties"))
    xdotool("windowactivate", "--sync", main)
    return main, panel


def test_a_panel_window_stands_above_in_use_and_beneath_when_away(program):
    other = window_manager_and_another_program()
    d = Desktop(program)
    try:
        main, panel = floated_properties(d)
        wait_until("the panel window above others", lambda: wm_state(panel) == {"_NET_WM_STATE_ABOVE"} or None)
        # Another program takes the focus: a quarter of a second later the panel
        # window goes beneath it, without any input reaching the program.
        xdotool("windowactivate", "--sync", other)
        wait_until("the panel window beneath", lambda: wm_state(panel) == {"_NET_WM_STATE_BELOW"} or None)
        assert above(other, panel)
        xdotool("windowactivate", "--sync", main)
        wait_until("above again", lambda: wm_state(panel) == {"_NET_WM_STATE_ABOVE"} or None)
        assert above(panel, other)
    finally:
        d.cleanup()


def test_back_under_a_dialog_the_main_window_comes_in_front_of_the_panel_window(program):
    other = window_manager_and_another_program()
    d = Desktop(program)
    try:
        main, panel = floated_properties(d)
        # A changed drawing closed: the save prompt takes the input, and the panel
        # window stands among the others.
        assert d.call("engine.execute", {"command": "line", "params": {"points": [[0, 0], [10, 5]]}})["ok"]
        typed_line("CLOSE")
        wait_until("the panel window on the normal level", lambda: wm_state(panel) == set() or None)
        xdotool("windowactivate", "--sync", other)
        time.sleep(0.5)  # away: more than a quarter of a second
        frames_later(d)
        # Back by a click on the panel window: the main window, which holds the
        # prompt, comes in front of it.
        xdotool("windowactivate", "--sync", panel)
        wait_until("the main window in front", lambda: above(main, panel) or None)
        assert wm_state(panel) == set()
    finally:
        d.cleanup()


def docking_layout(d):
    reply = d.call("ui.inspect")
    assert reply["ok"], reply
    return json.dumps(reply["result"]["ui"]["docking"]["layout"], sort_keys=True)


def test_a_tab_drag_ends_without_a_drop_when_another_program_takes_the_focus(program):
    other = window_manager_and_another_program()
    d = Desktop(program)
    try:
        main = d.window()
        d.wait_for_log("first frame on screen")
        assert d.call("engine.execute", {"command": "ui.workspace.toolsets"})["ok"]
        xdotool("windowactivate", "--sync", main)
        layers = settled_element(d, "tab", "Layers")["rect"]
        tools = settled_element(d, "tab", "Tool Sets")["rect"]
        before = docking_layout(d)
        start = (int(layers[0] + layers[2] / 2), int(layers[1] + layers[3] / 2))
        end = (int(tools[0] + tools[2] / 2), int(tools[1] + tools[3] / 2))
        xdotool("mousemove", "--window", main, *start)
        input_taken()
        xdotool("mousedown", 1)
        input_taken()
        for i in range(1, 5):
            xdotool("mousemove", "--window", main, start[0] + (end[0] - start[0]) * i // 8, start[1])
            input_taken()
        xdotool("windowactivate", "--sync", other)
        input_taken()
        xdotool("windowactivate", "--sync", main)
        # Over the tool sets' tab bar, where the tab would join them, and let go.
        xdotool("mousemove", "--window", main, *end)
        input_taken()
        xdotool("mouseup", 1)
        input_taken(4)
        assert docking_layout(d) == before
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_a_panel_window_stands_above_in_use_and_beneath_when_away,
         test_back_under_a_dialog_the_main_window_comes_in_front_of_the_panel_window,
         test_a_tab_drag_ends_without_a_drop_when_another_program_takes_the_focus])
