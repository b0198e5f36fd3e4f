"""The interface scale stored in the profile zooms the whole interface: at 2 the bars are
drawn twice as tall on the screen, and a click on the canvas still lands on the drawing
point under the pointer, its snap marker shown where the pointer is. A floating panel's
window is zoomed alike: twice the pixels, its bar twice as tall, docked again by its tab."""
import json
import os
import shutil
import subprocess
import tempfile

from desktop_harness import Desktop, frames_later, panel_window, run, wait_until, window_geometry, xdotool
from test_canvas import inspect, shot
from test_canvas_cursor import marker_pixels, window_origin
from test_canvas_grips import near, wait_idle
from test_canvas_lasso import command_line, type_line
from test_dock_drag import centre, drag, settled_tabs, tabs

# A line from the origin and a short one far below left: the fitted view has the first
# line's start near its middle, with nothing else near.
LINES = [(0, 0, 40, 10), (-60, -30, -40, -30)]
DXF = "0\nSECTION\n2\nENTITIES\n" + "".join(
    f"0\nLINE\n8\n0\n10\n{a}\n20\n{b}\n11\n{c}\n21\n{e}\n" for a, b, c, e in LINES) + "0\nENDSEC\n0\nEOF\n"


def start(program, scale, args=()):
    """The program with a settings folder whose stored profile holds the interface scale."""
    root = tempfile.mkdtemp(prefix="quodra-scale-")
    config = os.path.join(root, "config")
    os.makedirs(config, mode=0o700)
    fd = os.open(os.path.join(config, "ui-storage.json"), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "w") as f:
        json.dump({"vantel.profile": json.dumps({"interfaceScale": scale, "version": 1})}, f)
    d = Desktop(program, list(args), env={"VANTEL_CONFIG_DIR": config}, base_fonts_only=True)
    d.config = config
    return d, root


def element(d, role, label=None):
    found = d.call("ui.elements", {"role": role, **({"label": label} if label else {})})["result"]
    assert len(found) == 1, (role, label, found)
    return found[0]


