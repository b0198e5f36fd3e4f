"""The desktop program starts, shows its window, writes its log privately and puts its
first frame on screen quickly; a refused command line prints the usage, status 2."""
import os
import re
import shutil
import subprocess
import tempfile
import time

from desktop_harness import Desktop, ended_by_itself, mode, run


def test_window_and_log(program):
    d = Desktop(program, ["--sample"])
    try:
        d.window()
        log = d.wait_for_log("first frame on screen")
        assert re.search(r"INFO  \[main\] quodra: quodra 1\.0\.12 \([0-9a-f]{40}\) \(linux x86_64\), log file ", log), log
        assert d.call("ping")["result"] == "pong"
        assert mode(d.log_path()) == 0o600
        assert mode(os.path.dirname(d.log_path())) == 0o700
        ms = float(re.search(r"first frame on screen (\d+) ms after start", log).group(1))
        print(f"     first frame on screen {ms:.0f} ms after start")
        inspect = d.call("drawing.inspect")
        assert inspect["ok"], inspect
        d.proc.terminate()  # a close request, like the window's close button
        assert d.proc.wait(10) == 0
    finally:
        d.cleanup()


DXF_TWO_LINES = "0\nSECTION\n2\nENTITIES\n" + "".join(
    f"0\nLINE\n8\n0\n10\n{i}\n20\n0\n11\n{i + 1}\n21\n5\n" for i in range(2)) + "0\nENDSEC\n0\nEOF\n"


def test_launch_files(program):
    """A damaged drawing named at launch does not keep the good one from opening."""
    root = tempfile.mkdtemp(prefix="quodra-files-")
    good, bad = os.path.join(root, "two.dxf"), os.path.join(root, "bad.dxf")
    open(good, "w").write(DXF_TWO_LINES)
    open(bad, "w").write("garbage\n")
    d = Desktop(program, [good, bad])
    try:
        d.window()
        # The drawings are read in the background while the window is already up.
        deadline = time.monotonic() + 20
        while True:
            inspect = d.call("drawing.inspect")
            if (inspect["ok"] and inspect["result"]["entityCount"] == 2) or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        assert inspect["ok"] and inspect["result"]["entityCount"] == 2, inspect
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_second_instance_on_the_same_port(program):
    """The second program cannot take the control port: it says so and ends with a failing
    status, and the first keeps its channel."""
    first = Desktop(program)
    try:
        first.window()
        assert first.call("ping")["result"] == "pong"
        second = Desktop(program, ["--control", str(first.port)], control=False)
        try:
            status, err = ended_by_itself(second)
            assert status != 0, err
            assert f"control server failed to bind 127.0.0.1:{first.port}" in err, err
            assert first.call("ping")["result"] == "pong"
        finally:
            second.cleanup()
    finally:
        first.cleanup()


def test_refused_arguments(program):
    for args in (["--bogus"], ["--control", "65536"], ["a.dxf", "--finish-update"]):
        r = subprocess.run([program] + args, capture_output=True, text=True, timeout=10)
        assert r.returncode == 2, (args, r.returncode)
        assert "Usage: quodra" in r.stderr, r.stderr
    r = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=10)
    assert r.returncode == 0 and "VANTEL_MSAA" in r.stdout


def test_no_graphics_context(program):
    """A display that gives no OpenGL 3.3 context ends the program with its reason and a
    failing status, not a crash, however far the fonts built beside it have come."""
    for _ in range(2):
        d = Desktop(program, env={"MESA_GL_VERSION_OVERRIDE": "3.0", "VANTEL_MSAA": "0"}, control=False)
        try:
            status, err = ended_by_itself(d)
            assert status == 1, (status, err)
            assert "Error: " in err and "GL" in err, err
        finally:
            d.cleanup()


def test_no_settings_folder(program):
    d = Desktop(program, env={"VANTEL_CONFIG_DIR": "   "})
    try:
        d.window()
        assert d.call("ping")["result"] == "pong"
        assert not os.path.exists(d.config)
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_refused_arguments, test_window_and_log, test_launch_files, test_second_instance_on_the_same_port,
         test_no_graphics_context, test_no_settings_folder])
