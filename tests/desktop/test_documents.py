"""Drawings named at launch open as document tabs while the window stays live, and a
program killed with unsaved edits offers the autosaved drawing at the next start, with
the content it had."""
import glob
import json
import os
import shutil
import subprocess
import tempfile

from desktop_harness import Desktop, run, wait_until

DXF_TWO_LINES = "0\nSECTION\n2\nENTITIES\n" + "".join(
    f"0\nLINE\n8\n0\n10\n{i}\n20\n0\n11\n{i + 1}\n21\n5\n" for i in range(2)) + "0\nENDSEC\n0\nEOF\n"


def execute(d, command, params=None):
    return d.call("engine.execute", {"command": command, "params": params or {}})


def document_titles(d):
    """The tabs' titles, read by switching to each document in turn."""
    titles = []
    while True:
        r = execute(d, "document.switch", {"index": len(titles)})
        if not r["ok"]:
            return titles
        titles.append(d.call("drawing.inspect")["result"]["title"])


def make_drawings(root, program):
    a = os.path.join(root, "a.dxf")
    open(a, "w").write(DXF_TWO_LINES)
    b = os.path.join(root, "b.dwg")
    cli = os.path.join(os.path.dirname(os.path.dirname(program)), "quodra-cli", "quodra-cli")
    if os.path.exists(cli):
        subprocess.run([cli, "convert", a, b], check=True, capture_output=True, timeout=60)
    else:  # a DXF under a DWG name still opens
        shutil.copy(a, b)
    return a, b


def test_two_drawings_open_as_tabs(program):
    """A damaged drawing named between them keeps neither from opening; the open's own
    refusal, with its reader's message, reaches the command line."""
    root = tempfile.mkdtemp(prefix="quodra-docs-")
    a, b = make_drawings(root, program)
    damaged = os.path.join(root, "damaged.dwg")
    open(damaged, "wb").write(b"AC1032" + bytes(200))
    d = Desktop(program, [a, damaged, b])
    try:
        d.window()
        assert d.call("ping")["result"] == "pong"
        titles = wait_until("both drawings opening", lambda: (lambda t: t if len(t) == 2 else None)(document_titles(d)))
        assert titles == ["a.dxf", "b.dwg"], titles
        for i in (0, 1):
            assert execute(d, "document.switch", {"index": i})["ok"]
            inspect = d.call("drawing.inspect")["result"]
            assert inspect["counts"] == {"Line": 2}, inspect
        history = json.dumps(d.call("cmdline.state")["result"])
        assert "invalid parameters for `open`: DWG: " in history, history
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_killed_program_offers_the_autosaved_drawing(program):
    root = tempfile.mkdtemp(prefix="quodra-docs-")
    a, _ = make_drawings(root, program)
    first = Desktop(program, [a])
    second = None
    try:
        first.window()
        wait_until("the drawing opening", lambda: d_title(first) == "a.dxf")
        assert execute(first, "setvar", {"name": "SAVETIME", "value": 1})["ok"]
        assert execute(first, "line", {"points": [[0, 0], [10, 10]]})["ok"]
        edited = first.call("drawing.inspect")["result"]
        assert edited["dirty"] and edited["entityCount"] == 3, edited
        # The shell's timer writes the recovery copy a minute after the edit.
        folder = os.path.join(first.config, "autosave")
        copies = wait_until("the autosave", lambda: glob.glob(os.path.join(folder, "*.sv$")), timeout=100)
        assert len(copies) == 1, copies
        first.proc.kill()
        first.proc.wait()

        second = Desktop(program, env={"VANTEL_CONFIG_DIR": first.config})
        second.config = first.config  # its log is there too
        second.window()
        second.wait_for_log("Drawing Recovery offers 1 recovery copy")
        files = execute(second, "drawingrecovery")["result"]["files"]
        assert [f["drawing"] for f in files] == ["a.dxf"], files
        assert execute(second, "drawingrecovery", {"action": "open", "path": files[0]["path"]})["ok"]
        recovered = second.call("drawing.inspect")["result"]
        assert recovered["title"] == "a.dxf" and recovered["path"] is None, recovered
        # The same model-space content; writing the file added the layout's own viewport.
        assert recovered["counts"] == edited["counts"] == {"Line": 3}, (recovered, edited)
        assert [e["geometry"] for e in recovered["entities"]] == [e["geometry"] for e in edited["entities"]]
    finally:
        if second:
            second.cleanup()
        first.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def d_title(d):
    r = d.call("drawing.inspect")
    return r["result"]["title"] if r.get("ok") else None


if __name__ == "__main__":
    run([test_two_drawings_open_as_tabs, test_killed_program_offers_the_autosaved_drawing])
