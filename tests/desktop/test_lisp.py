"""LISP in the desktop program: the start-up files of the settings folder's `support`
run once the first drawing is current (a failing one does not stop the start, and
S::STARTUP is called after them), and a long loop goes on over frames while the window
keeps answering, its call answered with its result when it ends. (That a loop typed
over the control channel is held to the step limit the frame's unit tests show: half a
billion steps take minutes at a loaded machine's frame rate.) Closing the window by its
button or its quit key while a loop runs waits for it rather than cutting it off, and Esc,
which stops the loop, keeps the close asked for. A .lsp file opened in the program
is loaded only once the user agrees."""
import os
import shutil
import subprocess
import tempfile
import threading
import time

from desktop_harness import (Desktop, frames_later, prompt_button, run, settled_prompt_button, typed_line, wait_until,
                             window_geometry, xdotool)

ACAD = '(setq from-acad "yes") (car 1)\n'
ACADDOC = "(defun s::startup () (entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 10.0 0.0 0.0))))\n"


def lisp(d, code, timeout=20):
    return d.call("command", {"command": "lisp", "params": {"code": code}}, timeout=timeout)


def test_startup_files_and_long_runs(program):
    config = tempfile.mkdtemp(prefix="quodra-e2e-lisp-")
    support = os.path.join(config, "support")
    os.makedirs(support, mode=0o700)
    with open(os.path.join(support, "acad.lsp"), "w") as f:
        f.write(ACAD)
    with open(os.path.join(support, "acaddoc.lsp"), "w") as f:
        f.write(ACADDOC)
    d = Desktop(program, env={"VANTEL_CONFIG_DIR": config})
    try:
        d.window()
        inspect = wait_until("the start-up line", lambda: (r := d.call("drawing.inspect"))["ok"]
                             and r["result"]["entityCount"] == 1 and r["result"])
        assert inspect["extents"] == [[0, 0], [10, 0]], inspect
        r = lisp(d, "from-acad")
        assert r["ok"] and r["result"]["value"] == '"yes"', r

        # The loop runs over many frames: other requests are answered meanwhile.
        done = {}

        def long_call():
            # A loaded machine draws few frames a second, and the loop shares each.
            done["reply"] = lisp(d, "(setq i 0) (repeat 2000000 (setq i (1+ i))) i", timeout=150)
            done["at"] = time.monotonic()

        caller = threading.Thread(target=long_call)
        caller.start()
        answered_meanwhile = 0
        while caller.is_alive():
            if d.call("drawing.inspect")["ok"] and caller.is_alive():
                answered_meanwhile += 1
            time.sleep(0.05)
        caller.join()
        reply = done["reply"]
        assert reply["ok"] and reply["result"]["value"] == "2000000", reply
        assert answered_meanwhile >= 2, f"only {answered_meanwhile} answers while LISP ran"
    finally:
        d.cleanup()
        shutil.rmtree(config, ignore_errors=True)


def click_button(d, label):
    # A window that sizes itself to its content is laid out unseen in its first frame, and
    # moves when its content changes: the place is read again once it has settled.
    def shown():
        return [e for e in d.call("ui.elements", {"role": "button"})["result"] if e["label"] == label and e["visible"]]
    wait_until(f"the {label} button", shown)
    frames_later(d)
    x, y, w, h = wait_until(f"the {label} button", shown)[0]["rect"]
    window = d.window()
    subprocess.run(["xdotool", "mousemove", "--window", window, str(int(x + w / 2)), str(int(y + h / 2))], check=True)
    frames_later(d)
    subprocess.run(["xdotool", "click", "1"], check=True)


def history(d):
    return d.call("cmdline.state")["result"]["history"]


def test_opened_lisp_files_ask_before_loading(program):
    folder = tempfile.mkdtemp(prefix="quodra-e2e-lsp-")
    kept, declined = os.path.join(folder, "box.lsp"), os.path.join(folder, "other.lsp")
    escaped = os.path.join(folder, "third.lsp")
    with open(kept, "w") as f:
        f.write("(setq from-box 7)\n")
    with open(declined, "w") as f:
        f.write("(setq from-other 8)\n")
    with open(escaped, "w") as f:
        f.write("(setq from-third 9)\n")
    d = Desktop(program, args=[kept, declined, escaped])
    try:
        d.focused_window(700, 400)
        # The question names the file and its folder, in the modal that holds the input.
        wait_until("the question", lambda: [e for e in d.call("ui.elements", {"role": "dialog"})["result"]
                                            if e["label"] == "Load LISP file?" and e["visible"]])
        texts = [e["label"] for e in d.call("ui.elements", {"role": "text"})["result"]]
        for line in ("A LISP file is a program. It can change your drawings and write files on this computer.",
                     "Folder: " + folder, "Load it only if you trust where it came from."):
            assert line in texts, texts
        click_button(d, "Load")
        wait_until("the load", lambda: "box.lsp successfully loaded." in history(d))
        click_button(d, "Don't Load")
        wait_until("the refusal", lambda: declined + " was not loaded." in history(d))
        # Escape answers Don't Load.
        wait_until("the third question", lambda: [e for e in d.call("ui.elements", {"role": "button"})["result"]
                                                  if e["label"] == "Load" and e["visible"]])
        xdotool("key", "Escape")
        wait_until("the refusal by Escape", lambda: escaped + " was not loaded." in history(d))
        assert lisp(d, "from-third")["result"]["value"] == "nil"
        assert lisp(d, "from-box")["result"]["value"] == "7"
        assert lisp(d, "from-other")["result"]["value"] == "nil"
        assert not [e for e in d.call("ui.elements", {"role": "button"})["result"] if e["label"] == "Load"]
    finally:
        d.cleanup()
        shutil.rmtree(folder, ignore_errors=True)