def pixels(path, left, top, width, height):
    """The colours of a rectangle of a picture, as ((x, y), (r, g, b)) in picture pixels."""
    out = subprocess.run(["convert", path, "-crop", f"{width}x{height}+{left}+{top}", "+repage", "-depth", "8",
                          "txt:-"], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines()[1:]:
        at, colour = line.split(":", 1)
        x, y = (int(v) for v in at.split(","))
        yield (left + x, top + y), tuple(int(float(v)) for v in colour.split("(", 1)[1].split(")", 1)[0].split(",")[:3])


def pixel_rows(path, x, top, bottom):
    """The colours of column x from row top to row bottom (excluded) of a picture."""
    return [c for _, c in pixels(path, x, top, 1, bottom - top)]


def band(path, x, y, height):
    """The rows [first, last] around row y of column x that have y's colour, within a
    picture `height` rows tall."""
    rows = pixel_rows(path, x, 0, height)
    same = lambda c: all(abs(a - b) <= 3 for a, b in zip(c, rows[y]))
    first, last = y, y
    while first > 0 and same(rows[first - 1]):
        first -= 1
    while last + 1 < len(rows) and same(rows[last + 1]):
        last += 1
    return first, last


def ink_rows(path, rect, scale, fill):
    """The first and last rows of a rectangle (points) of a picture drawn at `scale` in which
    some pixel stands out from the fill: where the words written there reach."""
    left, top, width, height = (round(v * scale) for v in rect)
    rows = [y for (_, y), c in pixels(path, left, top, width, height) if sum(abs(a - b) for a, b in zip(c, fill)) > 60]
    assert rows, ("no words in", rect)
    return min(rows), max(rows)


# The bars measured, with where across each one its background shows (a fraction of its
# width, past its words and buttons) and how far down from its top (points; none for its
# middle).
BARS = [("menubar", None, 0.97, None), ("toolbar", "Ribbon", 0.9, 8), ("statusbar", None, 0.45, None)]


def measured_bars(d, window, scale):
    """For each bar of BARS: its rectangle in points, and the rows its background fills in
    a screenshot of the window drawn at `scale`; the rows the menu bar's first menu title
    reaches; with the window's height in pixels."""
    path = shot(d, window, f"scale-{scale}.png")
    height = int(subprocess.run(["identify", "-format", "%h", path], capture_output=True, text=True,
                                check=True).stdout)
    out = {}
    for role, label, across, down in BARS:
        left, top, width, h = element(d, role, label)["rect"]
        x, y = round((left + width * across) * scale), round((top + (h / 2 if down is None else down)) * scale)
        out[role] = ((left, top, width, h), band(path, x, y, height))
        if role == "menubar":
            out["menu title"] = ink_rows(path, element(d, "menu", "File")["rect"], scale, pixel_rows(path, x, y, y + 1)[0])
    return out, height


def bar_bands(program, scale):
    """The bars of a program started with the interface scale stored at `scale`."""
    d, root = start(program, scale)
    try:
        window = d.focused_window(5, 5)
        d.show_menu_bar()
        wait_until("the menu bar", lambda: d.call("ui.elements", {"role": "menubar"})["result"])
        out = measured_bars(d, window, scale)
        d.check_alive()
        return out
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def assert_twice_as_tall(plain, zoomed, zoomed_height):
    for role, _, _, _ in BARS:
        (_, top, _, h), (first, last) = plain[role]
        (_, ztop, _, zh), (zfirst, zlast) = zoomed[role]
        # Laid out alike in points ...
        assert abs(zh - h) <= 1, (role, plain[role], zoomed[role])
        if role == "menubar":
            # ... its fill, with no outline, runs from its top on into the title row of
            # the same fill above it, and ends at its foot where twice its points put it ...
            assert first <= top and zfirst <= 2 * ztop, (role, plain[role], zoomed[role])
            assert abs(last + 1 - (top + h)) <= 1 and abs(zlast + 1 - 2 * (ztop + zh)) <= 2, (role, plain[role],
                                                                                              zoomed[role])
            # ... and its words stand twice as tall, twice as far down.
            (words_top, words_foot), (zwords_top, zwords_foot) = plain["menu title"], zoomed["menu title"]
            assert abs(zwords_top - 2 * words_top) <= 2, (plain["menu title"], zoomed["menu title"])
            assert abs((zwords_foot - zwords_top + 1) - 2 * (words_foot - words_top + 1)) <= 3, (
                plain["menu title"], zoomed["menu title"])
            continue
        # ... and on the screen twice as tall, where twice its points put it. A separator
        # line's anti-aliased edge takes a pixel more or less at 200 %.
        assert abs((zlast - zfirst + 1) - 2 * (last - first + 1)) <= 3, (role, plain[role], zoomed[role])
        assert abs(first - top) <= 2 and abs(zfirst - 2 * ztop) <= 3, (role, plain[role], zoomed[role])
    # The status bar ends at the window's foot.
    (_, ztop, _, zh), _ = zoomed["statusbar"]
    assert abs(2 * (ztop + zh) - zoomed_height) <= 2, (zoomed["statusbar"], zoomed_height)


def test_bars_are_drawn_twice_as_tall(program):
    plain, height = bar_bands(program, 1)
    zoomed, zoomed_height = bar_bands(program, 2)
    assert zoomed_height == height, (height, zoomed_height)
    assert_twice_as_tall(plain, zoomed, zoomed_height)


def test_a_scale_set_while_running_takes_effect_at_once(program):
    """The scale chosen while the program runs zooms the frames that follow: the bars are
    laid out alike in points and drawn twice as tall, as at a start with that scale."""
    d, root = start(program, 1)
    try:
        window = d.focused_window(5, 5)
        d.show_menu_bar()
        wait_until("the menu bar", lambda: d.call("ui.elements", {"role": "menubar"})["result"])
        plain, height = measured_bars(d, window, 1)
        reply = d.call("engine.execute", {"command": "options", "params": {"interfaceScale": 2}})
        assert reply["ok"], reply
        wait_until("the zoomed layout", lambda: element(d, "statusbar")["rect"][1] < plain["statusbar"][0][1] / 1.5)
        zoomed, zoomed_height = measured_bars(d, window, 2)
        assert zoomed_height == height, (height, zoomed_height)
        assert_twice_as_tall(plain, zoomed, zoomed_height)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_click_on_the_canvas_lands_on_the_drawing_point(program):
    scale = 2
    root = tempfile.mkdtemp(prefix="quodra-scale-drawing-")
    path = os.path.join(root, "line.dxf")
    open(path, "w").write(DXF)
    d, config_root = start(program, scale, [path])
    try:
        window = d.focused_window(5, 5)
        wait_until("the drawing", lambda: inspect(d)["entityCount"] == len(LINES))
        left, top, width, height = element(d, "canvas")["rect"]
        view = inspect(d)["view"]
        ppu = height / view["height"]  # points a drawing unit
        wx, wy = window_origin(window)

        def in_window(x, y):  # a drawing point to window pixels: points times the scale
            return (round((left + width / 2 + (x - view["center"][0]) * ppu) * scale),
                    round((top + height / 2 - (y - view["center"][1]) * ppu) * scale))

        type_line("LINE")
        wait_until("LINE running", lambda: command_line(d).get("running") == "line")
        sx, sy = in_window(0, 0)
        xdotool("mousemove", wx + sx + 1, wy + sy)  # the pointer rests, a frame follows
        xdotool("mousemove", wx + sx, wy + sy)
        prompting = shot(d, window, "prompting.png")
        assert marker_pixels(prompting, sx, sy, reach=24) > 40, "no endpoint marker under the pointer"
        xdotool("click", 1)
        # Far from both lines and off their tracking paths: the click's own point.
        wanted = (-25.0, 5.0)
        ex, ey = in_window(*wanted)
        assert left * scale < ex < (left + width) * scale and top * scale < ey < (top + height) * scale, (ex, ey)
        xdotool("mousemove", wx + ex, wy + ey)
        frames_later(d)
        xdotool("click", 1)
        xdotool("key", "Return")
        wait_until("the new line", lambda: inspect(d)["counts"].get("Line") == len(LINES) + 1)
        wait_idle(d)
        lines = [e["geometry"] for e in inspect(d)["entities"] if e["type"] == "Line"]
        drawn = [(g["a"]["x"], g["a"]["y"], g["b"]["x"], g["b"]["y"]) for g in lines]
        new = [g for g in drawn if g not in [tuple(map(float, l)) for l in LINES]]
        assert len(new) == 1, drawn
        # One window pixel is half a point here: within a pixel of where the pointer was.
        pixel = 1 / (ppu * scale)
        assert near(new[0][:2], (0, 0), 1e-9), new  # snapped to the endpoint
        assert near(new[0][2:], wanted, 1.5 * pixel), (new, wanted, pixel)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)
        shutil.rmtree(config_root, ignore_errors=True)


