"""The control channel of the running program driven by an MCP client through quodra-cli's
bridge: a line typed at its command line is in the drawing, and the screenshot is a PNG
of the window's size."""
import json
import os
import re
import socket
import struct
import subprocess
import shutil
import sys
import tempfile
import time

from desktop_harness import Desktop, ended_by_itself, run, window_geometry, xdotool

CLI = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
CLIENT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mcp-client")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", head[:8]
    return struct.unpack(">II", head[16:24])


def raw_line(port, line):
    with socket.create_connection(("127.0.0.1", port), timeout=20) as s:
        s.sendall(line)
        data = b""
        while not data.endswith(b"\n"):
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    return json.loads(data)


def window_size(window):
    return window_geometry(window)[2:]


def pointer_location():
    out = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True, check=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"])


def wait_for_pointer(x, y, timeout=5):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if pointer_location() == (x, y):
            return True
        time.sleep(0.05)
    return False


def test_mcp_client_draws_lists_and_takes_a_screenshot(program):
    d = Desktop(program)
    try:
        window = d.window()
        d.call("ping")  # the token file is there
        r = subprocess.run(["node", os.path.join(CLIENT_DIR, "desktop_control.mjs"), CLI, f"127.0.0.1:{d.port}"],
                           cwd=CLIENT_DIR, env=d.env, capture_output=True, text=True, timeout=60)
        assert r.returncode == 0, r.stderr + r.stdout
        found = json.loads(r.stdout.strip().splitlines()[-1])
        assert found["counts"] == {"Line": 1}, found
        shot = found["screenshot"]
        assert png_size(shot["path"]) == (shot["width"], shot["height"]), shot
        assert (shot["width"], shot["height"]) == window_size(window), (shot, window_size(window))
        assert os.path.basename(os.path.dirname(shot["path"])).startswith("vantel-shots-"), shot
        os.remove(shot["path"])
        os.rmdir(os.path.dirname(shot["path"]))

        # Refusals change nothing: malformed JSON, a request without the token, an
        # unknown command, a render over the size limit is made smaller.
        assert raw_line(d.port, b'{"method": "engine.execute",\n')["error"].startswith("bad JSON"), "malformed"
        untokened = raw_line(d.port, json.dumps({"id": 1, "method": "engine.execute", "params": {
            "command": "line", "params": {"points": [[0, 0], [5, 5]]}}}).encode() + b"\n")
        assert untokened["error"].startswith("unauthorized"), untokened
        assert d.call("engine.execute", {"command": "nosuchcommand"})["ok"] is False
        big = d.call("ui.render", {"width": 100000, "height": 16})["result"]
        assert (big["width"], big["height"]) == (8192, 16), big

        # Synthetic pointer moves reach the window system's pointer, kept inside the window.
        left, top, width, height = window_geometry(window)
        for asked, expected in (((100, 50), (100, 50)), ((99999, -5), (width - 1, 0))):
            assert d.call("ui.move", {"x": asked[0], "y": asked[1]})["ok"] is True
            assert wait_for_pointer(left + expected[0], top + expected[1]), (asked, pointer_location())
        state = d.call("ping")["state"]
        assert state["documents"][0]["entities"] == 1, state
        # Each open document's members arrive in their documented order.
        assert list(state["documents"][0]) == ["index", "title", "path", "dirty", "entities", "active", "revision",
                                               "blockEditor"], state
    finally:
        d.cleanup()


# A listener on a free port of 127.0.0.1 that prints its port and holds it until killed.
HOLDER = ("import socket, time\n"
          "s = socket.socket()\n"
          "s.bind(('127.0.0.1', 0))\n"
          "s.listen(1)\n"
          "print(s.getsockname()[1], flush=True)\n"
          "time.sleep(600)\n")


def become_nobody():
    os.setgid(65534)
    os.setuid(65534)


def test_a_taken_control_port_ends_the_program_with_a_failing_status(program):
    # Another user's program holds the port first (the tests' own user where there is no
    # second one to be): the desktop program must not run on as if it had its channel, or
    # the bridge would reach that other program; nor may it wait for anyone to see why.
    holder = subprocess.Popen(["/usr/bin/python3", "-c", HOLDER], stdout=subprocess.PIPE, text=True,
                              preexec_fn=become_nobody if os.geteuid() == 0 else None)
    try:
        port = int(holder.stdout.readline())
        d = Desktop(program, ["--control", str(port)], control=False)
        try:
            status, err = ended_by_itself(d)
            assert status != 0, err
            assert f"the control channel could not be opened: control server failed to bind 127.0.0.1:{port}" in err, err
            assert not os.path.exists(os.path.join(d.runtime, "quodra", f"vantel-control-{port}.token"))
        finally:
            d.cleanup()
    finally:
        holder.kill()
        holder.wait()
        holder.stdout.close()


def test_an_unwritable_token_file_leaves_the_program_running_without_its_channel(program):
    # A token folder others may read is refused; nothing else holds the port, so the
    # program runs on, only without the channel, and says why in its log.
    runtime = tempfile.mkdtemp(prefix="quodra-e2e-runtime-")
    os.mkdir(os.path.join(runtime, "quodra"), mode=0o755)
    os.chmod(os.path.join(runtime, "quodra"), 0o755)
    d = Desktop(program, ["--control", "0"], env={"XDG_RUNTIME_DIR": runtime}, control=False)
    try:
        d.window()
        log = d.wait_for_log("first frame on screen")
        assert "control server not started: could not write the control token: " in log, log
        assert "private folder" in log, log
        assert d.proc.poll() is None, "the program ended"
        assert os.listdir(os.path.join(runtime, "quodra")) == []
    finally:
        d.cleanup()
        shutil.rmtree(runtime, ignore_errors=True)


def test_the_token_file_goes_when_the_program_is_ended(program):
    d = Desktop(program)
    try:
        d.window()
        assert d.call("ping")["ok"] is True
        token_file = os.path.join(d.runtime, "quodra", f"vantel-control-{d.port}.token")
        assert os.path.exists(token_file)
        d.proc.terminate()  # SIGTERM: the close flow ends the program
        d.proc.wait(30)
        assert not os.path.exists(token_file), "the token outlived its program"
    finally:
        d.cleanup()


def test_a_hidden_window_is_still_captured_at_its_size(program):
    """An agent may ask for a picture while the window is unmapped: the toolkit then sees
    no size, and the picture waits for frames at the size the window had."""
    d = Desktop(program)
    try:
        window = d.window()
        shown = d.call("ui.screenshot", {"path": os.path.join(d.root, "shown.png")})
        assert shown.get("ok") is True, shown
        xdotool("windowunmap", window)
        time.sleep(0.5)
        path = os.path.join(d.root, "hidden.png")
        reply = d.call("ui.screenshot", {"path": path})
        assert reply.get("ok") is True, reply
        size = (shown["result"]["width"], shown["result"]["height"])
        assert (reply["result"]["width"], reply["result"]["height"]) == size, reply
        assert png_size(path) == size
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_mcp_client_draws_lists_and_takes_a_screenshot,
         test_a_hidden_window_is_still_captured_at_its_size,
         test_a_taken_control_port_ends_the_program_with_a_failing_status,
         test_an_unwritable_token_file_leaves_the_program_running_without_its_channel,
         test_the_token_file_goes_when_the_program_is_ended])
