"""Panels dragged by their tabs with the pointer land where they were dropped: beside the
drawing, as a tab of another group, back from floating, into the dock on the other side
and back again, or moved there from the tab's menu; workspace.json keeps the tree and
the next start shows it again. A damaged workspace.json is left as it is, and the default panels
show with a notice."""
import json
import os
import shutil
import subprocess
import tempfile

from desktop_harness import Desktop, frames_later, input_taken, run, shown_element, wait_until, xdotool



def tabs(d):
    """The dock's tabs by label: (x, y, width, height) in window points."""
    reply = d.call("ui.elements", {"role": "tab"})
    assert reply["ok"], reply
    return {e["label"]: e["rect"] for e in reply["result"]}


def settled_tabs(d, needed):
    """The tabs once the window's bars have settled: the same twice in a row, `needed` among them."""
    last = {}

    def check():
        nonlocal last
        now = tabs(d)
        same = now == last and all(label in now for label in needed)
        last = now
        return now if same else None

    return wait_until("the dock's tabs to settle", check, step=0.4)


def canvas(d):
    reply = d.call("ui.elements", {"role": "canvas"})
    assert reply["ok"] and len(reply["result"]) == 1, reply
    return reply["result"][0]["rect"]


def centre(rect):
    x, y, w, h = rect
    return int(x + w / 2), int(y + h / 2)


def drag(window, start, end, steps=8):
    xdotool("mousemove", "--window", window, *start)
    input_taken()
    xdotool("mousedown", 1)
    input_taken()
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i // steps
        y = start[1] + (end[1] - start[1]) * i // steps
        xdotool("mousemove", "--window", window, x, y)
        input_taken()
    xdotool("mouseup", 1)
    input_taken()


def quit_program(d):
    d.proc.terminate()  # a close request, like the window's close button
    assert d.proc.wait(15) == 0, d.proc.stderr.read()


def stored_layout(d):
    return json.load(open(os.path.join(d.config, "workspace.json")))["workspace"]["docking"]["layout"]


def node(tree):
    return next(iter(tree.items()))


def find_split_with(tree, first_panels, second_panels):
    """The split whose first child is the tab group of `first_panels` and whose second is
    that of `second_panels`."""
    kind, data = node(tree)
    if kind != "Split":
        return None
    (a, a_data), (b, b_data) = node(data["first"]), node(data["second"])
    if (a, b) == ("Tabs", "Tabs") and a_data["panels"] == first_panels and b_data["panels"] == second_panels:
        return data
    return find_split_with(data["first"], first_panels, second_panels) or find_split_with(
        data["second"], first_panels, second_panels)


def test_dragged_tabs_land_where_dropped_and_stay(program):
    d = Desktop(program)
    try:
        window = d.window()
        assert d.call("engine.execute", {"command": "ui.workspace.toolsets"})["ok"]
        shown = settled_tabs(d, ["Properties", "Layers"])
        area = canvas(d)

        # Properties onto the left edge of the drawing: a group of its own beside it.
        drag(window, centre(shown["Properties"]), (int(area[0] + 12), int(area[1] + area[3] / 2)))
        moved = wait_until("properties beside the drawing",
                           lambda: (lambda t: t if t["Properties"][0] < canvas(d)[0] else None)(tabs(d)))

        # Layers onto the properties' tab bar, just after its tab: a second tab there.
        x, y, w, h = moved["Properties"]
        drag(window, centre(moved["Layers"]), (int(x + w + 30), int(y + h / 2)))
        joined = wait_until("layers beside properties",
                            lambda: (lambda t: t if abs(t["Layers"][1] - t["Properties"][1]) < 1 and
                                     t["Layers"][0] > t["Properties"][0] else None)(tabs(d)))
        assert joined["Layers"][0] < canvas(d)[0], joined
        quit_program(d)

        layout = stored_layout(d)
        split = find_split_with(layout["root"], ["properties", "layers"], ["canvas"])
        assert split is not None, json.dumps(layout["root"])
        assert layout["floating"] == [], layout

        again = Desktop(program, env={"VANTEL_CONFIG_DIR": d.config})
        try:
            again.window()
            after = settled_tabs(again, ["Layers", "Properties"])
            assert after["Layers"][0] < canvas(again)[0] and after["Properties"][0] < canvas(again)[0], after
            quit_program(again)
            assert stored_layout(d) == layout
        finally:
            again.cleanup()
    finally:
        d.cleanup()


