"""The assistant panel as a user drives it, against the fake service on 127.0.0.1 and a
sign-in kept in a private secret service: the first instruction draws a line and is
undone, the second draws one and is kept, and the saved drawing holds only the kept
line as an independent reader sees it."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop_harness import Desktop, click_element, elements, execute, run, shown_element, typed_line, wait_until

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


def send(window, d, words):
    box = shown_element(d, "textbox", "Tell Scrivel what to draw or change")
    click_element(window, box)
    time.sleep(0.4)
    typed_line(words)


def test_undo_one_turn_and_keep_the_next(program):
    for tool in ("dbus-daemon", "gnome-keyring-daemon", "secret-tool"):
        if not shutil.which(tool):
            print(f"SKIP: {tool} is not installed")
            return
    home = tempfile.mkdtemp(prefix="quodra-assistant-e2e-")
    log = os.path.join(home, "service.jsonl")
    queue = [{"path": "/v1/account", "json": {"balance_mcredits": 50000}}] + line_turn(0) + line_turn(50)
    server, port = fake_assistant_service.start(queue, log)
    url = f"http://127.0.0.1:{port}"
    secrets = SecretService(home)
    d = None
    try:
        secrets.keep_sign_in(url)
        env = dict(secrets.env, VANTEL_SERVER=url)
        env.pop("PATH")
        d = Desktop(program, env=env)
        window = d.focused_window(800, 500)
        execute(d, "ui.panel.assistant")
        click_element(window, shown_element(d, "button", "Turn on Scrivel"))

        send(window, d, "draw a line")
        undo = review_button(d, "Undo")
        assert len(lines_of(d)) == 1, lines_of(d)
        click_element(window, undo)
        wait_until("the turn undone", lambda: not lines_of(d))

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

        with open(log, encoding="utf-8") as f:
            requests = [json.loads(l) for l in f if l.strip()]
        steps = [q for q in requests if q["path"] == "/v1/assistant/step"]
        assert len(steps) == 4, [q["path"] for q in requests]
        assert all(q["authorization"] == f"Bearer {TOKEN}" for q in steps), steps[0]["authorization"]
        assert "Drawing: " in steps[0]["body"], "the drawing's context travels with the instruction"
        # The sign-in stays in the secret service: no file of the run holds the token.
        for root, _, files in os.walk(d.root):
            for name in files:
                with open(os.path.join(root, name), "rb") as f:
                    assert TOKEN.encode() not in f.read(), name
    finally:
        if d:
            d.cleanup()
        secrets.stop()
        server.shutdown()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    run([test_undo_one_turn_and_keep_the_next])
