"""The assistant panel as a user drives it, against the fake service on 127.0.0.1 and a
sign-in kept in a private secret service: the first instruction draws a line and is
undone, the second draws one and is kept, and the saved drawing holds only the kept
line as an independent reader sees it; then a picture pasted into the instruction area
from the system clipboard waits to go with the next instruction. The box's edit menu
cuts, pastes, selects all and copies through the box itself, and its Paste of a picture
adds the picture too. What is typed into the instruction box, a routine's name fields
and the box's edit menu never reaches the command line, and the instruction arrives as
typed. A routine the assistant
wrote under a taken name is kept as a command under another, typed at the command line,
renamed in the kept routines list and typed again; the settings menu opens the account
page, and the Routines page there renames it once more."""
import contextlib
import ctypes
import json
import os
import shutil
import subprocess
import sys
import tempfile
import struct
import threading
import time
import zlib

import desktop_harness
from desktop_harness import (Desktop, click_element, elements, execute, frames_later, keys_taken, run, settled_element,
                             shown_element, typed_line, wait_until, xdotool)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import fake_assistant_service  # noqa: E402

TOKEN = "e2e-device-token-0123456789"


def event(name, data):
    return [f"event: {name}", "data: " + json.dumps(data), ""]


def reply(block, stop):
    lines = event("message_start", {"type": "message_start", "message": {"usage": {"input_tokens": 100}}})
    start = dict(block, text="") if block["type"] == "text" else dict(block, input={})
    delta = ({"type": "text_delta", "text": block["text"]} if block["type"] == "text"
             else {"type": "input_json_delta", "partial_json": json.dumps(block["input"])})
    lines += event("content_block_start", {"type": "content_block_start", "index": 0, "content_block": start})
    lines += event("content_block_delta", {"type": "content_block_delta", "index": 0, "delta": delta})
    lines += event("content_block_stop", {"type": "content_block_stop", "index": 0})
    lines += event("message_delta", {"type": "message_delta", "delta": {"stop_reason": stop},
                                     "usage": {"output_tokens": 20}})
    return {"lines": lines + event("message_stop", {"type": "message_stop"})}


def line_turn(y):
    draw = {"type": "tool_use", "id": f"t{y}", "name": "execute",
            "input": {"command": "line", "params": {"points": [[0, y], [100, y]]}}}
    return [reply(draw, "tool_use"), reply({"type": "text", "text": "Drew a line."}, "end_turn")]


def png(width, height):
    rows = b"".join(b"\0" + bytes([200, 40, 40]) * width for _ in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class XSelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]


class XSelection(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("request", XSelectionRequest), ("notify", XSelection),
                ("pad", ctypes.c_long * 24)]