# Where the properties float to, in main-window points: the corners, and the size they make.
FLOAT_RECT = [100, 60, 300, 300]
FLOAT_SIZE = [FLOAT_RECT[2] - FLOAT_RECT[0], FLOAT_RECT[3] - FLOAT_RECT[1]]


def floated_properties(program, scale, dock_back):
    """The properties floated into a window of their own: that window's size in pixels and
    the rows its bar fills in a screenshot of it; with `dock_back`, then dragged by its tab
    onto the layers' tab bar, where it docks again."""
    d, root = start(program, scale)
    try:
        main = d.focused_window(5, 5)
        assert d.call("engine.execute", {"command": "ui.workspace.toolsets"})["ok"]
        settled_tabs(d, ["Properties", "Layers"])
        assert d.call("engine.execute", {"command": "ui.dock", "params": ["float", "properties", FLOAT_RECT]})["ok"]
        window = wait_until("the panel's own window", lambda: panel_window("Properties"))
        size = wait_until("its size", lambda: (lambda g: g[2:] if g[2] == FLOAT_SIZE[0] * scale else None)(
            window_geometry(window)))
        path = shot(d, window, f"panel-{scale}.png")
        # Past the title, short of the close button, half way down the bar.
        bar = band(path, round(FLOAT_SIZE[0] * 0.6 * scale), round(9 * scale), size[1])
        if dock_back:
            shown = settled_tabs(d, ["Properties", "Layers"])
            # Tabs count in main-window points, the pointer in window pixels: points × scale.
            start_at = tuple(v * scale for v in centre(shown["Properties"]))
            lx, ly, lw, lh = shown["Layers"]
            drag(main, start_at, (int((lx + lw + 30) * scale), int((ly + lh / 2) * scale)))
            wait_until("properties beside layers again",
                       lambda: (lambda t: t if abs(t["Properties"][1] - t["Layers"][1]) < 1 else None)(tabs(d)))
            wait_until("the panel's window gone", lambda: panel_window("Properties") is None)
        d.check_alive()
        return size, bar
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_a_floating_panel_is_zoomed_and_docks_again_by_its_tab(program):
    size, (first, last) = floated_properties(program, 1, False)
    zoomed_size, (zfirst, zlast) = floated_properties(program, 2, True)
    assert list(size) == FLOAT_SIZE, size
    assert list(zoomed_size) == [2 * v for v in FLOAT_SIZE], zoomed_size
    # The bar from the window's top, twice as tall.
    assert first == 0 and zfirst == 0, (first, zfirst)
    assert abs((zlast - zfirst + 1) - 2 * (last - first + 1)) <= 3, ((first, last), (zfirst, zlast))


if __name__ == "__main__":
    run([test_bars_are_drawn_twice_as_tall, test_a_scale_set_while_running_takes_effect_at_once,
         test_click_on_the_canvas_lands_on_the_drawing_point,
         test_a_floating_panel_is_zoomed_and_docks_again_by_its_tab])
