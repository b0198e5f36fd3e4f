"""The ribbon at the top of a new window, used as a user uses it: a click on a tab shows
that tab's panels, a click on Home's Line button and two clicks on the canvas draw a line,
the minimize button gives the ribbon's room back to the drawing, and the screenshots show
the tab row and the panels' icons drawn. The Arc and Text drop-downs open below their
buttons, their first entry whole."""
import os
import shutil
import subprocess
import tempfile

from desktop_harness import Desktop, frames_later, input_taken, run, shown_element, wait_until, xdotool

# One circle, so that a drawing is open and the line drawn stands beside something kept.
DXF = "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5\n0\nENDSEC\n0\nEOF\n"


def elements(d, role, label=None):
    params = {"role": role}
    if label is not None:
        params["label"] = label
    reply = d.call("ui.elements", params)
    assert reply["ok"], reply
    return [e for e in reply["result"] if e["visible"]]


def one(d, role, label):
    return wait_until(f"the {role} {label!r}", lambda: elements(d, role, label))[0]


def click_at(window, x, y):
    xdotool("mousemove", "--window", window, int(x), int(y))
    input_taken()  # the press must find the pointer over what it clicks
    xdotool("click", "1")
    input_taken()


def click(window, element):
    x, y, w, h = element["rect"]
    click_at(window, x + w / 2, y + h / 2)


def inspect(d):
    reply = d.call("drawing.inspect")
    return reply["result"] if reply.get("ok") else None


def window_origin(window):
    shell = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split())
    return int(shell["X"]), int(shell["Y"])


def colours_in(path, origin, rect):
    """How many different colours the screenshot holds inside a rectangle of the window."""
    x, y, w, h = rect
    crop = f"{int(w)}x{int(h)}+{int(x) + origin[0]}+{int(y) + origin[1]}"
    r = subprocess.run(["convert", path, "-crop", crop, "+repage", "-format", "%k", "info:"],
                       check=True, capture_output=True, text=True)
    return int(r.stdout.strip())


def crop_differs(a, b, origin, rect):
    x, y, w, h = rect
    crop = f"{int(w)}x{int(h)}+{int(x) + origin[0]}+{int(y) + origin[1]}"
    r = subprocess.run(["compare", "-metric", "AE", f"{a}[{crop}]", f"{b}[{crop}]", "null:"],
                       capture_output=True, text=True)
    return int(float(r.stderr.split()[0])) > w * h / 10


def test_tabs_buttons_and_minimize(program):
    root = tempfile.mkdtemp(prefix="quodra-ribbon-")
    path = os.path.join(root, "plan.dxf")
    with open(path, "w") as f:
        f.write(DXF)
    d = Desktop(program, [path])
    try:
        window = d.focused_window(800, 600)
        wait_until("the drawing read", lambda: (inspect(d) or {}).get("entityCount") == 1)
        home = one(d, "tab", "Home")
        assert home["selected"] is True, home
        line = one(d, "button", "Line")

        # The icons and labels of the panels are painted: a button holds many colours,
        # and the ribbon's room differs from the canvas under it.
        origin = window_origin(window)
        shot = d.screenshot("ribbon.png")
        assert colours_in(shot, origin, line["rect"]) > 8, "the Line button shows no icon"
        assert colours_in(shot, origin, home["rect"]) > 4, "the Home tab shows no text"

        click(window, one(d, "tab", "Insert"))
        wait_until("the Insert panels", lambda: elements(d, "button", "Attach"))
        assert one(d, "tab", "Insert")["selected"] is True
        assert not elements(d, "button", "Line"), "Home's panels are gone"

        click(window, one(d, "tab", "Home"))
        click(window, one(d, "button", "Line"))
        canvas = one(d, "canvas", "Canvas")
        cx, cy, cw, ch = canvas["rect"]
        click_at(window, cx + cw * 0.3, cy + ch * 0.5)
        click_at(window, cx + cw * 0.6, cy + ch * 0.7)
        xdotool("key", "Return")
        drawn = wait_until("the line drawn from the ribbon",
                           lambda: (lambda r: r if r and r["counts"].get("Line") == 1 else None)(inspect(d)))
        assert drawn["counts"] == {"Circle": 1, "Line": 1}, drawn

        # Minimized, only the tab row stays: the canvas takes the room of the panels.
        click(window, one(d, "button", "Minimize the ribbon"))
        wait_until("the ribbon minimized", lambda: not elements(d, "button", "Line"))
        top = wait_until("the canvas grown", lambda: [c for c in elements(d, "canvas") if c["rect"][1] < cy - 80])
        assert abs(top[0]["rect"][1] - (cy - 92)) < 1, (top[0]["rect"], cy)
        minimized = d.screenshot("minimized.png")
        assert crop_differs(shot, minimized, origin, line["rect"]), "the Line button is still drawn"
        click(window, one(d, "button", "Show the full ribbon"))
        one(d, "button", "Line")
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_drop_downs_open_below_their_buttons(program):
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        for button, first in (("Arc options", "3 Points"), ("Text options", "Multiline Text")):
            x, y, w, h = shown_element(d, "button", button)["rect"]
            xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
            frames_later(d)
            xdotool("click", "1")
            top = shown_element(d, "button", first)["rect"][1]
            assert top >= y + h + 2, f"{first} at {top}, over {button} down to {y + h}"
            xdotool("key", "Escape")
            wait_until("the list closed", lambda: not [e for e in elements(d, "button", first) if e["visible"]])
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_tabs_buttons_and_minimize, test_drop_downs_open_below_their_buttons])
