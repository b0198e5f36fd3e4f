"""A layer-state file of a million states is read while the window goes on: a second
connection's ping is answered at once while the import runs, the notice counts the
seconds, and Esc stops an import, leaving the drawing without the file's states."""
import os
import threading
import time

from desktop_harness import Desktop, elements, execute, run, wait_until, xdotool

STATES = 1_000_000


def state_file(d, name):
    path = os.path.join(d.root, name)
    with open(path, "w") as f:
        f.write('{"version":1,"states":[' + ",".join('{"name":"S%d","layers":[]}' % i for i in range(STATES)) + "]}\n")
    return path


def started_import(d, path):
    """The import called on a connection of its own; the reply lands in the dict."""
    reply = {}

    def call():
        reply.update(d.call("engine.execute", {"command": "layerstate.import", "params": {"path": path}}, timeout=120))

    thread = threading.Thread(target=call)
    thread.start()
    return thread, reply


def notice(d):
    return [e for e in elements(d, "status") if e["label"].startswith("Importing layer states from ")]


def test_pings_are_answered_while_a_large_import_runs(program):
    d = Desktop(program)
    try:
        d.window()
        d.wait_for_log("first frame on screen")
        path = state_file(d, "many.json")
        began = time.monotonic()
        thread, reply = started_import(d, path)
        waits = []  # (when the ping was sent, how long its answer took)
        while thread.is_alive():
            sent = time.monotonic()
            assert d.call("ping")["result"] == "pong"
            waits.append((sent - began, time.monotonic() - sent))
            time.sleep(0.05)
        thread.join()
        assert reply.get("ok"), str(reply)[:500]
        assert reply["result"]["message"] == f"{STATES} layer state(s) imported.", reply["result"]["message"]
        # Pings sent well into the import, each answered within a few frames.
        during = [w for sent, w in waits if sent >= 0.3]
        assert during, f"the import ended before a ping was sent during it: {waits}"
        assert max(w for _, w in waits) < 0.75, waits
        assert execute(d, "layerstate.list")["states"][-1] == {"name": f"S{STATES - 1}", "layers": 0}
    finally:
        d.cleanup()


def test_esc_stops_an_import_and_leaves_the_drawing_as_it_was(program):
    d = Desktop(program)
    try:
        d.focused_window(600, 400)
        path = state_file(d, "big.json")
        thread, reply = started_import(d, path)
        wait_until("the import's notice", lambda: notice(d), timeout=20, step=0.05)
        xdotool("key", "Escape")
        thread.join(60)
        assert not thread.is_alive()
        assert reply.get("ok") is False, str(reply)[:500]
        assert reply["error"] == "The layer-state import was stopped; nothing was imported.", reply
        assert execute(d, "layerstate.list")["message"] == "No saved layer states."
        wait_until("the notice gone", lambda: not notice(d), timeout=10)
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_pings_are_answered_while_a_large_import_runs, test_esc_stops_an_import_and_leaves_the_drawing_as_it_was])
