"""The External References palette as a user drives it: XRP, the user's own alias of XREF,
typed at the command line opens it (while their alias of LINE still starts LINE); "Attach DWG..." asks the file dialog for a drawing and places it; the row shows
the reference loaded, Unload and Reload change its status, a saved path to a file that is
not there shows "Not Found" in the row and leaves the host's objects as they were, and the
saved host keeps the reference with the path relative to its folder."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import (Desktop, answering_file_dialog, click_element, elements, execute, frames_later, run,
                             shown_element, typed_line, wait_until, xdotool)

def status_shown(d, name, status):
    return wait_until(f"{name}: {status}", lambda: elements(d, "text", f"{name}: {status}"))


def test_attach_unload_reload_and_missing_path(program):
    root = tempfile.mkdtemp(prefix="quodra-xref-")
    chair = ezdxf.new()
    chair.modelspace().add_circle((0, 0), 2)
    chair.saveas(os.path.join(root, "chair.dxf"))
    with open(os.path.join(root, "answer"), "w") as f:
        f.write(os.path.join(root, "chair.dxf") + "\n")
    d = Desktop(program, env=answering_file_dialog(root))
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        host = os.path.join(root, "host.dxf")
        execute(d, "line", {"points": [[0, 0], [50, 0]]})
        execute(d, "saveas", {"path": host})

        execute(d, "aliasedit", {"set": {"xrp": "xref", "lnn": "line"}})
        xdotool("mousemove", "--window", window, 733, 600)
        typed_line("LNN")
        wait_until("LINE started by its alias", lambda: d.call("cmdline.state")["result"].get("running") == "line")
        xdotool("key", "Escape")
        wait_until("no command running", lambda: not d.call("cmdline.state")["result"].get("running"))
        assert not elements(d, "panel", "External References")
        typed_line("XRP")
        shown_element(d, "panel", "External References")
        shown_element(d, "text", "No external references are attached.")

        click_element(window, shown_element(d, "button", "Attach DWG..."))
        wait_until("the placement prompt", lambda: execute(d, "xref")["xrefs"])
        xdotool("mousemove", "--window", window, 733, 600)
        typed_line("5,5")
        for _ in range(4):  # the remaining placement prompts take their defaults
            if not d.call("cmdline.state")["result"].get("running"):
                break
            typed_line("")
        status_shown(d, "chair", "Loaded")
        # An Enter too many repeats XATTACH, and the palette takes no clicks while it asks.
        if d.call("cmdline.state")["result"].get("running"):
            assert d.call("cmdline.key", {"key": "ESCAPE"})["ok"]
        wait_until("no command running", lambda: not d.call("cmdline.state")["result"].get("running"))
        listed = execute(d, "xref")["xrefs"]
        assert [(x["name"], x["path"], x["references"]) for x in listed] == [("chair", "chair.dxf", 1)], listed

        click_element(window, shown_element(d, "button", "Unload"))
        status_shown(d, "chair", "Unloaded")
        assert not shown_element(d, "button", "Unload")["enabled"]
        click_element(window, shown_element(d, "button", "Reload"))
        status_shown(d, "chair", "Loaded")

        click_element(window, shown_element(d, "textbox", "Saved Path"))
        # Ctrl held across frames: a quick ctrl+a is sometimes taken as a plain "a".
        xdotool("keydown", "ctrl")
        frames_later(d)
        xdotool("key", "a")
        frames_later(d, 3)
        xdotool("keyup", "ctrl")
        xdotool("key", "BackSpace")
        typed_line("nowhere.dxf")
        status_shown(d, "chair", "Not Found")
        reload = shown_element(d, "button", "Reload")
        beside = [e for e in elements(d, "button", "Open") if abs(e["rect"][1] - reload["rect"][1]) < 10]
        assert beside and not beside[0]["enabled"], beside

        execute(d, "qsave", {})
        doc = ezdxf.readfile(host)
        assert len(doc.modelspace().query("LINE")) == 1
        assert len(doc.modelspace().query("INSERT")) == 1
        block = doc.blocks.get("chair")
        assert block is not None, [b.name for b in doc.blocks]
        assert block.block.dxf.xref_path == "nowhere.dxf", block.block.dxf.xref_path
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_attach_unload_reload_and_missing_path])
