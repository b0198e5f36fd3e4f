"""Runs the desktop program as a user would, under the virtual display that xvfb-run
gives the test: a private settings folder and runtime folder per run, the window found
by its title with xdotool, screenshots with ImageMagick's import, and the control
channel spoken over its socket after the handshake with the token the program wrote."""
import contextlib
import hashlib
import hmac
import json
import os
import re
import secrets
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time


def xdotool(*args):
    """Runs xdotool with the arguments (numbers as text) and gives what it printed."""
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout


def window_geometry(window):
    """An X window's place on the screen and size: x, y, width, height."""
    values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def panel_window(title):
    """The id of the visible X window titled exactly `title` (a floating panel group's own
    window is titled with its active panel), or None."""
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], capture_output=True, text=True)
    ids = r.stdout.split()
    return ids[0] if ids else None


def control_proof(token, side, client_nonce, server_nonce):
    """The keyed hash one side of the control handshake proves the token with."""
    message = f"quodra-control/{side}\n{client_nonce}\n{server_nonce}".encode()
    return hmac.new(token.encode(), message, hashlib.sha256).hexdigest()


def control_handshake(sock, reader, token):
    """control.hello, the program's proof checked, then control.auth with this side's."""
    client_nonce = secrets.token_hex(32)
    sock.sendall((json.dumps({"method": "control.hello", "id": 0, "params": {"nonce": client_nonce}}) + "\n").encode())
    hello = json.loads(reader.readline())
    server_nonce = hello["result"]["nonce"]
    expected = control_proof(token, "server", client_nonce, server_nonce)
    if not hmac.compare_digest(hello["result"]["proof"], expected):
        raise AssertionError(f"the program at the port did not prove the token: {hello}")
    proof = control_proof(token, "client", client_nonce, server_nonce)
    sock.sendall((json.dumps({"method": "control.auth", "id": 0, "params": {"proof": proof}}) + "\n").encode())
    accepted = json.loads(reader.readline())
    if accepted.get("ok") is not True:
        raise AssertionError(f"the handshake was refused: {accepted}")


def wait_for_display(timeout=10):
    """Waits until the virtual display answers, so that a program started on it does not
    meet a server still coming up."""
    deadline = time.monotonic() + timeout
    while subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True).returncode != 0:
        if time.monotonic() > deadline:
            raise AssertionError(f"the display {os.environ.get('DISPLAY')} never answered")
        time.sleep(0.1)


# The desktops started and not yet stopped, newest last: what a typed line waits on.
_running = []