def test_a_panel_floated_from_its_menu_docks_again_by_its_tab(program):
    d = Desktop(program)
    try:
        window = d.window()
        assert d.call("engine.execute", {"command": "ui.workspace.toolsets"})["ok"]
        shown = settled_tabs(d, ["Layers", "Properties"])
        # The tab's menu opens at the pointer; its first entry floats the panel.
        x, y = centre(shown["Layers"])
        xdotool("mousemove", "--window", window, x, y)
        frames_later(d)
        xdotool("click", 3)
        frames_later(d, 4)  # the menu is laid out hidden in its first frame
        xdotool("mousemove", "--window", window, x + 30, y + 16)
        frames_later(d)
        xdotool("click", 1)
        # Properties, alone in the column now, moves up; layers shows in its window below.
        floated = wait_until("layers floating", lambda: (lambda t: t if t["Properties"][1] == shown["Layers"][1]
                                                         and t["Layers"][1] > t["Properties"][1] + 20 else None)(tabs(d)))
        # With one layer to show the panel floats no taller than its rows and tools need
        # (and its bars): lower than the group it left, never below its least height.
        [window_record] = d.call("ui.inspect")["result"]["ui"]["docking"]["layout"]["floating"]
        left, top, right, bottom = window_record["rect"]
        assert 126 <= bottom - top < shown["Properties"][1] - shown["Layers"][1] - 40, window_record

        # Its tab dragged onto the properties' tab bar docks it there again.
        px, py, pw, ph = floated["Properties"]
        drag(window, centre(floated["Layers"]), (int(px + pw + 30), int(py + ph / 2)))
        wait_until("layers beside properties again",
                   lambda: (lambda t: t if abs(t["Layers"][1] - t["Properties"][1]) < 1 else None)(tabs(d)))
        quit_program(d)
        layout = stored_layout(d)
        assert layout["floating"] == [], layout
    finally:
        d.cleanup()


def test_the_group_menu_opens_on_the_empty_part_of_a_tab_bar(program):
    """The bar beside the tabs is the group's drag handle: its menu holds the group's
    entries only, and Close Tab Group closes the group."""
    d = Desktop(program)
    try:
        window = d.window()
        assert d.call("engine.execute", {"command": "ui.workspace.toolsets"})["ok"]
        shown = settled_tabs(d, ["Layers", "Properties"])
        x, y, w, h = shown["Properties"]
        xdotool("mousemove", "--window", window, int(x + w + 30), int(y + h / 2))
        frames_later(d)
        xdotool("click", 3)
        close = shown_element(d, "menuitem", "Close Tab Group")
        labels = [e["label"] for e in d.call("ui.elements", {"role": "menuitem"})["result"] if e["visible"]]
        assert "Float Tab Group" in labels and "Float Panel" not in labels and "Close Panel" not in labels, labels
        xdotool("mousemove", "--window", window, *centre(close["rect"]))
        frames_later(d)
        xdotool("click", 1)
        wait_until("the properties closed", lambda: "Properties" not in tabs(d) or None)
        assert "Layers" in tabs(d)
    finally:
        d.cleanup()


def live_layout(d):
    reply = d.call("ui.inspect")
    assert reply["ok"], reply
    return reply["result"]["ui"]["docking"]["layout"]


def left_groups(layout):
    """The panels of each group of the dock at the left."""
    kind, data = node(layout["root"])
    kind, dock = node(data["first"])
    assert kind == "Dock" and dock["side"] == "Start", layout
    return [g["panels"] for c in dock["columns"] for g in c["groups"]]


