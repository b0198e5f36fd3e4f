"""Dock columns used with the pointer: a column collapsed to icons by its bar's button, a
tab dragged into the iconic column, its icon opening the panel beside the column, and a
panel dropped along the bottom of the drawing (beside it, as the program offers no window-edge
band); workspace.json keeps what was
done and the next start shows it again. The divider beside a column widens it when
dragged, lights under the pointer, and once clicked moves by the arrow keys."""
import json
import os
import subprocess

from desktop_harness import Desktop, frames_later, input_taken, run, wait_until
from test_dock_drag import canvas, centre, drag, quit_program, settled_tabs, stored_layout, tabs, xdotool


def click(window, x, y):
    xdotool("mousemove", "--window", window, int(x), int(y))
    input_taken()
    xdotool("click", 1)
    input_taken()


def columns(tree, side):
    kind, data = next(iter(tree.items()))
    if kind == "Dock":
        return data["columns"] if data["side"] == side else None
    if kind == "Split":
        return columns(data["first"], side) or columns(data["second"], side)
    return None


def test_iconic_column_flyout_and_window_edge(program):
    d = Desktop(program, base_fonts_only=True)
    try:
        window = d.window()
        assert d.call("engine.execute", {"command": "ui.workspace.toolsets"})["ok"]
        shown = settled_tabs(d, ["Properties", "Layers", "Tool Sets"])
        area = canvas(d)

        # The collapse button sits at the outer end of the bar above the right column.
        lx, ly, _, _ = shown["Layers"]
        right_edge = area[0] + area[2] + 4 + 300  # the drawing, the divider, the column
        click(window, right_edge - 9, ly - 7)
        iconic = wait_until("the right column as icons",
                            lambda: (lambda t: t if t["Layers"][2] < 60 and t["Properties"][2] < 60 else None)(tabs(d)))
        assert iconic["Properties"][1] > iconic["Layers"][1], iconic

        # Tool Sets dragged onto the layers icon joins that group of the iconic column.
        drag(window, centre(shown["Tool Sets"]), centre(iconic["Layers"]))
        joined = wait_until("tool sets as an icon",
                            lambda: (lambda t: t if t["Tool Sets"][2] < 60 else None)(tabs(d)))

        # Its icon opens it beside the column, as a tab of its group.
        click(window, *centre(joined["Tool Sets"]))
        flyout = wait_until("the flyout", lambda: (lambda t: t if t["Tool Sets"][2] > 60 else None)(tabs(d)))
        assert flyout["Tool Sets"][0] < joined["Tool Sets"][0], flyout
        shot = d.screenshot("dock_columns_flyout.png")
        # Escape closes it again.
        xdotool("key", "Escape")
        closed = wait_until("the flyout closed", lambda: (lambda t: t if t["Tool Sets"][2] < 60 else None)(tabs(d)))

        # Properties' icon dropped along the bottom of the main area: it lies below the
        # drawing, as wide as it.
        area = canvas(d)
        bottom = area[1] + area[3]
        drag(window, centre(closed["Properties"]), (int(area[0] + 40), int(bottom - 6)))
        below = wait_until("properties below the drawing",
                           lambda: (lambda t: t if t["Properties"][1] > canvas(d)[1] + 100 and
                                    t["Properties"][2] > 60 else None)(tabs(d)))
        assert abs(canvas(d)[0] - below["Properties"][0]) < 2, (canvas(d), below)
        quit_program(d)

        layout = stored_layout(d)
        icons = columns(layout["root"], "End")
        assert icons and icons[0]["iconic"] is True, json.dumps(layout["root"])
        groups = [g["panels"] for g in icons[0]["groups"]]
        assert groups == [["layers", "toolSets"]], groups
        assert icons[0]["groups"][0]["active"] == 1, icons  # the flyout's panel was shown
        assert columns(layout["root"], "Start") is None, json.dumps(layout["root"])

        def find_below(tree):
            kind, data = next(iter(tree.items()))
            if kind != "Split":
                return None
            first, second = next(iter(data["first"].items())), next(iter(data["second"].items()))
            if data["axis"] == "Vertical" and first == ("Tabs", {"active": 0, "panels": ["canvas"]}) and \
                    second == ("Tabs", {"active": 0, "panels": ["properties"]}):
                return data
            return find_below(data["first"]) or find_below(data["second"])

        assert find_below(layout["root"]) is not None, json.dumps(layout["root"])

        # The next start shows the icons again, the properties below the drawing.
        again = Desktop(program, env={"VANTEL_CONFIG_DIR": d.config}, base_fonts_only=True)
        try:
            again.window()
            after = settled_tabs(again, ["Layers", "Tool Sets", "Properties"])
            assert after["Layers"][2] < 60 and after["Tool Sets"][2] < 60, after
            assert after["Properties"][1] > canvas(again)[1] + 100, after
            quit_program(again)
            assert stored_layout(d) == layout
        finally:
            again.cleanup()
    finally:
        d.cleanup()


def right_column_width(d):
    reply = d.call("ui.inspect")
    assert reply["ok"], reply
    kind, split = next(iter(reply["result"]["ui"]["docking"]["layout"]["root"].items()))
    kind, inner = next(iter(split["second"].items()))
    kind, dock = next(iter(inner["second"].items()))
    assert kind == "Dock" and dock["side"] == "End", reply
    return dock["columns"][0]["width"]


def window_shot(d, window, name):
    path = os.path.join(d.root, name)
    subprocess.run(["import", "-window", window, path], check=True, capture_output=True)
    return path


def differing(a, b, x, y, w, h):
    """Pixels that differ between two screenshots inside the rectangle (window points)."""
    crop = f"[{w}x{h}+{x}+{y}]"
    r = subprocess.run(["compare", "-metric", "AE", a + crop, b + crop, "null:"], capture_output=True, text=True)
    return int(float(r.stderr.split()[0]))


def test_the_divider_beside_a_column_moves_by_the_pointer_and_the_arrow_keys(program):
    d = Desktop(program, base_fonts_only=True)
    try:
        window = d.window()
        assert d.call("engine.execute", {"command": "ui.workspace.toolsets"})["ok"]
        settled_tabs(d, ["Properties", "Layers"])
        area = canvas(d)
        width = right_column_width(d)
        x, y = int(area[0] + area[2] + 2), int(area[1] + area[3] / 2)
        xdotool("mousemove", "--window", window, x - 200, y)
        frames_later(d, 3)
        idle = window_shot(d, window, "divider_idle.png")
        xdotool("mousemove", "--window", window, x, y)
        frames_later(d, 3)
        lit = window_shot(d, window, "divider_lit.png")
        assert differing(idle, lit, x - 3, y - 80, 7, 60) > 100, "the divider does not light under the pointer"

        drag(window, (x, y), (x - 60, y))
        wider = wait_until("the column wider", lambda: (lambda w: w if w >= width + 50 else None)(right_column_width(d)))
        # A click on the divider gives it the keys: Left widens the column by a step, Right narrows it.
        click(window, x - int(wider - width), y)
        xdotool("key", "Left")
        wait_until("a step wider", lambda: right_column_width(d) == wider + 8)
        xdotool("key", "Right")
        xdotool("key", "Right")
        wait_until("two steps narrower", lambda: right_column_width(d) == wider - 8)
        quit_program(d)
        stored = stored_layout(d)["root"]["Split"]["second"]["Split"]["second"]["Dock"]
        assert stored["columns"][0]["width"] == wider - 8, stored
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_iconic_column_flyout_and_window_edge,
         test_the_divider_beside_a_column_moves_by_the_pointer_and_the_arrow_keys])
