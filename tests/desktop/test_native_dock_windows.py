"""A floating panel group lives in a window of its own: floated over the control channel
it shows as a second X window, moving that window moves the group in the layout, its
close button closes it, and the arrangement of a restart is the one left behind."""
import json
import os
import subprocess

from desktop_harness import (Desktop, frames_later, input_taken, run, settled_element, tree_panels, wait_until,
                             xdotool, window_geometry, panel_window)
from test_canvas_grid import window_pixels
from test_dock_columns import differing, window_shot


def dock(d, request):
    return d.call("engine.execute", {"command": "ui.dock", "params": request})


def quit_program(d):
    d.proc.terminate()
    assert d.proc.wait(15) == 0, d.proc.stderr.read()


def stored_layout(d):
    return json.load(open(os.path.join(d.config, "workspace.json")))["workspace"]["docking"]["layout"]


def panel_windows():
    """The visible windows of floating panel groups."""
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "quodra-panel"], capture_output=True,
                       text=True)
    return r.stdout.split()


def tabs(d):
    reply = d.call("ui.elements", {"role": "tab"})
    assert reply["ok"], reply
    return {e["label"]: e["rect"] for e in reply["result"]}


def press_drag(points, release=True):
    """The primary button held along `points` (screen positions)."""
    xdotool("mousemove", *points[0])
    input_taken()
    xdotool("mousedown", 1)
    input_taken()
    for p in points[1:]:
        xdotool("mousemove", *p)
        input_taken()
    if release:
        xdotool("mouseup", 1)
        input_taken()


def line_columns(before, held, x0, x1, y0, y1):
    """The columns from x0 to x1 that rows y0 to y1 show in one colour far from what they
    showed before: the line where a dragged tab would go. A highlight over a tab bar only
    tints it faintly, and text makes no column of one colour."""
    found = []
    for x in range(x0, x1):
        column = held[y0:y1, x].astype(int)
        if (column == column[0]).all() and abs(column[0] - before[y0, x].astype(int)).sum() > 120:
            found.append(x)
    return found


def test_a_floated_group_lives_in_a_window_of_its_own(program):
    d = Desktop(program)
    try:
        main = d.window()
        assert d.call("engine.execute", {"command": "ui.workspace.toolsets"})["ok"]
        assert dock(d, ["float", "properties", [200, 150, 520, 550]])["ok"]
        window = wait_until("the panel's own window", lambda: panel_window("Properties"))
        assert window != main
        x, y, w, h = wait_until("its size", lambda: (lambda g: g if g[2] == 320 and g[3] == 400 else None)(
            window_geometry(window)))

        # Dragged by its bar (the strip above its tab), the window and the layout follow.
        # Screen positions: the window moves under the pointer.
        press_drag([(x + 60 + 12 * i, y + 8 + 6 * i) for i in range(9)])
        moved = wait_until("the window moved", lambda: (lambda g: g if (g[0], g[1]) == (x + 96, y + 48) else None)(
            window_geometry(window)))

        # With the panel's window focused, a typed command still reaches the command line.
        xdotool("windowfocus", "--sync", window)
        frames_later(d)  # the main window's focus loss is handled before the keys arrive
        xdotool("type", "--delay", "20", "circ")
        wait_until("the typed word on the command line",
                   lambda: d.call("cmdline.state")["result"].get("buffer") == "circ" or None)
        quit_program(d)
        layout = stored_layout(d)
        [floating] = layout["floating"]
        assert floating["native"][:2] == [float(moved[0]), float(moved[1])], floating
        assert floating["native"][2:] == [float(moved[0]) + 320, float(moved[1]) + 400], floating  # corners

        # The next start opens it where it was left; its close button closes it.
        again = Desktop(program, env={"VANTEL_CONFIG_DIR": d.config})
        try:
            again.window()
            reopened = wait_until("the panel's window again", lambda: panel_window("Properties"))
            assert wait_until("the same place", lambda: window_geometry(reopened)[:2] == moved[:2] or None)
            rx, ry, _, _ = window_geometry(reopened)
            xdotool("mousemove", rx + 320 - 16, ry + 9)
            frames_later(again)
            xdotool("click", 1)
            wait_until("the window gone", lambda: panel_window("Properties") is None)
            quit_program(again)
            assert stored_layout(d)["floating"] == [], stored_layout(d)
        finally:
            again.cleanup()
    finally:
        d.cleanup()