def xlib():
    """The X library with the types of the calls the clipboard helpers make."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 4 + [ctypes.c_uint] + [
        ctypes.c_ulong] * 2
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                  ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XConvertSelection.argtypes = [ctypes.c_void_p] + [ctypes.c_ulong] * 5
    x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                     ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x.XFree.argtypes = [ctypes.c_void_p]
    return x


def clipboard_text(timeout=10):
    """The text the display's CLIPBOARD gives a program that pastes it now; None when its
    owner offers no text."""
    x = xlib()
    dpy = x.XOpenDisplay(None)
    assert dpy, "no display for the clipboard reader"
    try:
        window = x.XCreateSimpleWindow(dpy, x.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
        atom = lambda name: x.XInternAtom(dpy, name, 0)
        prop = atom(b"QUODRA_TEST_PASTE")
        x.XConvertSelection(dpy, atom(b"CLIPBOARD"), atom(b"UTF8_STRING"), prop, window, 0)
        x.XFlush(dpy)
        ev, deadline = XEvent(), time.monotonic() + timeout
        while True:
            assert time.monotonic() < deadline, "the clipboard's owner did not answer"
            if not x.XPending(dpy):
                time.sleep(0.01)
                continue
            x.XNextEvent(dpy, ctypes.byref(ev))
            if ev.type == 31:  # SelectionNotify
                break
        if not ev.notify.property:
            return None
        kind, bits, count, left = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        x.XGetWindowProperty(dpy, window, prop, 0, 1 << 20, 1, 0, ctypes.byref(kind), ctypes.byref(bits),
                             ctypes.byref(count), ctypes.byref(left), ctypes.byref(data))
        text = ctypes.string_at(data, count.value).decode() if data else ""
        if data:
            x.XFree(data)
        return text
    finally:
        x.XCloseDisplay(dpy)


class ClipboardPicture:
    """Owns the display's CLIPBOARD and offers one PNG (and no text), as a screenshot tool
    that copies a picture does."""

    def __init__(self, data):
        x = xlib()
        self.x, self.data, self.done = x, data, threading.Event()
        self.dpy = x.XOpenDisplay(None)
        assert self.dpy, "no display for the clipboard owner"
        self.window = x.XCreateSimpleWindow(self.dpy, x.XDefaultRootWindow(self.dpy), 0, 0, 1, 1, 0, 0, 0)
        atom = lambda name: x.XInternAtom(self.dpy, name, 0)
        self.clipboard, self.targets, self.png = atom(b"CLIPBOARD"), atom(b"TARGETS"), atom(b"image/png")
        x.XSetSelectionOwner(self.dpy, self.clipboard, self.window, 0)
        x.XFlush(self.dpy)
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        x, ev = self.x, XEvent()
        while not self.done.is_set():
            if not x.XPending(self.dpy):
                time.sleep(0.01)
                continue
            x.XNextEvent(self.dpy, ctypes.byref(ev))
            if ev.type != 30:  # SelectionRequest
                continue
            r = ev.request
            prop = r.property
            if r.target == self.targets:
                offered = (ctypes.c_ulong * 2)(self.targets, self.png)
                x.XChangeProperty(self.dpy, r.requestor, prop, 4, 32, 0, offered, 2)  # XA_ATOM
            elif r.target == self.png:
                x.XChangeProperty(self.dpy, r.requestor, prop, self.png, 8, 0, self.data, len(self.data))
            else:
                prop = 0  # no text here
            answer = XEvent()
            answer.notify = XSelection(31, 0, 1, self.dpy, r.requestor, r.selection, r.target, prop, r.time)
            x.XSendEvent(self.dpy, r.requestor, 0, 0, ctypes.byref(answer))
            x.XFlush(self.dpy)

    def stop(self):
        self.done.set()
        self.thread.join(timeout=5)
        self.x.XCloseDisplay(self.dpy)


class SecretService:
    """A session bus and an unlocked keyring of their own under a temporary home."""

    def __init__(self, home):
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
                    "XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CONFIG_HOME": os.path.join(home, "xdg"),
                    "XDG_CACHE_HOME": os.path.join(home, "cache")}
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                    stdout=subprocess.PIPE, text=True, env=self.env)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()
        subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], input="e2e-password",
                       env=self.env, capture_output=True, text=True, check=True, timeout=20)
        # The daemon takes its name on the bus after the command returns; a client that
        # came first would have the bus start another one, with a locked keyring.
        wait_until("the unlocked keyring on the bus", self.keyring_on_the_bus, timeout=20)

    def keyring_on_the_bus(self):
        r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                            "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                            "string:org.freedesktop.secrets"], env=self.env, capture_output=True, text=True)
        return r.returncode == 0 and "boolean true" in r.stdout

    def keep_sign_in(self, server):
        record = json.dumps({"device_id": "dev-e2e-1", "email": "e2e@example.com", "server": server,
                             "token": TOKEN}, separators=(",", ":"), sort_keys=True)
        subprocess.run(["secret-tool", "store", "--label=Quodra sign-in", "xdg:schema", "org.quodra.SignIn",
                        "service", "Quodra", "user", "device"],
                       input=record, env=self.env, capture_output=True, text=True, check=True, timeout=20)

    def stop(self):
        self.bus.terminate()
        self.bus.wait(timeout=10)


def lines_of(d):
    return [e for e in d.call("drawing.inspect", {"entities": True})["result"]["entities"] if e["type"] == "Line"]


def review_button(d, label):
    """The panel's button under the turn's summary (the title toolbar has an Undo too)."""
    summary = shown_element(d, "text", "Added 1 \u00b7 changed 0 \u00b7 erased 0")
    below = [e for e in elements(d, "button", label) if e["visible"] and e["rect"][1] > summary["rect"][1]]
    assert below, f"no {label} button under the summary"
    return min(below, key=lambda e: e["rect"][1])


def command_line_text(d):
    return d.call("cmdline.state")["result"]["buffer"]


def no_keys_at_the_command_line(d):
    assert command_line_text(d) == "", f"the command line took keys: {command_line_text(d)!r}"


def typed_into_field(d, words, click_first=False):
    """`words` typed, then Enter; none of the keys may reach the command line meanwhile.
    With `click_first` the typing starts the moment the pointer clicks, so that the frame
    in which the field takes the focus sees the first keys too."""
    xdotool(*(["click", "1"] if click_first else []), "type", "--delay", "60", words)
    keys_taken(d, words)
    no_keys_at_the_command_line(d)
    xdotool("key", "Return")


def send(window, d, words):
    x, y, w, h = shown_element(d, "textbox", "Tell Scrivel what to draw or change")["rect"]
    xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
    typed_into_field(d, words, click_first=True)


def missing_tool(*extra):
    """The first program the private secret service (or the test, `extra`) needs that is not
    installed, else None."""
    return next((t for t in ("dbus-daemon", "dbus-send", "gnome-keyring-daemon", "secret-tool") + extra
                 if not shutil.which(t)),
                None)


class AssistantSetting:
    """A scratch home with the fake service answering a queue of replies and a secret
    service of its own; `desktop` starts the program in it."""

    def __init__(self, home, log, url, secrets):
        self.home, self.log, self.url, self.secrets = home, log, url, secrets
        self.d = None

    def desktop(self, program, **env):
        self.d = Desktop(program, env=dict(self.secrets.env, VANTEL_SERVER=self.url, **env))
        return self.d

    def panel_on(self, program, **env):
        """The program with its assistant panel open and turned on: the program and its window."""
        d = self.desktop(program, **env)
        window = d.focused_window(800, 500)
        execute(d, "ui.panel.assistant")
        click_element(window, shown_element(d, "button", "Turn on"))
        return d, window

    def signed_in(self, program):
        """The same, signed in with the kept sign-in."""
        self.secrets.keep_sign_in(self.url)
        return self.panel_on(program)


@contextlib.contextmanager
def assistant_setting(prefix, queue):
    """Everything started is stopped, and the home removed, however the test ends."""
    home = tempfile.mkdtemp(prefix=prefix)
    log = os.path.join(home, "service.jsonl")
    server, port = fake_assistant_service.start(queue, log)
    try:
        secrets = SecretService(home)
        try:
            setting = AssistantSetting(home, log, f"http://127.0.0.1:{port}", secrets)
            try:
                yield setting
            finally:
                if setting.d:
                    setting.d.cleanup()
        finally:
            secrets.stop()
    finally:
        server.shutdown()
        shutil.rmtree(home, ignore_errors=True)


def focused(d, label):
    """Returns once the text box of that label has the keyboard."""
    wait_until(f"the {label} field focused", lambda: [e for e in elements(d, "textbox", label) if e["focused"]])


def retype(d, label, words):
    """All the text of the field that took the focus replaced by `words`, then Enter."""
    focused(d, label)
    # Ctrl held across frames, so that a slow frame sees it with the A.
    xdotool("keydown", "ctrl")
    frames_later(d)
    xdotool("key", "--delay", "100", "a")
    frames_later(d, 3)
    xdotool("keyup", "ctrl")
    typed_into_field(d, words)


def edit_menu(d, window, entry):
    """The instruction box's edit menu opened with a right click and `entry` chosen; back
    once the box has the keyboard again and has taken the keys that stand for the entry."""
    box = "Tell Scrivel what to draw or change"
    click_element(window, shown_element(d, "textbox", box), button=3)
    item = shown_element(d, "menuitem", entry)
    assert item["enabled"], f"{entry} is greyed"
    click_element(window, item)
    wait_until("the edit menu closed", lambda: not [e for e in elements(d, "menu", "vt-assistant-input-menu")
                                                    if e["visible"]])
    focused(d, box)
    frames_later(d, 6)


def test_undo_one_turn_and_keep_the_next(program):
    if tool := missing_tool():
        print(f"SKIP: {tool} is not installed")
        return
    queue = [{"path": "/v1/account", "json": {"balance_mcredits": 50000}}] + line_turn(0) + line_turn(50)
    with assistant_setting("quodra-assistant-e2e-", queue) as setting:
        home, log = setting.home, setting.log
        d, window = setting.signed_in(program)

        # A long instruction, every key of it in the box and none at the command line.
        first = "draw a line from the origin 100 units to the right, along the x axis, on the current layer"
        send(window, d, first)
        undo = review_button(d, "Undo")
        assert len(lines_of(d)) == 1, lines_of(d)
        click_element(window, undo)
        wait_until("the turn undone", lambda: not lines_of(d))
        shown_element(d, "text", "Scrivel's changes were undone.")

        send(window, d, "draw another line")
        click_element(window, review_button(d, "Keep"))
        wait_until("the review gone", lambda: not [e for e in elements(d, "button", "Keep") if e["visible"]])
        out = os.path.join(home, "kept.dxf")
        execute(d, "saveas", {"path": out})
        script = ("import ezdxf, sys\n"
                  "doc = ezdxf.readfile(sys.argv[1])\n"
                  "print([(tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in doc.modelspace() if e.dxftype() == 'LINE'])\n")
        r = subprocess.run(["/usr/bin/python3", "-c", script, out], capture_output=True, text=True, timeout=60)
        assert r.stdout.strip() == "[((0.0, 50.0), (100.0, 50.0))]", r.stdout + r.stderr

        # The box's edit menu acts on the box's own selection, and the box does the edit:
        # the selected word cut, pasted back twice at the caret, then all of it copied.
        box = "Tell Scrivel what to draw or change"
        click_element(window, shown_element(d, "textbox", box))
        focused(d, box)
        xdotool("type", "--delay", "60", "draw a red circle")
        keys_taken(d, "draw a red circle")
        xdotool("keydown", "shift")
        frames_later(d)
        xdotool("key", "--delay", "100", *["Left"] * 6)
        frames_later(d, 3)
        xdotool("keyup", "shift")
        frames_later(d)
        edit_menu(d, window, "Cut")
        wait_until("the cut word on the clipboard", lambda: clipboard_text() == "circle")
        edit_menu(d, window, "Paste")
        edit_menu(d, window, "Paste")
        edit_menu(d, window, "Select All")
        edit_menu(d, window, "Copy")
        wait_until("the whole text on the clipboard", lambda: clipboard_text() == "draw a red circlecircle")
        no_keys_at_the_command_line(d)

        # A picture pasted into the instruction box waits for the next instruction, with
        # the paste keys and with the edit menu's Paste alike.
        owner = ClipboardPicture(png(40, 30))
        try:
            click_element(window, shown_element(d, "textbox", box))
            focused(d, box)
            # Held for a few frames, so that the frames see the keys down.
            for step in (("keydown", "ctrl"), ("keydown", "v"), ("keyup", "v"), ("keyup", "ctrl")):
                xdotool(*step)
                frames_later(d)
            shown_element(d, "button", "Remove this picture")
            edit_menu(d, window, "Paste")
            wait_until("a second picture", lambda: len([e for e in elements(d, "button", "Remove this picture")
                                                        if e["visible"]]) == 2)
        finally:
            owner.stop()

        # While the box's edit menu is open, what is typed is the menu's.
        click_element(window, shown_element(d, "textbox", "Tell Scrivel what to draw or change"), button=3)
        shown_element(d, "menu", "vt-assistant-input-menu")
        xdotool("type", "--delay", "60", "qz")
        keys_taken(d, "qz")
        no_keys_at_the_command_line(d)
        xdotool("key", "Escape")

        with open(log, encoding="utf-8") as f:
            requests = [json.loads(l) for l in f if l.strip()]
        steps = [q for q in requests if q["path"] == "/v1/assistant/step"]
        assert len(steps) == 4, [q["path"] for q in requests]
        assert all(q["authorization"] == f"Bearer {TOKEN}" for q in steps), steps[0]["authorization"]
        assert "Drawing: " in steps[0]["body"], "the drawing's context travels with the instruction"
        assert first in steps[0]["body"], "the instruction arrives as typed"
        # The sign-in stays in the secret service: no file of the run holds the token.
        for root, _, files in os.walk(d.root):
            for name in files:
                with open(os.path.join(root, name), "rb") as f:
                    assert TOKEN.encode() not in f.read(), name


def routine_turn(name, does, code, answer):
    """The service's replies to a turn that writes and runs a routine, then answers."""
    write = {"type": "tool_use", "id": "r1", "name": "routine", "input": {"name": name, "does": does, "code": code}}
    return [{"path": "/v1/account", "json": {"balance_mcredits": 50000}},
            reply(write, "tool_use"), reply({"type": "text", "text": answer}, "end_turn")]


