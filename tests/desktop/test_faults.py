"""A fault inside a frame is caught: the fault notice shows, a crash report is written
privately, and the program keeps answering. Faults are injected through the control
channel's test switch, which exists only when QUODRA_TEST_FAULTS=1 is set."""
import glob
import os
import time

from desktop_harness import Desktop, mode, pixels_differing, run


def test_fault_in_the_interface_build(program):
    # The report goes to the settings folder: VANTEL_CONFIG_DIR's, else the platform's
    # configuration folder, where the plotters are kept too (not the state folder).
    for given in (True, False):
        d = Desktop(program, env={"QUODRA_TEST_FAULTS": "1", **({} if given else {"VANTEL_CONFIG_DIR": None})})
        settings = d.config if given else os.path.join(d.env["XDG_CONFIG_HOME"], "quodra")
        fault_writes_a_report(d, settings)


def fault_writes_a_report(d, settings):
    try:
        d.window()
        d.wait_for_log("first frame on screen")
        assert d.call("ping")["result"] == "pong"
        time.sleep(0.3)
        before = d.screenshot("before.png")
        assert d.call("test.fault", {"where": "ui"})["result"] == "armed"
        log = d.wait_for_log("injected fault in the interface build")
        assert "panic in thread main:" in log, log
        time.sleep(0.5)
        after = d.screenshot("after.png")
        # The notice covers a good part of the window.
        assert pixels_differing(before, after) > 20000, pixels_differing(before, after)
        assert d.call("ping")["result"] == "pong"
        reports = glob.glob(os.path.join(settings, "crash-reports", "crash-*.txt"))
        assert len(reports) == 1, reports
        assert glob.glob(os.path.join(d.root, "**", "crash-*.txt"), recursive=True) == reports
        assert mode(reports[0]) == 0o600 and mode(os.path.dirname(reports[0])) == 0o700
        text = open(reports[0]).read()
        assert "Message: injected fault in the interface build" in text, text
        assert "Thread: main" in text
    finally:
        d.cleanup()


def test_fault_inside_a_control_request(program):
    d = Desktop(program, env={"QUODRA_TEST_FAULTS": "1"})
    try:
        d.window()
        answer = d.call("test.fault", {"where": "request"})
        assert answer == {"error": "Quodra hit an internal error while it ran this request", "id": 1, "ok": False,
                          "state": "may-have-run"}, answer
        assert d.call("ping")["result"] == "pong"
    finally:
        d.cleanup()


def test_switch_is_off_by_default(program):
    d = Desktop(program)
    try:
        d.window()
        answer = d.call("test.fault", {"where": "request"})
        assert answer["ok"] is False and "unknown method" in answer["error"], answer
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_fault_in_the_interface_build, test_fault_inside_a_control_request, test_switch_is_off_by_default])
