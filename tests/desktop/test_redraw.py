"""What happened is on screen at once, with the pointer resting and no further key: the
close prompt after a tab's close button, a shortcut menu opening and going again, and
Escape closing a menu and the notice of drawings that could not be opened (Enter leaves it).
While the test watches, it takes pictures from the display and asks the program nothing,
so that no request of its own brings the frame that the program owed; only then does it
wake the program, and the picture it settles to must have been on screen early."""
import os
import shutil
import subprocess
import tempfile
import time

from desktop_harness import Desktop, outside_title_row, run, wait_until, xdotool

DXF_LINE = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n5\n0\nENDSEC\n0\nEOF\n"
# seconds; a stale window waited for the next mouse move, so it never came while watched.
# The bound leaves room for a machine busy with other work.
ON_SCREEN_WITHIN = 1.5
SAME = 20  # differing pixels two pictures of the same interface may have


def shot(d, window, name):
    path = os.path.join(d.root, name)
    subprocess.run(["import", "-window", window, path], check=True, capture_output=True)
    return path


def differing(a, b, box):
    """Pixels that differ between two pictures inside box (x, y, width, height)."""
    x, y, w, h = (int(v) for v in box)
    crop = f"{w}x{h}+{x}+{y}"
    r = subprocess.run(["compare", "-metric", "AE", "(", a, "-crop", crop, "+repage", ")", "(", b, "-crop", crop,
                        "+repage", ")", "null:"], capture_output=True, text=True)
    return int(float(r.stderr.split()[0]))


def watch(d, window, name, act, seconds=2.0):
    """Does `act` and takes pictures for `seconds` after it: [(seconds since, path)]."""
    start = time.monotonic()
    act()
    pictures = []
    while time.monotonic() - start < seconds:
        t = time.monotonic() - start
        pictures.append((t, shot(d, window, f"{name}-{len(pictures)}.png")))
    return pictures


def settled(d, window, name):
    """The picture once the program has been woken and given time to settle."""
    assert d.call("ping")["result"] == "pong"
    # Idle time, not frames: asking for frames over the channel would wake the program and
    # hide a redraw it failed to do on its own. The same holds for the pauses below.
    time.sleep(0.4)
    return shot(d, window, f"{name}-settled.png")


def assert_shown_early(pictures, final, box, what):
    for t, path in pictures:
        if differing(path, final, box) <= SAME:
            assert t <= ON_SCREEN_WITHIN, f"{what} came on screen only {t:.2f} s after"
            return
    raise AssertionError(f"{what} was not on screen {pictures[-1][0]:.2f} s after")


def elements(d, **query):
    reply = d.call("ui.elements", query)
    assert reply["ok"], reply
    return reply["result"]


def settled_rect(d, role, label):
    """The element's rectangle once its window has settled: the same twice in a row."""
    last = None

    def check():
        nonlocal last
        found = [e["rect"] for e in outside_title_row(d, elements(d, role=role, label=label))]
        now = found[0] if len(found) == 1 else None
        same = now is not None and now == last
        last = now
        return now if same else None

    return wait_until(f"the {role} {label}", check, timeout=15, step=0.2)


def box_around(rects, margin=4):
    left = min(r[0] for r in rects) - margin
    top = min(r[1] for r in rects) - margin
    right = max(r[0] + r[2] for r in rects) + margin
    bottom = max(r[1] + r[3] for r in rects) + margin
    return max(left, 0), max(top, 0), right - max(left, 0), bottom - max(top, 0)


def close_button(tab):
    """The close button at a tab's right end, as wide as the tab is high."""
    x, y, w, h = tab
    return int(x + w - h / 2), int(y + h / 2)