def test_a_step_that_ran_code_shows_the_code(program):
    if tool := missing_tool():
        print(f"SKIP: {tool} is not installed")
        return
    # Written with Windows line ends: the step shows it line by line, without blank lines.
    code = "(defun TICK ()\r\n  (entmake '((0 . \"LINE\") (10 0 0) (11 3 0))))\r\n"
    with assistant_setting("quodra-assistant-e2e-", routine_turn("TICK", "draws a tick", code, "Drew a tick.")) as setting:
        d, window = setting.signed_in(program)
        send(window, d, "draw a tick")
        review_button(d, "Keep")
        shown = code.replace("\r\n", "\n")
        assert not [e for e in elements(d, "text", shown) if e["visible"]], "the step is open before a click"
        # Once the chat has stopped moving (the turn's last text and its review come in),
        # and with the pointer over the step's toggle for a frame before the press.
        x, y, w, h = settled_element(d, "tree", "Routine")["rect"]
        xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
        frames_later(d)
        xdotool("click", 1)
        shown_element(d, "text", shown)
        d.check_alive()


def test_keep_a_routine_as_a_command_and_rename_it(program):
    if tool := missing_tool():
        print(f"SKIP: {tool} is not installed")
        return
    code = "(defun LINE () (entmake '((0 . \"LINE\") (10 0 0) (11 7 0))) (princ))"
    queue = routine_turn("LINE", "draws a line of 7", code, "Made a routine.")
    with assistant_setting("quodra-assistant-e2e-", queue) as setting:
        home = setting.home
        d, window = setting.signed_in(program)
        send(window, d, "make a routine that draws a line of 7")
        keep = review_button(d, "Keep")
        # LINE is a command: keeping asks for another name.
        click_element(window, shown_element(d, "button", "Keep as a command"))
        shown_element(d, "text", "A command or another routine already has the name LINE.")
        retype(d, "Name", "SEVEN")
        shown_element(d, "text", "Type SEVEN to run it again.")
        click_element(window, keep)
        wait_until("the review gone", lambda: not [e for e in elements(d, "text", "Added 1 \u00b7 changed 0 \u00b7 erased 0")
                                                if e["visible"]])
        frames_later(d)
        typed_line("SEVEN")
        wait_until("the routine typed", lambda: len(lines_of(d)) == 2)

        click_element(window, shown_element(d, "tree", "Kept routines"))
        click_element(window, shown_element(d, "button", "Rename"))
        retype(d, "Name", "LUCKY")
        shown_element(d, "text", "LUCKY")
        frames_later(d)
        typed_line("LUCKY")
        wait_until("the renamed routine typed", lambda: len(lines_of(d)) == 3)
        kept = [os.path.join(r, n) for r, _, names in os.walk(d.root) for n in names if n.endswith(".lsp")]
        assert [os.path.basename(k) for k in kept] == ["LUCKY.lsp"], kept

        out = os.path.join(home, "routines.dxf")
        execute(d, "saveas", {"path": out})
        script = ("import ezdxf, sys\n"
                  "doc = ezdxf.readfile(sys.argv[1])\n"
                  "print(sorted((tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in doc.modelspace()))\n")
        r = subprocess.run(["/usr/bin/python3", "-c", script, out], capture_output=True, text=True, timeout=60)
        assert r.stdout.strip() == str([((0.0, 0.0), (7.0, 0.0))] * 3), r.stdout + r.stderr

        # The settings menu's Account... opens the account page of Options.
        click_element(window, shown_element(d, "button", "Scrivel settings"))
        click_element(window, shown_element(d, "menuitem", "Account\u2026"))
        shown_element(d, "dialog", "Options")

        # The Routines page lists the same rows: renamed there, the routine keeps its new name.
        click_element(window, shown_element(d, "tab", "Routines"))
        frames_later(d)
        left, top, width, height = settled_element(d, "dialog", "Options")["rect"]
        in_dialog = lambda e: e["visible"] and left <= e["rect"][0] <= left + width and top <= e["rect"][1] <= top + height
        # The dialog draws after the panel: its button is the last one listed.
        rename = wait_until("the page's Rename", lambda: [e for e in elements(d, "button", "Rename") if in_dialog(e)])[-1]
        click_element(window, rename)
        wait_until("the page's name field", lambda: [e for e in elements(d, "textbox", "Name") if in_dialog(e)])
        retype(d, "Name", "SEVENTY")
        wait_until("the page's rename", lambda: [e for e in elements(d, "text", "SEVENTY") if in_dialog(e)])
        kept = [n for _, _, names in os.walk(d.root) for n in names if n.endswith(".lsp")]
        assert kept == ["SEVENTY.lsp"], kept


