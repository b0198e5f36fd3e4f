"""Typing into the desktop program's command line with the keyboard, as a user does
with the drawing window in front: a typed LINE with its two points, then Enter twice,
leaves one Line in the drawing; Escape drops what was typed; Up recalls the command,
and a blank after a point acts as Enter."""
import subprocess
import time

from desktop_harness import Desktop, run


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, capture_output=True)


def wait_for(d, test, what, timeout=10):
    deadline = time.monotonic() + timeout
    while True:
        inspect = d.call("drawing.inspect")
        if inspect["ok"] and test(inspect["result"]):
            return inspect["result"]
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: {inspect}")
        time.sleep(0.2)


def test_typed_line(program):
    d = Desktop(program)
    try:
        window = d.window()
        d.wait_for_log("first frame on screen")
        # No window manager runs under the virtual display: the focus is given directly.
        xdotool("windowfocus", "--sync", window)
        xdotool("mousemove", "--window", window, "800", "400")
        # Typed words that start nothing are dropped by Escape before the real line.
        xdotool("type", "--delay", "20", "zzz")
        xdotool("key", "Escape")
        xdotool("type", "--delay", "20", "LINE 0,0 100,100")
        xdotool("key", "Return")
        xdotool("key", "Return")
        result = wait_for(d, lambda r: r["entityCount"] == 1 and r["counts"].get("Line") == 1, "one Line")
        assert result["extents"] == [[0, 0], [100, 100]], result
        # Up recalls the command word; a blank after a point is Enter.
        xdotool("key", "Up")
        xdotool("key", "Return")
        xdotool("type", "--delay", "20", "0,0 5,0  ")
        wait_for(d, lambda r: r["entityCount"] == 2, "a second line after recalling LINE")
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_typed_line])
