"""Typing through a real input method: a private D-Bus session and ibus-daemon, with the
small test engine of tools/ibus_test_engine.py, which gathers letters as a composition
and commits a word on Space. In the in-canvas editor the composition shows at the caret
without entering the text, Space puts the word in, Escape drops a composition without
ending the edit, and the saved drawing holds only what was committed."""
import os
import shutil
import subprocess
import tempfile

from desktop_harness import Desktop, frames_later, run, wait_until
from test_canvas import shot, xdotool
from test_text_editing import DXF, edit_by_double_click, running, saved_text_values, wait_for

ENGINE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tools", "ibus_test_engine.py")


class InputMethod:
    """A D-Bus session bus, ibus-daemon on it and the test engine, all in a folder of
    their own; `env` is what a program needs to reach them."""

    def __init__(self, root):
        self.procs = []
        try:
            self._start(root)
        except BaseException:
            self.stop()
            raise

    def _start(self, root):
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(root, "im-config"), XDG_CACHE_HOME=os.path.join(root, "im-cache"),
                   GSETTINGS_BACKEND="memory")
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True, env=env)
        self.procs.append(bus)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        self.procs.append(subprocess.Popen(["ibus-daemon", "--panel=disable", "--emoji-extension=disable", "--cache=none",
                                            "--single"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

        def address():
            r = subprocess.run(["ibus", "address"], env=env, capture_output=True, text=True)
            text = r.stdout.strip()
            return text if r.returncode == 0 and text.startswith("unix:") else None

        env["IBUS_ADDRESS"] = wait_until("ibus-daemon", address, timeout=20)
        engine = subprocess.Popen(["/usr/bin/python3", ENGINE], env=env, stdout=subprocess.PIPE, text=True)
        self.procs.append(engine)
        line = engine.stdout.readline().strip()
        assert line == "ready", f"the test engine did not start: {line!r}"
        # The program finds the daemon as its own desktop's: by the address file the daemon
        # wrote into its settings folder (the window library reads no IBUS_ADDRESS).
        self.env = {k: env[k] for k in ("DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME")}
        self.env.update(SDL_IM_MODULE="ibus", XMODIFIERS="@im=ibus")

    def stop(self):
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()


def test_composition_in_the_text_editor(program):
    root = tempfile.mkdtemp(prefix="quodra-im-")
    im = InputMethod(root)
    d = None
    try:
        path = os.path.join(root, "note.dxf")
        open(path, "w").write(DXF)
        d = Desktop(program, [path], env=im.env)
        window = d.focused_window(20, 20)
        assert wait_for("the drawing", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 2)
        edit_by_double_click(d, window)
        xdotool("key", "End")
        frames_later(d)
        before = shot(d, window, "editing.png")

        xdotool("type", "--delay", 80, "ni")
        frames_later(d)
        composing = shot(d, window, "composing.png")
        assert subprocess.run(["compare", "-metric", "AE", before, composing, "null:"], capture_output=True,
                              text=True).stderr.split()[0] != "0", "the composition is not shown"
        xdotool("key", "space")  # commits the word
        xdotool("type", "--delay", 80, "hao")
        xdotool("key", "Escape")  # the input method's: the composition goes, the edit stays
        frames_later(d)
        assert running(d), "Escape with a composition ended the edit"
        xdotool("key", "ctrl+Return")
        assert wait_for("the end of the edit", lambda: not running(d)), "Ctrl+Enter did not end the edit"
        out = os.path.join(root, "saved.dxf")
        reply = d.call("engine.execute", {"command": "saveas", "params": {"path": out}})
        assert reply["ok"], reply
        assert saved_text_values(out) == ["NOTE\u4f60"], saved_text_values(out)
        d.check_alive()
    finally:
        if d:
            d.cleanup()
        im.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_composition_in_the_text_editor])