def test_a_panel_taken_to_the_other_dock_and_back_leaves_the_layout_as_it_was(program):
    d = Desktop(program)
    try:
        window = d.window()
        assert d.call("engine.execute", {"command": "ui.workspace.toolsets"})["ok"]
        shown = settled_tabs(d, ["Tool Sets", "Layers", "Properties"])
        before = live_layout(d)
        assert left_groups(before) == [["toolSets"]], before

        def beside_tool_sets():
            t = tabs(d)
            return t if abs(t["Layers"][1] - t["Tool Sets"][1]) < 1 and t["Layers"][0] < canvas(d)[0] else None

        def back_above_properties(t):
            # Dropped on the top of the properties' body: a group of its own above it again.
            px, py, pw, ph = t["Properties"]
            drag(window, centre(t["Layers"]), (int(px + 60), int(py + ph + 12)))
            wait_until("layers back in its dock", lambda: (lambda t: t if t["Layers"][0] > canvas(d)[0] and
                                                          t["Layers"][1] < t["Properties"][1] else None)(tabs(d)))
            assert live_layout(d)["root"] == before["root"], json.dumps(live_layout(d)["root"])

        # Layers dragged onto the tool sets' tab bar, in the dock on the other side.
        x, y, w, h = shown["Tool Sets"]
        drag(window, centre(shown["Layers"]), (int(x + w + 30), int(y + h / 2)))
        moved = wait_until("layers beside the tool sets", beside_tool_sets)
        assert left_groups(live_layout(d)) == [["toolSets", "layers"]]
        back_above_properties(moved)

        # The same by the tab's menu: Move Panel to Group, then the tool sets (the first
        # group offered) in the list that opens beside it.
        x, y = centre(settled_tabs(d, ["Layers"])["Layers"])
        xdotool("mousemove", "--window", window, x, y)
        frames_later(d)
        xdotool("click", 3)
        ex, ey, ew, eh = shown_element(d, "menu", "Move Panel to Group")["rect"]
        xdotool("mousemove", "--window", window, int(ex + 20), int(ey + eh / 2))
        frames_later(d, 4)  # the hovered entry opens its list, laid out hidden first too
        for step in (0.5, 0.8, 1.0):  # along the entry, into the list
            xdotool("mousemove", "--window", window, int(ex + ew * step + (20 if step == 1.0 else 0)), int(ey + eh / 2))
            frames_later(d)
        tx, ty, tw, th = shown_element(d, "menuitem", "Tool Sets")["rect"]
        xdotool("mousemove", "--window", window, int(tx + tw / 2), int(ty + th / 2))
        frames_later(d)
        xdotool("click", 1)
        moved = wait_until("layers moved beside the tool sets by the menu", beside_tool_sets)
        assert left_groups(live_layout(d)) == [["toolSets", "layers"]]
        back_above_properties(moved)

        quit_program(d)
        assert stored_layout(d)["root"] == before["root"]
    finally:
        d.cleanup()


def test_a_damaged_workspace_file_is_kept_and_the_default_shown(program):
    config = tempfile.mkdtemp(prefix="quodra-e2e-config-")
    path = os.path.join(config, "workspace.json")
    damaged = '{"workspace": {"docking": {"layout": {"root": {"Tabs": '
    open(path, "w").write(damaged)
    d = Desktop(program, env={"VANTEL_CONFIG_DIR": config})
    try:
        d.window()
        wait_until("the drawing shown", lambda: d.call("ui.elements", {"role": "canvas"})["result"])
        assert canvas(d)[2] > 500, canvas(d)
        quit_program(d)
        assert "Quodra workspace:" in d.proc.stderr.read()
        assert open(path).read() == damaged
    finally:
        d.cleanup()
        shutil.rmtree(config, ignore_errors=True)


if __name__ == "__main__":
    run([test_dragged_tabs_land_where_dropped_and_stay, test_a_panel_floated_from_its_menu_docks_again_by_its_tab,
         test_the_group_menu_opens_on_the_empty_part_of_a_tab_bar,
         test_a_panel_taken_to_the_other_dock_and_back_leaves_the_layout_as_it_was,
         test_a_damaged_workspace_file_is_kept_and_the_default_shown])
