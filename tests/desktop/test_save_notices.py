"""A save that fails is shown, not only recorded: Ctrl+S of a drawing whose folder has
become read-only shows the notice "The drawing was not saved" with the writer's message,
the drawing stays unsaved and its file as it was; closing it still asks, and the Save
that fails again ends in the same notice with the drawing open. Export to PDF asks for
its file through the system's file dialog and writes a PDF. Save As to a DWG that can't
keep an object asks first: Cancel writes nothing, Save Anyway writes the file."""
import os
import shutil
import stat
import subprocess
import tempfile

import ezdxf

from desktop_harness import (Desktop, answering_file_dialog, elements, frames_later, prompt_button, run,
                             settled_prompt_button, typed_line, wait_until, xdotool)

DXF_TWO_LINES = "0\nSECTION\n2\nENTITIES\n" + "".join(
    f"0\nLINE\n8\n0\n10\n{i}\n20\n0\n11\n{i + 1}\n21\n5\n" for i in range(2)) + "0\nENDSEC\n0\nEOF\n"


def execute(d, command, params=None):
    return d.call("engine.execute", {"command": command, "params": params or {}})


def without_dac_override(program, root):
    """The program as it runs for a user who may not write into a read-only folder:
    root writes anywhere unless the capability that lets it is taken away."""
    if os.geteuid() != 0:
        return program
    wrapper = os.path.join(root, "quodra-as-user")
    with open(wrapper, "w") as f:
        f.write(f'#!/bin/sh\nexec setpriv --bounding-set -dac_override,-dac_read_search -- "{program}" "$@"\n')
    os.chmod(wrapper, 0o755)
    return wrapper


def click(window, rect):
    x, y, w, h = rect
    xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
    xdotool("click", 1)


def texts(d):
    return [e["label"] for e in elements(d, "text")]


def notice_shown(d):
    return bool(elements(d, "dialog", "The drawing was not saved"))


def drawing_file(prefix, text):
    """A new folder holding plan.dxf with the text; the folder and the file's path."""
    root = tempfile.mkdtemp(prefix=prefix)
    path = os.path.join(root, "plan.dxf")
    with open(path, "w") as f:
        f.write(text)
    return root, path


def drawing_info(d):
    return d.call("drawing.inspect").get("result", {})


