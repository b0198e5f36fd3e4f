"""Recovery after a killed run, as a user meets it: the stored automatic-save settings
(a one-minute interval) are in force at start, two unsaved drawings get their recovery
copies, the program is killed, and the next start shows the Drawing Recovery window.
A copy that can't be read keeps its row and tells its error once; Discard asks first
and then deletes its copy; Open brings back the other drawing with its objects (checked
with ezdxf after a save)."""
import glob
import json
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import (Desktop, click_element, elements, execute, frames_later, run, settled_element, shown_element,
                             wait_until, xdotool)


def buttons(d, prefix):
    return [e for e in elements(d, "button") if e["label"].startswith(prefix) and e["visible"]]


def test_killed_run_offers_its_copies(program):
    root = tempfile.mkdtemp(prefix="quodra-recovery-")
    config = os.path.join(root, "config")
    os.makedirs(config)
    stored = {"backup": True, "saveFilePath": "", "savetime": 1}
    with open(os.path.join(config, "ui-storage.json"), "w") as f:
        json.dump({"vantel.autosave": json.dumps(stored)}, f)
    first = Desktop(program, env={"VANTEL_CONFIG_DIR": config})
    first.config = config
    second = None
    try:
        first.window()
        wait_until("a drawing", lambda: first.call("drawing.inspect").get("ok"))
        assert execute(first, "getvar", {"name": "SAVETIME"})["value"] == 1
        lines = {}
        for n, end in enumerate(([10, 5], [40, 25])):
            if n:
                execute(first, "new", {})
            execute(first, "line", {"points": [[0, 0], end]})
            lines[first.call("drawing.inspect")["result"]["title"]] = end
        assert len(lines) == 2, lines
        folder = os.path.join(config, "autosave")
        wait_until("both recovery copies", lambda: len(glob.glob(os.path.join(folder, "*.sv$"))) == 2, timeout=100)
        first.proc.kill()
        first.proc.wait()
        # A third copy that can't be read, under the killed run's owner.
        owner = os.path.basename(glob.glob(os.path.join(folder, "*.sv$"))[0]).rsplit("_", 2)[1]
        broken = os.path.join(folder, "Broken_%s_999.sv$" % owner)
        with open(broken, "w") as f:
            f.write("garbage")

        second = Desktop(program, env={"VANTEL_CONFIG_DIR": config})
        second.config = config
        window = second.focused_window(733, 411)
        shown_element(second, "dialog", "Drawing Recovery")
        for text in ("Quodra did not close normally. These drawings were autosaved:",
                     "Opened drawings have no file name: save them to keep them."):
            shown_element(second, "text", text)
        # Escape does not put the notice away: only Later does.
        xdotool("key", "Escape")
        frames_later(second, 5)
        notice = shown_element(second, "dialog", "Drawing Recovery")["rect"]
        # Later stands at the right end of its row, as the other notices' buttons do.
        later = settled_element(second, "button", "Later")["rect"]
        assert later[0] + later[2] > notice[0] + notice[2] - 24 and later[0] > notice[0] + notice[2] / 2, (later, notice)
        opens = wait_until("three rows", lambda: (lambda b: b if len(b) == 3 else None)(buttons(second, "Open ")))
        titles = sorted(e["label"][len("Open "):] for e in opens)
        assert titles == sorted(list(lines) + ["Broken"]), (titles, lines)

        # A copy that fails to open keeps its row, and its error is told once in the
        # history and once as the notice.
        before = len(second.call("cmdline.state")["result"].get("history", []))
        click_element(window, settled_element(second, "button", "Open Broken"))
        notice = wait_until("the notice", lambda: [e["label"] for e in elements(second, "status") if "Broken" in e["label"]])
        told = second.call("cmdline.state")["result"].get("history", [])[before:]
        assert [line for line in told if "Broken" in line] == notice, (told, notice)
        assert buttons(second, "Open Broken") and os.path.exists(broken)
        titles.remove("Broken")
        dropped, kept = titles

        click_element(window, shown_element(second, "button", "Discard " + dropped))
        # The question widens its column: the button moves a frame later.
        click_element(window, settled_element(second, "button", "Delete " + dropped))
        wait_until("the discarded copy deleted", lambda: len(glob.glob(os.path.join(folder, "*.sv$"))) == 2)
        assert not buttons(second, "Open " + dropped)

        # The notice stays centred: with a row fewer it moves, and the button with it.
        click_element(window, settled_element(second, "button", "Open " + kept))
        wait_until("the copy opened", lambda: second.call("drawing.inspect")["result"].get("title") == kept)
        wait_until("the opened row gone", lambda: not buttons(second, "Open " + kept))
        out = os.path.join(root, "recovered.dxf")
        execute(second, "saveas", {"path": out})
        found = [(tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in ezdxf.readfile(out).modelspace().query("LINE")]
        assert found == [((0, 0), tuple(lines[kept]))], found
        second.check_alive()
    finally:
        if second:
            second.cleanup()
        first.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_killed_run_offers_its_copies])