def test_close_prompt_after_closing_tabs(program):
    root = tempfile.mkdtemp(prefix="quodra-redraw-")
    paths = [os.path.join(root, name) for name in ("clean.dxf", "edited.dxf")]
    for p in paths:
        open(p, "w").write(DXF_LINE)
    d = Desktop(program, paths)
    try:
        window = d.focused_window(700, 400)
        settled_rect(d, "tab", "edited.dxf")
        for command, params in (("document.switch", {"index": 1}), ("line", {"points": [[0, 0], [3, 3]]}),
                                ("document.switch", {"index": 0})):
            assert d.call("engine.execute", {"command": command, "params": params})["ok"], command
        strip = box_around([e["rect"] for e in elements(d, role="tabbar")], 0)

        # The clean drawing's tab closes at once, and the tab strip shows it.
        xdotool("mousemove", "--window", window, *close_button(settled_rect(d, "tab", "clean.dxf")))
        time.sleep(0.5)
        before = shot(d, window, "two-tabs.png")
        pictures = watch(d, window, "clean-closed", lambda: xdotool("click", 1))
        final = settled(d, window, "clean-closed")
        assert [e["label"] for e in elements(d, role="tab", label="clean.dxf")] == []
        assert differing(before, final, strip) > SAME
        assert_shown_early(pictures, final, strip, "the tab strip without the closed tab")

        # The edited one asks first, and the question shows without the pointer moving.
        xdotool("mousemove", "--window", window, *close_button(settled_rect(d, "tab", "edited.dxf")))
        time.sleep(0.5)
        before = shot(d, window, "asking-before.png")
        pictures = watch(d, window, "asking", lambda: xdotool("click", 1))
        final = settled(d, window, "asking")
        prompt = box_around([settled_rect(d, "button", label) for label in ("Save", "Don't Save", "Cancel")], 8)
        assert differing(before, final, prompt) > 500, "no close prompt"
        assert_shown_early(pictures, final, prompt, "the close prompt")
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_menus_open_and_close_at_once(program):
    root = tempfile.mkdtemp(prefix="quodra-redraw-")
    path = os.path.join(root, "line.dxf")
    open(path, "w").write(DXF_LINE)
    d = Desktop(program, [path])
    try:
        # Right of the line, on empty canvas.
        window = d.focused_window(1000, 350)
        d.show_menu_bar()
        settled_rect(d, "tab", "line.dxf")
        time.sleep(0.5)
        base = shot(d, window, "base.png")

        pictures = watch(d, window, "menu", lambda: xdotool("click", 3))
        final = settled(d, window, "menu")
        menu = box_around([settled_rect(d, "popup", "Shortcut Menu")])
        assert differing(base, final, menu) > 1000, "no shortcut menu"
        assert_shown_early(pictures, final, menu, "the shortcut menu")

        pictures = watch(d, window, "menu-escape", lambda: xdotool("key", "Escape"))
        final = settled(d, window, "menu-escape")
        assert elements(d, role="popup") == []
        assert differing(base, final, menu) <= SAME, "the shortcut menu left something behind"
        assert_shown_early(pictures, final, menu, "the canvas without the menu after Escape")

        # Choosing an item takes the menu away as the click ends.
        xdotool("click", 3)
        redo = settled_rect(d, "menuitem", "Redo")
        xdotool("mousemove", "--window", window, int(redo[0] + redo[2] / 2), int(redo[1] + redo[3] / 2))
        time.sleep(0.5)
        during = shot(d, window, "menu-hover.png")
        pictures = watch(d, window, "menu-chosen", lambda: xdotool("click", 1))
        final = settled(d, window, "menu-chosen")
        assert elements(d, role="popup") == []
        assert differing(during, final, menu) > 1000
        assert_shown_early(pictures, final, menu, "the canvas without the menu after a choice")

        # A menu of the menu bar closes with Escape too.
        file_menu = settled_rect(d, "menu", "File")
        xdotool("mousemove", "--window", window, int(file_menu[0] + file_menu[2] / 2), int(file_menu[1] + 8))
        xdotool("click", 1)
        items = box_around([settled_rect(d, "menuitem", "Open..."), settled_rect(d, "menuitem", "New from Template...")])
        time.sleep(0.3)
        during = shot(d, window, "file-open.png")
        pictures = watch(d, window, "file-escape", lambda: xdotool("key", "Escape"))
        final = settled(d, window, "file-escape")
        assert elements(d, role="menuitem", label="Open...") == [], "Escape left the File menu open"
        assert differing(during, final, items) > 1000
        assert_shown_early(pictures, final, items, "the window without the File menu")
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_escape_dismisses_the_open_failed_notice(program):
    root = tempfile.mkdtemp(prefix="quodra-redraw-")
    broken = os.path.join(root, "broken.dxf")
    open(broken, "w").write("garbage\n")
    try:
        d = Desktop(program, [broken])
        try:
            window = d.focused_window(700, 400)
            ok = settled_rect(d, "button", "OK")
            notice = box_around([ok, (ok[0], ok[1] - 30, 400, 30)])
            # Enter is not an answer of this notice.
            xdotool("key", "Return")
            settled(d, window, "after-enter")
            assert elements(d, role="button", label="OK") != [], "Enter dismissed the notice"
            time.sleep(0.3)
            shown = shot(d, window, "notice.png")
            pictures = watch(d, window, "dismissed", lambda: xdotool("key", "Escape"))
            final = settled(d, window, "dismissed")
            assert elements(d, role="button", label="OK") == [], "Escape left the notice up"
            assert differing(shown, final, notice) > 500
            assert_shown_early(pictures, final, notice, "the window without the notice after Escape")
        finally:
            d.cleanup()
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_close_prompt_after_closing_tabs, test_menus_open_and_close_at_once,
         test_escape_dismisses_the_open_failed_notice])