def test_a_failed_save_shows_its_notice(program):
    root = tempfile.mkdtemp(prefix="quodra-save-notice-")
    folder = os.path.join(root, "drawings")
    os.mkdir(folder)
    path = os.path.join(folder, "plan.dxf")
    with open(path, "w") as f:
        f.write(DXF_TWO_LINES)
    d = Desktop(without_dac_override(program, root), [path])
    try:
        window = d.focused_window(800, 400)
        wait_until("the drawing opening", lambda: drawing_info(d).get("title") == "plan.dxf")
        assert execute(d, "line", {"points": [[0, 0], [10, 10]]})["ok"]
        os.chmod(folder, stat.S_IRUSR | stat.S_IXUSR | stat.S_IRGRP | stat.S_IXGRP)
        before = open(path, "rb").read()

        xdotool("key", "ctrl+s")
        wait_until("the save-failed notice", lambda: notice_shown(d))
        shown = texts(d)
        assert "Your changes are still in the open drawing." in shown, shown
        assert any("plan.dxf" in t and t.startswith("Couldn't save") for t in shown), shown
        assert prompt_button(d, "Save As...") and prompt_button(d, "OK")
        assert drawing_info(d)["dirty"]
        assert open(path, "rb").read() == before
        assert os.listdir(folder) == ["plan.dxf"], os.listdir(folder)

        # Only Escape alone answers it: held with Shift or Alt it leaves the notice up.
        for chord in ("shift+Escape", "alt+Escape"):
            xdotool("key", chord)
            frames_later(d, 3)
            assert notice_shown(d), chord
        # Escape dismisses it (its OK); the drawing stays as it was.
        xdotool("key", "Escape")
        wait_until("the notice going", lambda: not notice_shown(d))
        assert drawing_info(d)["dirty"]

        # Closing asks; Save fails again, and the drawing stays open with the notice.
        # The closing's line says why, and the save's error is not told a second time.
        def couldnt_save_lines():
            history = d.call("cmdline.state")["result"]["history"]
            return history, [t for t in history if t.startswith("Couldn't save")]
        told_before = len(couldnt_save_lines()[1])
        assert execute(d, "ui.quit")["ok"]
        wait_until("the close prompt", lambda: "Save changes to plan.dxf?" in texts(d))
        click(window, settled_prompt_button(d, "Save"))
        wait_until("the save-failed notice after Save", lambda: notice_shown(d))
        assert d.proc.poll() is None, "the program ended although its drawing was not saved"
        history, told = couldnt_save_lines()
        assert history[-1].startswith(f"plan.dxf was not saved (Couldn't save {path}"), history[-3:]
        assert history[-1].endswith("); it stays open."), history[-3:]
        assert len(told) == told_before, history[-3:]
        assert drawing_info(d)["dirty"]
        click(window, settled_prompt_button(d, "OK"))
        wait_until("the notice going", lambda: not notice_shown(d))
        assert open(path, "rb").read() == before

        # Closing again still asks; Don't Save ends the program and leaves the file.
        assert execute(d, "ui.quit")["ok"]
        click(window, settled_prompt_button(d, "Don't Save"))
        try:
            d.proc.wait(10)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end after Don't Save")
        assert open(path, "rb").read() == before
        assert len(ezdxf.readfile(path).modelspace().query("LINE")) == 2
    finally:
        os.chmod(folder, 0o755)
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def system_file_dialog(root, chosen):
    """A stand-in for the system's file dialog, answered as a user would: it prints the
    file chosen and keeps the arguments it was shown with in `root`/asked."""
    bin_dir = os.path.join(root, "bin")
    os.mkdir(bin_dir)
    with open(os.path.join(bin_dir, "zenity"), "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$@" > "{root}/asked"\necho "{chosen}"\n')
    os.chmod(os.path.join(bin_dir, "zenity"), 0o755)
    return {"PATH": bin_dir + os.pathsep + os.environ["PATH"]}


def test_export_to_pdf_through_the_file_dialog(program):
    root, path = drawing_file("quodra-export-pdf-", DXF_TWO_LINES)
    pdf = os.path.join(root, "chosen.pdf")
    asked = os.path.join(root, "asked")
    d = Desktop(program, [path], env=system_file_dialog(root, pdf))
    try:
        d.focused_window(800, 400)
        wait_until("the drawing opening", lambda: drawing_info(d).get("title") == "plan.dxf")
        xdotool("type", "--delay", "30", "exportpdf")
        xdotool("key", "Return")
        wait_until("the PDF", lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0)
        args = open(asked).read().split("\n")
        assert "--save" in args and any(a.endswith(os.path.join(root, "plan.pdf")) for a in args), args
        wait_until("the PDF complete", lambda: subprocess.run(["qpdf", "--check", pdf], capture_output=True).returncode == 0)
        history = d.call("cmdline.state")["result"]
        assert f"Plotted to {pdf}" in str(history), history
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


DXF_SOLID_WITHOUT_GEOMETRY = ("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
                              "0\n3DSOLID\n8\n0\n100\nAcDbEntity\n100\nAcDbModelerGeometry\n70\n1\n"
                              "100\nAcDb3dSolid\n0\nENDSEC\n0\nEOF\n")


def test_a_save_that_would_lose_objects_asks_first(program):
    root, path = drawing_file("quodra-save-loss-", DXF_SOLID_WITHOUT_GEOMETRY)
    dwg = os.path.join(root, "plan.dwg")
    d = Desktop(program, [path], env=system_file_dialog(root, dwg))
    try:
        window = d.focused_window(800, 400)
        wait_until("the drawing opening", lambda: drawing_info(d).get("title") == "plan.dxf")
        prompt = "Saving plan.dwg will remove content"
        for answer in ("Cancel", "Save Anyway"):
            xdotool("type", "--delay", "30", "saveas")
            xdotool("key", "Return")
            wait_until("the save-loss prompt", lambda: elements(d, "dialog", prompt))
            assert "This format can't keep these objects yet: 1 3DSOLID." in texts(d), texts(d)
            assert not os.path.exists(dwg)
            click(window, settled_prompt_button(d, answer))
            wait_until("the prompt going", lambda: not elements(d, "dialog", prompt))
            if answer == "Cancel":
                history = d.call("cmdline.state")["result"]["history"]
                assert f"Save cancelled: {dwg} was not changed." in history, history[-5:]
                assert not os.path.exists(dwg)
        wait_until("the DWG written", lambda: drawing_info(d).get("title") == "plan.dwg")
        assert open(dwg, "rb").read(4) == b"AC10"
        assert not notice_shown(d)
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_save_as_without_a_drawing(program):
    """With every drawing closed, Save As still asks for a file, suggesting Drawing with
    the default format's extension and no folder. A cancel says and writes nothing; a
    chosen file gets the save command's own refusal on the command line, once, and
    nothing is written. A name typed with FILEDIA 0 gets the same refusal."""
    root = tempfile.mkdtemp(prefix="quodra-save-as-none-")
    asked = os.path.join(root, "asked")
    chosen = os.path.join(root, "nothing.dwg")
    d = Desktop(program, env=answering_file_dialog(root))
    try:
        d.focused_window(800, 400)
        assert d.call("ui.menu.invoke", {"command": "ui.saveformat.dwg"})["ok"]
        # The interface's Save As shows its dialog whatever FILEDIA says; typed SAVEAS asks
        # on the command line.
        assert execute(d, "setvar", {"name": "FILEDIA", "value": 0})["ok"]
        assert execute(d, "closeall")["ok"]
        wait_until("every drawing closed", lambda: not d.call("ping")["state"]["documents"])

        def history():
            return d.call("cmdline.state")["result"]["history"]

        def save_as():
            told = len(history())
            assert d.call("ui.menu.invoke", {"command": "ui.saveas"})["ok"]
            args = wait_until("the save dialog", lambda: os.path.exists(asked) and open(asked).read().split("\n"))
            assert "--filename=Drawing.dwg" in args, args
            os.remove(asked)
            return told

        told = save_as()  # no answer file: the dialog is cancelled
        frames_later(d, 5)
        assert history()[told:] == [], history()[told:]
        assert sorted(os.listdir(root)) == ["bin"], os.listdir(root)

        with open(os.path.join(root, "answer"), "w") as f:
            f.write(chosen + "\n")
        told = save_as()
        refusal = "command `saveas` is not available right now: no drawing open"
        wait_until("the refusal", lambda: refusal in history()[told:])
        frames_later(d, 5)
        assert history()[told:] == [refusal], history()[told:]
        assert not os.path.exists(chosen)

        xdotool("key", "Escape")
        wait_until("the save-failed notice going", lambda: not notice_shown(d))
        told = len(history())
        typed_line("saveas")
        typed_line(chosen)
        wait_until("the typed name's refusal", lambda: refusal in history()[told:])
        frames_later(d, 5)
        assert history()[told:] == [f"Enter file name: {chosen}", refusal], history()[told:]
        assert sorted(os.listdir(root)) == ["answer", "bin"], os.listdir(root)
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_a_failed_save_shows_its_notice, test_export_to_pdf_through_the_file_dialog,
         test_a_save_that_would_lose_objects_asks_first, test_save_as_without_a_drawing])