class Desktop:
    def __init__(self, program, args=(), env=None, control=True, base_fonts_only=False):
        self.program = program
        self.root = tempfile.mkdtemp(prefix="quodra-e2e-")
        self.config = os.path.join(self.root, "config")
        self.runtime = os.path.join(self.root, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        # Every folder the program may keep user state in is this run's own, so that tests
        # running at once never read or write each other's files.
        xdg = {name: os.path.join(self.root, folder) for name, folder in
               (("XDG_CONFIG_HOME", "xdg-config"), ("XDG_DATA_HOME", "xdg-data"), ("XDG_STATE_HOME", "xdg-state"))}
        self.env = dict(os.environ, VANTEL_CONFIG_DIR=self.config, XDG_RUNTIME_DIR=self.runtime, **xdg)
        if base_fonts_only:
            self.env.update(base_fonts(self.root))
        # A value of None takes the variable out of the program's environment.
        for name, value in (env or {}).items():
            if value is None:
                self.env.pop(name, None)
            else:
                self.env[name] = value
        wait_for_display()
        argv = [program] + list(args)
        # Port 0: the program takes a free port itself and names it in its token file. A
        # port chosen here and handed over could be taken by another test in between.
        self._control = control
        if control:
            argv += ["--control", "0"]
        self._port = None
        self.started = time.monotonic()
        self.proc = subprocess.Popen(argv, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.token = None
        _running.append(self)

    @property
    def port(self):
        """The control port, once the program has bound it (None without the channel)."""
        if self._control and self._port is None:
            self._read_token()
        return self._port

    def _read_token(self, timeout=30):
        """The port and token from the one token file of this run's runtime folder. The
        file is created before its text is written, so an empty one is read again."""
        folder = os.path.join(self.runtime, "quodra")
        deadline = time.monotonic() + timeout
        while True:
            try:
                names = [n for n in os.listdir(folder) if n.startswith("vantel-control-") and n.endswith(".token")]
            except FileNotFoundError:
                names = []
            if len(names) == 1:
                try:
                    token = open(os.path.join(folder, names[0])).read().strip()
                except FileNotFoundError:  # replaced as it was read
                    token = ""
                if token:
                    self._port = int(names[0][len("vantel-control-"):-len(".token")])
                    self.token = token
                    return
            self.check_alive()
            if time.monotonic() > deadline:
                raise AssertionError(f"no control token file in {folder}: {names}")
            time.sleep(0.1)

    def window(self, timeout=15):
        """The id of the window whose title holds "Quodra"."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.check_alive()
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Quodra"], capture_output=True, text=True)
            ids = r.stdout.split()
            if ids:
                return ids[0]
            time.sleep(0.1)
        raise AssertionError("no window titled Quodra appeared")

    def focused_window(self, x, y):
        """The window once its first frame is on screen, with the keyboard focus given to
        it directly (no window manager runs under the virtual display) and the pointer at
        (x, y) in it."""
        window = self.window()
        self.wait_for_log("first frame on screen")
        xdotool("windowfocus", "--sync", window)
        xdotool("mousemove", "--window", window, x, y)
        return window

    def show_menu_bar(self):
        """Turns the in-window menu bar on, as MENUBAR 1 does: the ribbon workspace of a
        first start has none."""
        reply = self.call("ui.set", {"inWindowMenu": True})
        assert reply["ok"], reply

    def check_alive(self):
        if self.proc.poll() is not None:
            out, err = self.proc.communicate()
            raise AssertionError(f"quodra ended with status {self.proc.returncode}:\n{err}")

    def log_path(self):
        if "VANTEL_CONFIG_DIR" not in self.env:  # the platform's state folder
            return os.path.join(self.env["XDG_STATE_HOME"], "quodra", "logs", "quodra.log")
        return os.path.join(self.config, "logs", "quodra.log")

    def wait_for_log(self, text, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                with open(self.log_path(), encoding="utf-8") as f:
                    log = f.read()
                if text in log:
                    return log
            except FileNotFoundError:
                pass
            time.sleep(0.1)
        raise AssertionError(f"the log never said {text!r}")

    def call(self, method, params=None, timeout=20):
        """One request on a connection of its own, after the handshake: the program proves
        it holds the token, then this side does; the token itself is never sent."""
        if self.token is None:
            self._read_token()
        with socket.create_connection(("127.0.0.1", self.port), timeout=timeout) as s:
            reader = s.makefile("rb")
            control_handshake(s, reader, self.token)
            line = json.dumps({"method": method, "params": params or {}, "id": 1}) + "\n"
            s.sendall(line.encode())
            return json.loads(reader.readline())

    @contextlib.contextmanager
    def one_slow_frame(self):
        """The program held still, as on one long frame: input sent with xdotool inside
        the block waits in its connection to the display and arrives all at once, in one
        frame, when the block ends."""
        os.kill(self.proc.pid, signal.SIGSTOP)
        try:
            yield
            xdotool("getmouselocation")  # a round trip: the display has taken what was sent
        finally:
            os.kill(self.proc.pid, signal.SIGCONT)

    def screenshot(self, name):
        path = os.path.join(self.root, name)
        subprocess.run(["import", "-window", "root", path], check=True, capture_output=True)
        return path

    def stop(self):
        if self in _running:
            _running.remove(self)
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        try:
            self.proc.communicate(timeout=10)
        except subprocess.TimeoutExpired:  # a process it left holds its output open
            for stream in (self.proc.stdout, self.proc.stderr):
                stream.close()

    def cleanup(self):
        self.stop()
        if os.environ.get("QUODRA_E2E_KEEP"):
            print("kept", self.root)
        else:
            shutil.rmtree(self.root, ignore_errors=True)


def tree_panels(node):
    """The panel ids of a stored dock tree, in order."""
    kind, data = next(iter(node.items()))
    if kind == "Split":
        return tree_panels(data["first"]) + tree_panels(data["second"])
    if kind == "Tabs":
        return data["panels"]
    if kind == "Stack":
        return [e["panel"] for e in data["entries"]]
    return [p for column in data["columns"] for group in column["groups"] for p in group["panels"]]


def outside_title_row(d, found):
    """The elements of `found` less those of the window's title row, whose quick access
    toolbar has buttons named as a prompt's are (Save)."""
    app = d.call("ui.elements", {"label": "Application Menu", "role": "button"}).get("result") or []
    bottom = max((e["rect"][1] + e["rect"][3] for e in app), default=float("-inf"))
    return [e for e in found if e["rect"][1] >= bottom]


def prompt_button(d, label):
    """The rectangle of the one button of that label outside the title row, else None."""
    reply = d.call("ui.elements", {"label": label, "role": "button"})
    found = outside_title_row(d, reply["result"]) if reply.get("ok") else []
    return found[0]["rect"] if len(found) == 1 else None


def settled_prompt_button(d, label):
    """The button's place once its prompt has settled: the same twice in a row."""
    last = None

    def check():
        nonlocal last
        now = prompt_button(d, label)
        same = now is not None and now == last
        last = now
        return now if same else None

    return wait_until(f"the {label} button to settle", check, step=0.4)


def processes_of_the_run(d):
    """The ids of the live processes whose environment names this run's runtime folder."""
    marker = f"XDG_RUNTIME_DIR={d.runtime}".encode()
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if marker in f.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            pass
    return found


def ended_by_itself(d, timeout=20):
    """The program's exit status and standard error once it ended on its own, with no one
    at the screen; fails when it still runs after `timeout` seconds or left a process of
    its run behind (which is then ended)."""
    try:
        d.proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        d.proc.kill()
        d.proc.wait()
        ended = False
    else:
        ended = True
    left = processes_of_the_run(d)
    for pid in left:
        with contextlib.suppress(OSError):
            os.kill(pid, signal.SIGKILL)
    if not ended:
        raise AssertionError(f"the program still ran {timeout} s later, waiting on no one")
    if left:
        raise AssertionError(f"processes of the run outlived the program: {left}")
    return d.proc.returncode, d.proc.stderr.read()


def wait_until(what, check, timeout=30, step=0.2):
    """The first true value `check` gives, asked every `step` seconds; fails after `timeout`."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(step)
    raise AssertionError(f"{what} did not happen within {timeout} s")


def frames_later(d, count=2, timeout=30):
    """Returns once the program has finished `count` more frames than when asked. Input
    sent with xdotool has reached the program's connection when xdotool returns, and the
    frame after the one that answers is the first sure to have read it: two frames are
    what a press or a move needs before the program has acted on it, however slow the
    frames are."""
    def shown():
        reply = d.call("ui.inspect")
        assert reply["ok"], reply
        return reply["result"]["perf"]["uiFrames"]

    start = shown()
    wait_until(f"{count} frames", lambda: shown() >= start + count, timeout=timeout, step=0.01)


def input_taken(count=2, pause=0.3):
    """Returns once the newest running desktop has had the frames that input just sent
    with xdotool needs before the program has acted on it (see frames_later); a fixed
    pause only where no program with a control channel runs."""
    d = _running[-1] if _running else None
    if d is not None and d._control and d.proc.poll() is None:
        frames_later(d, count, timeout=30 + count * 0.5)
    else:
        time.sleep(pause)


def keys_taken(d, text):
    """Returns once the program has taken the keys that typed `text`: each key change
    waits for a frame of its own, a capital's Shift for two more. The time allowed grows
    with the line: on a loaded machine a frame can take half a second."""
    count = 3 * len(text) + 2
    frames_later(d, count, timeout=30 + count * 0.5)


def typed_into_field(d, window, role, label, text):
    """A click into the field, `text` typed once the field has the keyboard, and back
    once the program has taken every key."""
    click_element(window, shown_element(d, role, label))
    wait_until(f"the {label} field focused", lambda: [e for e in elements(d, role, label) if e["focused"]])
    xdotool("type", "--delay", "60", text)
    keys_taken(d, text)


def elements(d, role, label=None):
    """The controls the last frame drew with that role (and label)."""
    params = {"role": role}
    if label is not None:
        params["label"] = label
    reply = d.call("ui.elements", params)
    assert reply["ok"], reply
    return reply["result"]


def row_editors(d, caption):
    """The visible widgets that properties rows captioned `caption` show beside their
    caption: an editor starts at the caption cell's right edge, on its row."""
    found = []
    editors = [e for role in ("value", "field", "combo") for e in elements(d, role) if e["visible"]]
    for cell in elements(d, "label", caption):
        x, y, w, h = cell["rect"]
        if cell["visible"]:
            found += [e for e in editors
                      if abs(e["rect"][0] - (x + w)) <= 12 and y <= e["rect"][1] + e["rect"][3] / 2 <= y + h]
    return found


def shown_element(d, role, label):
    """The control once it is shown where it stays (a popup is laid out hidden first)."""
    return wait_until(f"the {role} {label!r}", lambda: [e for e in elements(d, role, label) if e["visible"]])[0]


def settled_element(d, role, label):
    """The control once it is shown and stays where it is from one frame to the next: a
    window is placed (centred, say) only once a frame has measured it, so a control found
    in its first frames may still move."""
    last = None

    def check():
        nonlocal last
        found = [e for e in elements(d, role, label) if e["visible"]]
        now = found[0] if found else None
        same = now is not None and last is not None and now["rect"] == last["rect"]
        last = now
        if not same:
            frames_later(d)
        return now if same else None

    return wait_until(f"the {role} {label!r} to settle", check, step=0.05)


def click_element(window, e, button=1):
    """A click of that pointer button at the control's centre, pressed once the program
    has drawn frames with the pointer there, as a user's press always is: on a loaded
    machine a move and a press sent together can otherwise reach the program in one frame."""
    x, y, w, h = e["rect"]
    xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
    input_taken()
    xdotool("click", button)


def execute(d, command, params=None):
    """The result of a structured call, which must succeed."""
    reply = d.call("engine.execute", {"command": command, "params": params or {}})
    assert reply["ok"], reply
    return reply["result"]


def getvar(d, name):
    """A system variable's value, read through a structured call."""
    return execute(d, "getvar", {"name": name})["value"]


def typed_line(line, delay=60, pause=0.8):
    """A line typed at the keyboard, then Enter. Each key waits for a frame of its own, so
    on a slow frame an Enter sent at once would be taken before the last letters: the
    Enter waits until the running program has had the frames its keys need (a fixed
    pause only where no program with a control channel runs)."""
    xdotool("type", "--delay", str(delay), line)
    d = _running[-1] if _running else None
    if d is not None and d._control and d.proc.poll() is None:
        keys_taken(d, line)
    else:
        time.sleep(pause)
    xdotool("key", "Return")


def saved_line_ends(d, path):
    """Saves the drawing to `path` and returns the first line's ends as ezdxf reads them."""
    reply = d.call("engine.execute", {"command": "saveas", "params": {"path": path}})
    assert reply["ok"], reply
    check = subprocess.run(["/usr/bin/python3", "-c", (
        "import ezdxf, sys; l = ezdxf.readfile(sys.argv[1]).modelspace().query('LINE')[0]; "
        "print(l.dxf.start.x, l.dxf.start.y, l.dxf.end.x, l.dxf.end.y)"), path],
        capture_output=True, text=True)
    assert check.returncode == 0, check.stderr
    return tuple(map(float, check.stdout.split()))


def answering_file_dialog(root):
    """A stand-in for the system's file dialog: it keeps the arguments it was shown with
    in `root`/asked and answers with the path written in `root`/answer when it is asked.
    The environment to start the program with."""
    bin_dir = os.path.join(root, "bin")
    os.makedirs(bin_dir, exist_ok=True)
    with open(os.path.join(bin_dir, "zenity"), "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$@" > "{root}/asked"\ncat "{root}/answer"\n')
    os.chmod(os.path.join(bin_dir, "zenity"), 0o755)
    return {"PATH": bin_dir + os.pathsep + os.environ["PATH"]}


# The fonts that a test measuring text, or the bars around it, lays the interface out
# with: DejaVu Sans and, for CJK, WenQuanYi. Fontconfig ranks other installed families
# (Noto) first, which changes the interface font and with it the layout.
BASE_FONT_FOLDERS = ("/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/wqy")


def base_fonts(root):
    """The environment that limits fontconfig to those fonts, with its cache in
    `root`, to start the program with."""
    os.makedirs(root, exist_ok=True)
    path = os.path.join(root, "fonts.conf")
    with open(path, "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n' +
                "".join(f"  <dir>{folder}</dir>\n" for folder in BASE_FONT_FOLDERS) +
                f"  <cachedir>{os.path.join(root, 'font-cache')}</cachedir>\n"
                "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n")
    return {"FONTCONFIG_FILE": path}


def pixel(path, x, y):
    """The screenshot's colour at a screen point, as (red, green, blue)."""
    r = subprocess.run(["convert", path, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"], capture_output=True,
                       text=True, timeout=30)
    rgb = r.stdout.split("(")[1].split(")")[0].split(",")[:3]
    return tuple(int(float(v)) for v in rgb)


def pixels_differing(a, b):
    r = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return int(float(r.stderr.split()[0]))


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def run(tests):
    program = sys.argv[1]
    failed = 0
    for test in tests:
        start = time.monotonic()
        try:
            test(program)
            print(f"ok   {test.__name__} ({time.monotonic() - start:.1f} s)")
        except Exception as e:  # one report per test, then the next one
            failed += 1
            print(f"FAIL {test.__name__}: {e}")
    sys.exit(1 if failed else 0)
