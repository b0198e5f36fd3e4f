"""The 3D-mouse reader runs beside the window: without a device its settings window
says that no supported 3D mouse was found and how the device is used, and calibrating is refused until one is
connected. (The reader itself is tested against scripted devices in the unit tests.)"""
from desktop_harness import Desktop, elements, frames_later, run, wait_until


def test_no_device(program):
    d = Desktop(program)
    try:
        d.window()
        # Asked with arguments, the command answers the status and opens nothing.
        r = d.call("engine.execute", {"command": "ui.spacemouse", "params": {}})
        assert r["ok"] and set(r["result"]) == {"settings", "status", "device", "detail"}, r
        assert r["result"]["settings"]["enabled"] is True, r
        frames_later(d)
        assert not elements(d, "dialog", "3D Mouse")
        # The menu's road opens the window.
        assert d.call("ui.menu.invoke", {"command": "ui.spacemouse"})["ok"]
        wait_until("the status in the settings window", lambda: "No supported 3D mouse found" in
                   [e["label"] for e in d.call("ui.elements", {"role": "text"})["result"]], timeout=10)
        texts = [e["label"] for e in d.call("ui.elements", {"role": "text"})["result"]]
        for hint in ("Move sideways to pan; push/pull or twist to zoom.",
                     "Left device button: zoom extents. Right device button: calibrate."):
            assert hint in texts, texts
        r = d.call("engine.execute", {"command": "ui.spacemouse.calibrate", "params": {}})
        assert not r["ok"] and "Connect a 3D mouse before calibrating" in str(r), r
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_no_device])
