"""The status bar clicked as a user clicks it: a drafting toggle turns its system variable
over and its button's look follows, a layout tab makes its layout current and the Model tab
returns to model space, a layout the bar has no room for is picked from its list, the
MODEL/PAPER switch enters a viewport whose lock the bar then
switches, the annotation scale is picked from its list, and the polar toggle's right-click
menu sets the polar angle (turning ortho off) while the object snap menu switches a mode
and stays open, with F3, F7 and F8 still switching their aids over it."""
import os
import shutil
import subprocess
import tempfile

from desktop_harness import Desktop, elements, execute, run, wait_until, xdotool, frames_later
from desktop_harness import click_element as click, shown_element as element

DXF = "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5\n0\nENDSEC\n0\nEOF\n"


def getvar(d, name):
    return execute(d, "getvar", {"name": name})["value"]


def settings(d):
    reply = d.call("engine.execute", {"command": "getvar", "params": {"name": "ORTHOMODE"}})
    assert reply["ok"], reply
    return reply["state"]["settings"]


def current_layout(d):
    rows = [r["name"] for r in execute(d, "layout.list") if r["current"]]
    return rows[0] if rows else "Model"


def shot(d, window, name):
    """A picture of the program's window, in the coordinates of its controls."""
    path = os.path.join(d.root, name)
    subprocess.run(["import", "-window", window, path], check=True, capture_output=True)
    return path


def crop(d, path, e, name):
    """The element's rectangle cut out of a screenshot, as the pixels' text."""
    x, y, w, h = (int(v) for v in e["rect"])
    out = os.path.join(d.root, name)
    subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", out], check=True)
    return subprocess.run(["convert", out, "txt:-"], check=True, capture_output=True, text=True).stdout


def distinct_colours(d, path, e, name):
    return len({line.split()[2] for line in crop(d, path, e, name).splitlines()[1:]})


def start(program):
    root = tempfile.mkdtemp(prefix="quodra-status-")
    path = os.path.join(root, "plan.dxf")
    with open(path, "w") as f:
        f.write(DXF)
    d = Desktop(program, [path])
    window = d.focused_window(500, 300)
    wait_until("the drawing read", lambda: (d.call("drawing.inspect").get("result") or {}).get("entityCount") == 1)
    return d, window, root


def test_toggle_and_layout_tabs(program):
    d, window, root = start(program)
    try:
        grid = element(d, "button", "Grid (F7)")
        before = getvar(d, "GRIDMODE")
        assert grid["selected"] == bool(before), grid
        shot_before = shot(d, window, "before.png")
        assert distinct_colours(d, shot_before, grid, "grid-before.png") > 3, "the grid icon is drawn"
        bar = element(d, "statusbar", "Status Bar")
        for label in ("Snap Mode (F9)", "Ortho Mode (F8)", "Polar Tracking (F10)", "Object Snap (F3)",
                      "Dynamic Input (F12)", "Drafting Settings"):
            b = element(d, "button", label)
            assert bar["rect"][1] <= b["rect"][1] and b["rect"][1] + b["rect"][3] <= bar["rect"][1] + bar["rect"][3], b

        click(window, grid)
        wait_until("GRIDMODE turned over by the toggle", lambda: getvar(d, "GRIDMODE") == 1 - before, timeout=10)
        echo = "<Grid off>" if before else "<Grid on>"
        assert echo in d.call("cmdline.state")["result"]["history"], "echoed as the typed command is"
        wait_until("the button showing the new state",
                   lambda: element(d, "button", "Grid (F7)")["selected"] == (before == 0), timeout=10)
        xdotool("mousemove", "--window", window, 500, 300)
        shot_after = shot(d, window, "after.png")
        assert crop(d, shot_before, grid, "a.png") != crop(d, shot_after, grid, "b.png"), "the toggle's look follows"

        # A layout tab and back to Model.
        made = execute(d, "layout.new")
        name = made["name"]
        tab = element(d, "tab", name)
        assert tab["selected"] is False
        click(window, tab)
        wait_until("the layout made current by its tab", lambda: current_layout(d) == name, timeout=10)
        paper = element(d, "button", "PAPER")
        click(window, paper)
        wait_until("a viewport entered by the switch", lambda: elements(d, "button", "MODEL"), timeout=10)
        lock = element(d, "button", "Viewport locked")
        click(window, lock)
        wait_until("the entered viewport locked",
                   lambda: element(d, "button", "Viewport locked")["selected"] != lock["selected"], timeout=10)
        click(window, element(d, "tab", "Model"))
        wait_until("model space made current by its tab", lambda: current_layout(d) == "Model", timeout=10)
        assert element(d, "tab", "Model")["selected"] is True

        # More layouts than the bar holds: those without a tab are picked from the list.
        names = [execute(d, "layout.new")["name"] for _ in range(30)]
        more = wait_until("the overflow button", lambda: [e for e in elements(d, "button", "Layout list")
                                                          if e["visible"]] or None)[0]
        click(window, more)
        listed = wait_until("the layout list", lambda: [e for e in elements(d, "listitem") if e["visible"]] or None)
        tabbed = {e["label"] for e in elements(d, "tab")}
        hidden = [e for e in listed if e["label"] in names and e["label"] not in tabbed]
        assert hidden, (listed, tabbed)
        click(window, hidden[0])
        wait_until("the listed layout made current", lambda: current_layout(d) == hidden[0]["label"], timeout=10)
        wait_until("its tab shown", lambda: elements(d, "tab", hidden[0]["label"]), timeout=10)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_toggle_context_menus(program):
    d, window, root = start(program)
    try:
        execute(d, "ortho", {"on": True})
        assert getvar(d, "ORTHOMODE") == 1
        click(window, element(d, "button", "Polar Tracking (F10)"), button=3)
        click(window, element(d, "radio", "22.5\u00b0"))
        wait_until("POLARANG set from the menu", lambda: abs(getvar(d, "POLARANG") - 22.5) < 1e-9, timeout=10)
        aids = settings(d)
        assert not aids["orthomode"] and aids["polarmode"], aids
        wait_until("the polar menu closed", lambda: not elements(d, "radio", "22.5\u00b0"), timeout=10)

        click(window, element(d, "button", "Annotation scale"))
        click(window, element(d, "listitem", "1:50"))
        wait_until("CANNOSCALE picked in the bar", lambda: getvar(d, "CANNOSCALE") == "1:50", timeout=10)

        osmode = getvar(d, "OSMODE")
        click(window, element(d, "button", "Object Snap (F3)"), button=3)
        endpoint = element(d, "checkbox", "Endpoint")
        assert endpoint["selected"] == bool(osmode & 1)
        click(window, endpoint)
        wait_until("OSMODE switched by the menu", lambda: getvar(d, "OSMODE") == osmode ^ 1, timeout=10)
        assert elements(d, "checkbox", "Midpoint"), "the object snap menu stays open"
        # The function keys still switch the drafting aids while it is open.
        before = {name: getvar(d, name) for name in ("OSMODE", "GRIDMODE", "ORTHOMODE")}
        for key in ("F3", "F7", "F8"):
            xdotool("key", key)
            frames_later(d)
        wait_until("F3, F7 and F8 taken over the open menu", lambda: (
            getvar(d, "OSMODE") == before["OSMODE"] ^ 16384 and getvar(d, "GRIDMODE") == 1 - before["GRIDMODE"]
            and getvar(d, "ORTHOMODE") == 1 - before["ORTHOMODE"]), timeout=10)
        assert elements(d, "checkbox", "Midpoint"), "the object snap menu stays open"
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_toggle_and_layout_tabs, test_toggle_context_menus])
