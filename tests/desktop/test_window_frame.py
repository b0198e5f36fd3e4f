"""The window's own caption in the ribbon workspace: made without the system's frame,
the title row shows the drawing's title, a drag on it moves the window, a double click
fills the screen and another puts it back, a drag on the maximized row brings the
window back to its size under the pointer, the restore button puts it back, the close
button closes the program; in the tool-sets workspace the window asks for the system's
frame. The window carries the program's icon. The virtual display has no window
manager, so what the program does to its window is all there is."""
import re
import subprocess
import time

from desktop_harness import Desktop, frames_later, input_taken, run, wait_until


def xdo(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def geometry(window):
    out = xdo("getwindowgeometry", window)
    x, y = map(int, re.search(r"Position: (-?\d+),(-?\d+)", out).groups())
    w, h = map(int, re.search(r"Geometry: (\d+)x(\d+)", out).groups())
    return x, y, w, h


def decorations(window):
    """The decorations field of the window's Motif hints (absent: the system default)."""
    out = subprocess.run(["xprop", "-id", window, "_MOTIF_WM_HINTS"], capture_output=True, text=True).stdout
    values = re.findall(r"0x[0-9a-f]+|\d+", out.split("=", 1)[1]) if "=" in out else []
    return int(values[2], 0) if len(values) >= 3 else None


def element(d, label):
    found = [e for e in d.call("ui.elements", {"label": label})["result"] if e["label"] == label]
    return found[0] if found else None


def brightest(shot, x, y, w, h):
    out = subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "-colorspace", "gray", "-format",
                          "%[fx:maxima]", "info:"], check=True, capture_output=True, text=True).stdout
    return float(out)


def grey_rows(shot, x, y, w, h):
    raw = subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-colorspace", "gray", "-depth", "8",
                          "gray:-"], check=True, capture_output=True).stdout
    return [raw[i * w:(i + 1) * w] for i in range(h)]


