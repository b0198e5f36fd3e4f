"""A command that asks for a file name, as a user meets it: SCRIPT typed at the command
line opens the system's file dialog for script files, and the chosen script runs; with
FILEDIA 0 no dialog opens and the name typed at the command line is taken. The saved
drawing holds what each script drew, read with ezdxf."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import Desktop, execute, run, typed_line, wait_until, frames_later

# Stands in for the system's file dialog program: notes what it was asked and answers
# with the file the test chose.
FAKE_DIALOG = """#!/bin/sh
echo "$@" >> "$(dirname "$0")/asked"
cat "$(dirname "$0")/answer"
"""


def circles(path):
    return sorted(round(c.dxf.radius, 6) for c in ezdxf.readfile(path).modelspace().query("CIRCLE"))


def test_script_file_from_the_dialog_and_typed(program):
    root = tempfile.mkdtemp(prefix="quodra-file-prompts-")
    bin_dir = os.path.join(root, "bin")
    os.makedirs(bin_dir)
    fake = os.path.join(bin_dir, "zenity")
    with open(fake, "w") as f:
        f.write(FAKE_DIALOG)
    os.chmod(fake, 0o755)
    chosen = os.path.join(root, "from dialog.scr")
    with open(chosen, "w") as f:
        f.write("CIRCLE 0,0 5\n")
    typed = os.path.join(root, "typed.scr")
    with open(typed, "w") as f:
        f.write("CIRCLE 20,0 3\n")
    with open(os.path.join(bin_dir, "answer"), "w") as f:
        f.write(chosen + "\n")
    d = Desktop(program, env={"PATH": bin_dir + os.pathsep + os.environ["PATH"]})
    try:
        d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        out = os.path.join(root, "out.dxf")
        typed_line("SCRIPT")
        asked_path = os.path.join(bin_dir, "asked")
        wait_until("the dialog asked", lambda: os.path.exists(asked_path))
        with open(asked_path) as f:
            asked = f.read()
        assert "--file-selection" in asked and "*.scr" in asked and "--save" not in asked, asked

        def drawn():
            execute(d, "saveas", {"path": out})
            return circles(out)

        wait_until("the chosen script's circle", lambda: drawn() == [5])

        execute(d, "setvar", {"name": "FILEDIA", "value": 0})
        typed_line("SCRIPT")
        frames_later(d, 3)
        typed_line(typed, delay=20)
        wait_until("the typed script's circle", lambda: drawn() == [3, 5])
        with open(asked_path) as f:
            assert len(f.read().splitlines()) == 1, "no second dialog"
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_script_file_from_the_dialog_and_typed])