def lookup(secrets):
    r = subprocess.run(["secret-tool", "lookup", "service", "Quodra", "user", "device"], env=secrets.env,
                       capture_output=True, text=True, timeout=20)
    return r.stdout


def test_not_now_puts_the_panel_away(program):
    d = Desktop(program)
    try:
        window = d.focused_window(800, 500)
        execute(d, "ui.panel.assistant")
        click_element(window, shown_element(d, "button", "Not now"))
        wait_until("the panel put away", lambda: not [e for e in elements(d, "button", "Turn on") if e["visible"]])
        execute(d, "ui.panel.assistant")
        shown_element(d, "button", "Turn on")  # the notice asks again
        d.check_alive()
    finally:
        d.cleanup()


def test_sign_in_by_code_and_out(program):
    if tool := missing_tool():
        print(f"SKIP: {tool} is not installed")
        return
    token = "e2e-fresh-token-9876543210"
    queue = [{"path": "/v1/auth/start", "json": {"resend_after_s": 30}},
             {"path": "/v1/auth/verify", "json": {"device_token": token, "balance_mcredits": 5000,
                                                  "email": "new@example.com"}},
             {"path": "/v1/account", "json": {"balance_mcredits": 5000, "email": "new@example.com"}},
             {"path": "/v1/auth/signout", "json": {}}]
    with assistant_setting("quodra-assistant-e2e-", queue) as setting:
        secrets = setting.secrets
        d, window = setting.panel_on(program)
        desktop_harness.typed_into_field(d, window, "textbox", "Email", "new@example.com")
        click_element(window, shown_element(d, "button", "Send code"))
        desktop_harness.typed_into_field(d, window, "textbox", "Code", "12345678")
        click_element(window, shown_element(d, "button", "Sign in"))
        sign_out = shown_element(d, "button", "Sign out")
        assert token in lookup(secrets), "the sign-in is kept in the secret service"
        for root, _, files in os.walk(d.root):
            for name in files:
                with open(os.path.join(root, name), "rb") as f:
                    assert token.encode() not in f.read(), name
        click_element(window, sign_out)
        shown_element(d, "button", "Send code")
        wait_until("the kept sign-in removed", lambda: not lookup(secrets))


if __name__ == "__main__":
    run([test_undo_one_turn_and_keep_the_next, test_sign_in_by_code_and_out, test_a_step_that_ran_code_shows_the_code,
         test_keep_a_routine_as_a_command_and_rename_it,
         test_not_now_puts_the_panel_away])