def floated_properties(d, rect):
    """The properties floated to `rect` (its corners) in a window of their own, in the tool-sets
    workspace: that window, its place and size on the screen, and the main window's corner."""
    main = d.window()
    assert d.call("engine.execute", {"command": "ui.workspace.toolsets"})["ok"]
    assert dock(d, ["float", "properties", rect])["ok"]
    window = wait_until("the panel's own window", lambda: panel_window("Properties"))
    x, y, w, h = wait_until("its size", lambda: (lambda g: g if list(g[2:]) == [rect[2] - rect[0], rect[3] - rect[1]] else None)(window_geometry(window)))
    mx, my, _, _ = window_geometry(main)
    return window, (x, y, w, h), (mx, my)


def test_tabs_join_the_window_escape_minimise_and_resize(program):
    d = Desktop(program)
    try:
        window, (x, y, w, h), (mx, my) = floated_properties(d, [300, 200, 620, 500])

        # Layers, dragged from the main window onto the window's tab bar, joins it as a tab.
        lx, ly, lw, lh = settled_element(d, "tab", "Layers")["rect"]
        start = (int(mx + lx + lw / 2), int(my + ly + lh / 2))
        end = (x + 140, y + 18 + 13)
        # While it is held there, the window shows where it lands: the group it joins is
        # outlined down to its bottom edge, far from the ghost beside the pointer.
        before = window_shot(d, window, "before.png")
        before_pixels = window_pixels(d, window, "before")
        press_drag([start] + [(start[0] + (end[0] - start[0]) * i // 8, start[1] + (end[1] - start[1]) * i // 8)
                              for i in range(1, 9)], release=False)
        frames_later(d, 3)
        held = window_shot(d, window, "held.png")
        assert differing(before, held, 0, h - 8, 100, 8) > 0, "no drop preview in the panel window"
        # The line where it goes stands in the tab bar, as in the main window: after the
        # window's only tab (the bar's top and bottom rows are left to the outline).
        line = line_columns(before_pixels, window_pixels(d, window, "held"), 12, w - 12, 18 + 4, 18 + 22)
        assert 1 <= len(line) <= 3 and line[-1] - line[0] == len(line) - 1, line
        xdotool("mouseup", 1)
        input_taken()
        wait_until("layers in the window", lambda: dock_state(d) == [["properties", "layers"]] or None)

        # A tab moved along the window's own bar shows only the line where it would go,
        # not its group, which it does not leave; Escape leaves the tabs as they were.
        px, py, pw, ph = settled_element(d, "tab", "Properties")["rect"]
        qx, qy, qw, qh = settled_element(d, "tab", "Layers")["rect"]
        start = (int(mx + px + pw / 2), int(my + py + ph / 2))
        end = (int(mx + qx + qw + 20), start[1])
        before = window_shot(d, window, "before-own.png")
        before_pixels = window_pixels(d, window, "before-own")
        press_drag([start] + [(start[0] + (end[0] - start[0]) * i // 6, start[1]) for i in range(1, 7)],
                   release=False)
        frames_later(d, 3)
        held = window_shot(d, window, "held-own.png")
        line = line_columns(before_pixels, window_pixels(d, window, "held-own"), 12, w - 12, 18 + 4, 18 + 22)
        assert 1 <= len(line) <= 3 and abs(line[0] - (qx + qw - (x - mx))) <= 3, (line, qx + qw - (x - mx))
        assert differing(before, held, 0, h - 8, 100, 8) == 0, "its own group highlighted"
        # Ctrl held, the drag is offered no target: the line goes.
        xdotool("keydown", "ctrl")
        frames_later(d, 3)
        assert line_columns(before_pixels, window_pixels(d, window, "held-ctrl"), 12, w - 12, 18 + 4, 18 + 22) == [], \
            "a target shown with Ctrl held"
        xdotool("keyup", "ctrl")
        xdotool("key", "Escape")
        frames_later(d)
        xdotool("mouseup", 1)
        frames_later(d, 4)
        assert dock_state(d) == [["properties", "layers"]], dock_state(d)

        # Escape during a drag of one of its tabs leaves everything where it was.
        lx, ly, lw, lh = settled_element(d, "tab", "Layers")["rect"]
        start = (int(mx + lx + lw / 2), int(my + ly + lh / 2))
        press_drag([start] + [(start[0] + 30 * i, start[1] + 20 * i) for i in range(1, 6)], release=False)
        xdotool("key", "Escape")
        frames_later(d)
        xdotool("mousemove", start[0] + 200, start[1] + 150)
        frames_later(d)
        xdotool("mouseup", 1)
        frames_later(d, 4)  # time for a wrong drop to show
        assert dock_state(d) == [["properties", "layers"]] and len(panel_windows()) == 1, dock_state(d)

        # Escape during a bar drag puts the window back where the drag began.
        press_drag([(x + 60, y + 8)] + [(x + 60 + 20 * i, y + 8 + 10 * i) for i in range(1, 6)], release=False)
        wait_until("the window following the pointer", lambda: window_geometry(window)[0] > x + 50 or None)
        xdotool("key", "Escape")
        frames_later(d)
        xdotool("mouseup", 1)
        wait_until("the window back", lambda: window_geometry(window)[:2] == (x, y) or None)

        # Minimised, only its bar and tab bar are left; expanded, its size is back.
        minimised = dock(d, {"action": {"SetMinimized": {"panel": "properties", "minimized": True}}})
        assert minimised["ok"], minimised
        wait_until("the window minimised", lambda: window_geometry(window)[3] == 44 or None)
        expanded = dock(d, {"action": {"SetMinimized": {"panel": "properties", "minimized": False}}})
        assert expanded["ok"], expanded
        wait_until("the window expanded", lambda: window_geometry(window)[2:] == (320, 300) or None)

        # Without a frame of the window manager, its own edges resize it.
        corner = (x + 320 - 3, y + 300 - 3)
        press_drag([corner] + [(corner[0] + 10 * i, corner[1] + 8 * i) for i in range(1, 7)])
        wait_until("the window resized", lambda: window_geometry(window) == (x, y, 380, 348) or None)

        # One of its two tabs dragged out past the main window opens a window of its own there.
        lx, ly, lw, lh = settled_element(d, "tab", "Layers")["rect"]
        gx = settled_element(d, "tab", "Properties")["rect"][0]  # the group's left edge
        start = (int(mx + lx + lw / 2), int(my + ly + lh / 2))
        end = (1540, 500)
        press_drag([start] + [(start[0] + (end[0] - start[0]) * i // 8, start[1] + (end[1] - start[1]) * i // 8)
                              for i in range(1, 9)])
        wait_until("the torn-out tab's window", lambda: len(panel_windows()) == 2 or None)
        torn = [w for w in panel_windows() if w != window][0]
        assert wait_until("two windows", lambda: dock_state(d) == [["properties"], ["layers"]] or None)
        tx, ty, _, _ = window_geometry(torn)
        # It hangs from the point of its group that was taken.
        assert abs(tx - (end[0] - (lx + lw / 2 - gx))) <= 2 and abs(ty - (end[1] - lh / 2)) <= 2, \
            window_geometry(torn)
        quit_program(d)
        first, second = stored_layout(d)["floating"]
        assert first["native"] == [float(x), float(y), float(x) + 380, float(y) + 348], first  # corners
        assert [first["rect"][2] - first["rect"][0], first["rect"][3] - first["rect"][1]] == [380.0, 348.0], first
        assert second["native"][:2] == [float(tx), float(ty)], second
    finally:
        d.cleanup()


def test_a_lone_group_window_minimises_and_expands_from_its_tab_menu(program):
    """A floating window that holds one group offers Minimize in its tab's menu; minimised
    to its bar and tab bar, the menu offers Expand instead, and a click on the tab brings
    the window back to its size."""
    d = Desktop(program)
    try:
        window, (x, y, w, h), (mx, my) = floated_properties(d, [200, 150, 520, 550])

        def tab_centre():
            tx, ty, tw, th = tabs(d)["Properties"]
            return int(mx + tx + tw / 2), int(my + ty + th / 2)

        def menu_of_tab():
            """Right-clicks the window's tab: the entries of the menu it opens."""
            xdotool("mousemove", *tab_centre())
            frames_later(d)
            xdotool("click", 3)
            return wait_until("the tab's menu", lambda: {e["label"]: e for e in d.call(
                "ui.elements", {"role": "menuitem"})["result"]} or None)

        entries = menu_of_tab()
        assert "Minimize" in entries and "Expand" not in entries and "Float Tab Group" not in entries, entries
        # The menu is drawn in the panel's window, counted from its corner.
        ex, ey, ew, eh = entries["Minimize"]["rect"]
        xdotool("mousemove", int(x + ex + ew / 2), int(y + ey + eh / 2))
        frames_later(d)
        xdotool("click", 1)
        wait_until("the window minimised", lambda: window_geometry(window)[3] == 44 or None)
        entries = menu_of_tab()
        assert "Expand" in entries and "Minimize" not in entries, entries
        # The first click may only close the menu; a click on the tab of a window already
        # expanded changes nothing.
        for _ in range(2):
            xdotool("mousemove", *tab_centre())
            frames_later(d)
            xdotool("click", 1)
            frames_later(d, 3)
        wait_until("the window expanded", lambda: window_geometry(window)[2:] == (320, 400) or None)
        d.check_alive()
    finally:
        d.cleanup()


def test_a_window_dragged_by_its_only_tab_shows_where_it_docks(program):
    """The only tab of a panel's window drags the whole window; held over a tab bar of the
    main window, the line where it would go shows there, and let go it docks."""
    d = Desktop(program)
    try:
        window, (x, y, w, h), (mx, my) = floated_properties(d, [300, 200, 620, 500])
        main = d.window()
        px, py, pw, ph = settled_element(d, "tab", "Properties")["rect"]
        lx, ly, lw, lh = settled_element(d, "tab", "Layers")["rect"]
        start = (int(mx + px + pw / 2), int(my + py + ph / 2))
        # Far enough beyond the Layers tab that the window, held by its tab, leaves the
        # place of the line uncovered.
        end = (int(mx + lx + lw + pw + 20), int(my + ly + lh / 2))
        before = window_pixels(d, main, "main-before")
        press_drag([start] + [(start[0] + (end[0] - start[0]) * i // 8, start[1] + (end[1] - start[1]) * i // 8)
                              for i in range(1, 9)], release=False)
        wait_until("the window following the pointer", lambda: window_geometry(window)[0] > x + 100 or None)
        frames_later(d, 3)
        line = line_columns(before, window_pixels(d, main, "main-held"), int(lx + lw) - 6, int(lx + lw) + 6,
                            int(ly) + 4, int(ly + lh) - 4)
        assert line, "no drop target shown for the dragged window"
        xdotool("mouseup", 1)
        input_taken()
        wait_until("the window docked", lambda: dock_state(d) == [] or None)
        wait_until("its window closed", lambda: panel_windows() == [] or None)
    finally:
        d.cleanup()


def dock_state(d):
    """The panels of each floating window as the stored interface record has them now."""
    reply = d.call("ui.inspect")
    assert reply["ok"], reply
    floating = reply["result"]["ui"]["docking"]["layout"]["floating"]
    return [w.get("panels") or tree_panels(w["root"]) for w in floating]


if __name__ == "__main__":
    run([test_a_floated_group_lives_in_a_window_of_its_own, test_tabs_join_the_window_escape_minimise_and_resize,
         test_a_lone_group_window_minimises_and_expands_from_its_tab_menu,
         test_a_window_dragged_by_its_only_tab_shows_where_it_docks])