def test_closing_waits_for_a_running_loop(program):
    d = Desktop(program)
    try:
        window = d.focused_window(700, 380)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        # Typed by the user: no step limit holds it, Esc stops it.
        typed_line('(progn (princ "looping\\n") (while t))')
        wait_until("the loop started", lambda: "looping" in history(d))
        close = wait_until("the close button", lambda: [e for e in d.call("ui.elements", {"label": "Close"})["result"]
                                                         if e["label"] == "Close" and e["visible"]])[0]
        x, y, _, _ = window_geometry(window)
        cx, cy, cw, ch = close["rect"]
        xdotool("mousemove", x + int(cx + cw / 2), y + int(cy + ch / 2))
        frames_later(d)
        xdotool("click", 1)
        frames_later(d, 10)
        assert d.proc.poll() is None, "the window closed under the running loop"
        assert "; error: Function cancelled" not in history(d), history(d)
        xdotool("key", "Escape")  # the user stops the loop; the close asked for goes ahead
        assert d.proc.wait(15) == 0
    finally:
        d.cleanup()


def test_a_quit_key_during_a_loop_closes_as_the_close_button_does(program):
    d = Desktop(program)
    try:
        d.focused_window(700, 380)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        typed_line("LINE 0,0 25,10")
        xdotool("key", "Return")
        wait_until("the line", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 1)
        typed_line('(progn (princ "looping\\n") (while t))')
        wait_until("the loop started", lambda: "looping" in history(d))
        xdotool("key", "ctrl+q")
        frames_later(d, 10)
        assert prompt_button(d, "Don't Save") is None, "a prompt under the running loop"
        xdotool("key", "Escape")  # the loop stops; the close asked for goes ahead
        wait_until("the loop stopped", lambda: "; error: Function cancelled" in history(d))
        settled_prompt_button(d, "Don't Save")
        d.check_alive()
        d.call("app.quit")
    finally:
        d.cleanup()


def test_a_file_left_open_is_never_written(program):
    # Text goes to the disk at CLOSE only: the file a routine leaves open keeps what it
    # held when the program ends.
    folder = tempfile.mkdtemp(prefix="quodra-e2e-lisp-left-")
    left = os.path.join(folder, "left.txt")
    with open(left, "w") as f:
        f.write("keep\n")
    d = Desktop(program)
    try:
        d.window()
        r = lisp(d, f'(setq f (open "{left}" "w")) (write-line "new" f) "open"')
        assert r["ok"], r
        d.proc.terminate()  # asks the window to close, as the window manager would
        assert d.proc.wait(20) == 0
        with open(left) as f:
            assert f.read() == "keep\n"
    finally:
        d.cleanup()
        shutil.rmtree(folder, ignore_errors=True)


def test_escape_on_the_failure_notice_leaves_the_lisp_question_asked(program):
    # The notice of failed opens goes first; the Escape that dismisses it is its own and
    # must not answer the LISP question shown after it.
    folder = tempfile.mkdtemp(prefix="quodra-e2e-lsp-")
    script = os.path.join(folder, "late.lsp")
    with open(script, "w") as f:
        f.write("(setq from-late 5)\n")
    d = Desktop(program, args=[script, os.path.join(folder, "missing.dxf")])
    try:
        d.focused_window(700, 400)

        def dialog(label):
            return [e for e in d.call("ui.elements", {"role": "dialog"})["result"] if e["label"] == label and e["visible"]]
        wait_until("the failure notice", lambda: dialog("Quodra"))
        assert not dialog("Load LISP file?")
        frames_later(d)
        xdotool("key", "Escape")
        wait_until("the question", lambda: dialog("Load LISP file?"))
        frames_later(d, 5)
        assert dialog("Load LISP file?")
        assert not [line for line in history(d) if "was not loaded" in line]
        # The question's own Escape answers it.
        xdotool("key", "Escape")
        wait_until("the refusal", lambda: script + " was not loaded." in history(d))
    finally:
        d.cleanup()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    run([test_startup_files_and_long_runs, test_opened_lisp_files_ask_before_loading,
         test_closing_waits_for_a_running_loop,
         test_a_quit_key_during_a_loop_closes_as_the_close_button_does,
         test_a_file_left_open_is_never_written,
         test_escape_on_the_failure_notice_leaves_the_lisp_question_asked])