def drag(x, y, dx, dy):
    xdo("mousemove", str(x), str(y))
    input_taken()
    xdo("mousedown", "1")
    input_taken()
    for i in range(1, 6):
        xdo("mousemove", str(x + dx * i // 5), str(y + dy * i // 5))
        input_taken()
    xdo("mouseup", "1")
    input_taken()


def test_own_caption(program):
    d = Desktop(program, ["--sample"])
    try:
        window = d.window()
        assert decorations(window) == 0
        icon = subprocess.run(["xprop", "-id", window, "-f", "_NET_WM_ICON", "32c", " $0, $1\n", "_NET_WM_ICON"],
                              capture_output=True, text=True).stdout
        assert re.search(r"\s256, 256$", icon.strip()), icon
        wait_until("the title", lambda: xdo("getwindowname", window).strip() == "Quodra      Bracket.dwg")

        title = wait_until("the title row", lambda: element(d, "Title Bar"))
        close = element(d, "Close")
        assert close and element(d, "Minimize") and element(d, "Maximize"), d.call("ui.elements")["result"]
        x0, y0, w0, h0 = geometry(window)
        # The close button's cross is drawn in light ink on the dark row (its top edge,
        # above the cross, is the row's own colour).
        cx, cy, cw, ch = close["rect"]
        shot = d.screenshot("caption.png")
        assert brightest(shot, x0 + int(cx), y0 + int(cy), int(cw), int(ch)) > 0.6
        assert brightest(shot, x0 + int(cx), y0 + int(cy) + 1, int(cw), 3) < 0.6
        # The Minimize bar is one row at the full glyph colour, not two rows blended
        # half-way into the row's own.
        mx, my, mw, mh = element(d, "Minimize")["rect"]
        rows = grey_rows(shot, x0 + int(mx), y0 + int(my), int(mw), int(mh))
        ground, ink = min(min(r) for r in rows), max(max(r) for r in rows)
        assert ink > 0.7 * 255, ink
        lit = [i for i, r in enumerate(rows) if max(r) > ground + 0.25 * (ink - ground)]
        assert len(lit) == 1, lit

        # A drag on the empty row moves the window by the pointer's travel.
        tx, ty, tw, th = title["rect"]
        drag(x0 + int(tx) + 200, y0 + int(ty) + int(th) // 2, 120, 70)
        assert wait_until("the move", lambda: geometry(window)[:2] == (x0 + 120, y0 + 70) or None), geometry(window)
        assert geometry(window)[2:] == (w0, h0)

        # The top left corner resizes the window; the opposite corner stays.
        x1, y1, _, _ = geometry(window)
        drag(x1 + 1, y1 + 1, -60, -40)
        wait_until("the resize", lambda: geometry(window) == (x1 - 60, y1 - 40, w0 + 60, h0 + 40))
        drag(x1 - 60 + 1, y1 - 40 + 1, 60, 40)
        wait_until("the resize back", lambda: geometry(window) == (x1, y1, w0, h0))

        # A double click fills the screen (1600 × 1000); on the maximized row another
        # puts the window back: the press that begins it moves nothing.
        def double_click(what, want):
            x, y, _, _ = geometry(window)
            xdo("mousemove", str(x + int(tx) + 200), str(y + int(ty) + 10))
            frames_later(d)
            time.sleep(0.5)  # apart from an earlier pair, which would make this a third and fourth click
            xdo("click", "--repeat", "2", "--delay", "80", "1")
            assert wait_until(what, lambda: geometry(window) == want or None), geometry(window)

        def maximize():
            double_click("maximize", (0, 0, 1600, 1000))
        maximize()
        double_click("the double click out of maximized", (x1, y1, w0, h0))
        maximize()
        # A drag on the maximized row brings the window back to its size under the
        # pointer, halfway along it as the pointer was on the screen, and carries it on.
        drag(800, int(ty) + 10, 90, 90)
        assert wait_until("the drag out of maximized", lambda: geometry(window) == (800 - w0 // 2 + 90, 90, w0, h0)
                          or None), geometry(window)
        assert element(d, "Maximize")
        # Maximized again, the restore button puts it back where the drag left it.
        x1, y1, _, _ = geometry(window)
        maximize()
        # The buttons are laid out again at the new width (the close button is 46 wide).
        restore = wait_until("the restore button", lambda: (e := element(d, "Restore Down")) and
                           e["rect"][0] + e["rect"][2] == 1600 - 46 and e)
        rx, ry, rw, rh = restore["rect"]
        xdo("mousemove", str(int(rx + rw / 2)), str(int(ry + rh / 2)))
        frames_later(d)
        xdo("click", "1")
        wait_until("restore", lambda: geometry(window) == (x1, y1, w0, h0))

        # The close button ends the program through the close flow.
        x2, y2, _, _ = geometry(window)
        close = wait_until("the close button", lambda: (e := element(d, "Close")) and e["rect"][0] + e["rect"][2] == w0 and e)
        cx, cy, cw, ch = close["rect"]
        xdo("mousemove", str(x2 + int(cx + cw / 2)), str(y2 + int(cy + ch / 2)))
        frames_later(d)
        xdo("click", "1")
        assert d.proc.wait(15) == 0
    finally:
        d.cleanup()


def test_tool_sets_keep_the_system_frame(program):
    d = Desktop(program)
    try:
        window = d.window()
        wait_until("the title row", lambda: element(d, "Title Bar"))
        r = d.call("engine.execute", {"command": "ui.workspace.toolsets", "params": {}})
        assert r["ok"], r
        wait_until("the system frame", lambda: decorations(window) == 1)
        wait_until("the title row gone", lambda: element(d, "Title Bar") is None)
        assert d.call("engine.execute", {"command": "ui.workspace.ribbon", "params": {}})["ok"]
        wait_until("the own caption", lambda: decorations(window) == 0)
        wait_until("the title row back", lambda: element(d, "Title Bar"))
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_own_caption, test_tool_sets_keep_the_system_frame])
