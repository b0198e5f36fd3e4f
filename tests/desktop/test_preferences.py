"""The interface's preferences and workspace are kept in the settings folder between
runs (the command line's history rows among them), and a damaged preferences file is
named at start and left as the user has it."""
import json
import os

from desktop_harness import Desktop, mode, run


def quit_program(d):
    d.window()
    assert d.call("ping")["result"] == "pong"
    d.proc.terminate()  # a close request, like the window's close button
    assert d.proc.wait(15) == 0
    return d.proc.stderr.read()


def test_kept_between_runs(program):
    d = Desktop(program)
    try:
        quit_program(d)
        storage = os.path.join(d.config, "ui-storage.json")
        assert mode(storage) == 0o600
        stored = json.load(open(storage))
        assert stored, "the preferences file is empty"
        workspace = json.load(open(os.path.join(d.config, "workspace.json")))
        assert workspace, "the workspace file is empty"
    finally:
        d.cleanup()


def test_history_rows_kept_between_runs(program):
    first = Desktop(program)
    second = None
    try:
        first.window()
        lines = lambda d, params: d.call("engine.execute", {"command": "ui.cmdline.lines", "params": params})
        assert lines(first, {})["result"] == {"lines": 3}, "a first start shows three rows"
        assert lines(first, {"lines": 7})["result"] == {"lines": 7}
        quit_program(first)
        second = Desktop(program, env={"VANTEL_CONFIG_DIR": first.config})
        second.window()
        assert lines(second, {})["result"] == {"lines": 7}
    finally:
        if second:
            second.cleanup()
        first.cleanup()


def test_damaged_preferences_are_kept(program):
    d = Desktop(program)
    try:
        os.makedirs(d.config, mode=0o700)
        storage = os.path.join(d.config, "ui-storage.json")
        open(storage, "w").write("{oops")
        err = quit_program(d)
        assert "Quodra preferences: " in err, err
        assert open(storage).read() == "{oops"
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_kept_between_runs, test_history_rows_kept_between_runs, test_damaged_preferences_are_kept])
