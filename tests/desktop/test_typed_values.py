"""Numbers typed at the desktop command line are the values the drawing keeps: with
dynamic input on and the pointer off every axis, CIRCLE 0,0 20 and a TEXT of height 6
turned 30 degrees are saved with radius 20, height 6 and a rotation of 30, not the
pointer's distance and direction measured back."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import Desktop, run, wait_until, xdotool


def test_typed_radius_and_height(program):
    root = tempfile.mkdtemp(prefix="quodra-typed-")
    d = Desktop(program)
    try:
        d.focused_window(733, 411)
        for line in ("CIRCLE 0,0 20", "TEXT 1,1 6 30 Hello", ""):
            xdotool("type", "--delay", "20", line)
            xdotool("key", "Return")
        wait_until("a circle and a text", lambda: d.call("drawing.inspect")["result"]["counts"].get("Text") == 1)
        out = os.path.join(root, "typed.dxf")
        reply = d.call("engine.execute", {"command": "saveas", "params": {"path": out}})
        assert reply["ok"], reply
        msp = ezdxf.readfile(out).modelspace()
        assert [c.dxf.radius for c in msp.query("CIRCLE")] == [20.0], [c.dxf.radius for c in msp.query("CIRCLE")]
        text = msp.query("TEXT")[0]
        # The file keeps degrees: the radians of a typed 30 come back within rounding.
        assert text.dxf.height == 6.0 and abs(text.dxf.rotation - 30) < 1e-9, (text.dxf.height, text.dxf.rotation)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_typed_radius_and_height])
