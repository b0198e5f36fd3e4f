"""Help > Open Sample Drawing adds the bracket as a new drawing named Bracket, shown
whole, in place of the start page; a control client's Save As and Export to PDF with a
path write their files at once, without a file dialog, and the drawing takes the name
of the file it was saved as."""
import os
import shutil
import tempfile

from desktop_harness import Desktop, run, wait_until


def inspect(d):
    reply = d.call("drawing.inspect")
    return reply["result"] if reply.get("ok") else None


def execute(d, command, params):
    return d.call("engine.execute", {"command": command, "params": params})


def tab_labels(d):
    reply = d.call("ui.elements", {"role": "tab"})
    assert reply["ok"], reply
    return [e["label"] for e in reply["result"]]


def test_sample_and_scripted_files(program):
    root = tempfile.mkdtemp(prefix="quodra-file-flows-")
    d = Desktop(program)
    try:
        d.focused_window(800, 400)
        wait_until("a new drawing", lambda: inspect(d))
        assert d.call("ui.menu.invoke", {"command": "ui.start"})["ok"]
        assert d.call("ui.menu.invoke", {"command": "ui.sample"})["ok"]
        sample = wait_until("the sample drawing", lambda: (lambda r: r if r and r["title"] == "Bracket" else None)(inspect(d)))
        assert sample["entityCount"] > 0, sample
        wait_until("its tab", lambda: "Bracket" in tab_labels(d))

        path = os.path.join(root, "bracket copy.dxf")
        saved = execute(d, "saveas", {"path": path})
        assert saved["ok"], saved
        # A dialog would have answered before anything was written.
        assert os.path.isfile(path), "Save As with a path writes its file before it answers"
        wait_until("the drawing named after its file", lambda: inspect(d)["title"] == "bracket copy.dxf")

        pdf = os.path.join(root, "bracket.pdf")
        plotted = execute(d, "exportpdf", {"path": pdf})
        assert plotted["ok"], plotted
        with open(pdf, "rb") as f:
            assert f.read(5) == b"%PDF-"
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_sample_and_scripted_files])
