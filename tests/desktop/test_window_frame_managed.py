"""The window's own caption under a window manager (openbox, on the test's own display):
the caption's maximize and restore are the window manager's, which then counts the
window as maximized, and a drag on the window's edge is a resize the window manager
carries out; the interface takes the next click as usual. A drag on the maximized
window's row takes it out of that state under the pointer."""
import subprocess

from desktop_harness import Desktop, frames_later, run, wait_until
from test_window_frame import drag, element, geometry, xdo


def maximized_by_the_window_manager(window):
    out = subprocess.run(["xprop", "-id", window, "_NET_WM_STATE"], capture_output=True, text=True).stdout
    return "_NET_WM_STATE_MAXIMIZED_VERT" in out and "_NET_WM_STATE_MAXIMIZED_HORZ" in out


def click(window, e):
    x, y, _, _ = geometry(window)
    ex, ey, ew, eh = e["rect"]
    xdo("mousemove", str(x + int(ex + ew / 2)), str(y + int(ey + eh / 2)))
    return xdo("click", "1")


def test_maximize_and_resize_by_the_window_manager(program):
    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    d = None
    try:
        wait_until("the window manager", lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout)
        d = Desktop(program, ["--sample"])
        window = d.window()
        wait_until("the title row", lambda: element(d, "Title Bar"))
        x0, y0, w0, h0 = geometry(window)

        click(window, wait_until("the maximize button", lambda: element(d, "Maximize")))
        wait_until("maximized", lambda: maximized_by_the_window_manager(window))
        restore = wait_until("the restore button", lambda: element(d, "Restore Down"))
        frames_later(d)
        click(window, restore)
        wait_until("restored", lambda: not maximized_by_the_window_manager(window) and
                   geometry(window) == (x0, y0, w0, h0))

        # The right edge, 80 px to the left: the window manager follows the pointer.
        drag(x0 + w0 - 2, y0 + h0 // 2, -80, 0)
        wait_until("the resize", lambda: geometry(window) == (x0, y0, w0 - 80, h0))
        # The press went to the window manager, and the interface still takes a click.
        maximize = wait_until("the maximize button", lambda: element(d, "Maximize"))
        frames_later(d)
        click(window, maximize)
        wait_until("maximized after the resize", lambda: maximized_by_the_window_manager(window))

        # A drag on the maximized row takes the window out of the window manager's
        # maximized state at its narrower size, under the pointer halfway along, and moves it.
        mx, my, mw, _ = geometry(window)
        title = wait_until("the maximized title row", lambda: (e := element(d, "Title Bar")) and e["rect"][2] > w0 and e)
        frames_later(d)
        drag(mx + mw // 2, my + int(title["rect"][1]) + 10, 90, 90)
        assert wait_until("the drag out of maximized", lambda: geometry(window) == (
            mx + mw // 2 - (w0 - 80) // 2 + 90, my + 90, w0 - 80, h0) or None), geometry(window)
        assert not maximized_by_the_window_manager(window)
    finally:
        if d:
            d.cleanup()
        wm.kill()
        wm.wait()


if __name__ == "__main__":
    run([test_maximize_and_resize_by_the_window_manager])
