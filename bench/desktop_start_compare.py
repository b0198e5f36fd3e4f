#!/usr/bin/python3
"""Times the desktop program's start on a virtual display, against LibreCAD's for the same file.

  /usr/bin/python3 bench/desktop_start_compare.py [--build DIR] [--quodra BIN]... [--runs N] [--no-librecad] FILE...

Each FILE is opened by a fresh `quodra` (QUODRA_LOG=quodra=info,quodra::start=debug, a settings
folder of its own, so every run is a first start) on an Xvfb display of 1920x1080 started by this
script, with Mesa's software renderer as such a display has it. Times count from the moment the
process is spawned (the time before `main` included), to the arrival of the program's own log
records on its standard error:
  first frame  "first frame on screen"
  picture      the last "drawing's picture complete" before SETTLE seconds (1.5) pass with no
               other: the program logs one each time a frame shows the drawing complete (read,
               its display list made for the view, its picture drawn for that very view, not
               an earlier one moved or scaled) after a frame that did not
For LibreCAD the time is from its spawn until a visible window whose title names the file exists
(polled with xdotool every 20 ms): LibreCAD names the file once the drawing is read and its window
for it shows; whether its canvas has painted by then is not looked at. Its first start, a Welcome
dialog, is answered beforehand in a home folder of its own. LibreCAD runs once per file, ours RUNS times (default 5, median, the spread after it);
several --quodra programs (a build before and after a change) take turns run by run.
The first lines name the machine and the load.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIRST_FRAME = "first frame on screen"
PICTURE = "drawing's picture complete"


def start_display():
    """An Xvfb of its own; the display number comes back through a pipe."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        xvfb.kill()
        sys.exit("Xvfb did not start")
    return xvfb, ":" + number


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def time_quodra(binary, drawing, display, timeout, settle):
    """(first frame, picture) in seconds from the spawn; None for a record that never came.
    The picture is the last one logged before `settle` seconds passed with no other."""
    config = tempfile.mkdtemp(prefix="quodra-start-bench-")
    env = dict(os.environ, DISPLAY=display, QUODRA_LOG="warn,quodra=info,quodra::start=debug",
               VANTEL_CONFIG_DIR=config, XDG_STATE_HOME=config)
    env.pop("WAYLAND_DISPLAY", None)
    t0 = time.monotonic()
    p = subprocess.Popen([binary, drawing], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, env=env)
    first = picture = None
    pending = b""
    try:
        # Raw reads, so that each record is timed when it arrives, not when a buffer fills.
        os.set_blocking(p.stderr.fileno(), False)
        while time.monotonic() - t0 < timeout:
            if picture is not None and time.monotonic() - t0 - picture >= settle:
                break
            try:
                chunk = os.read(p.stderr.fileno(), 65536)
            except BlockingIOError:
                chunk = None
            now = time.monotonic() - t0
            if chunk == b"":
                break
            if chunk is None:
                time.sleep(0.002)
                continue
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                text = line.decode("utf-8", "replace")
                if FIRST_FRAME in text and first is None:
                    first = now
                elif PICTURE in text:
                    picture = now
    finally:
        stop(p)
        shutil.rmtree(config, ignore_errors=True)
    return first, picture


def librecad_env(display, home):
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("QT_QPA_PLATFORM", None)
    return env


def librecad_home(display, timeout):
    """A home folder where LibreCAD's first start is over: its Welcome dialog, which a first
    start shows before any drawing, is answered once with Return, as a user would."""
    home = tempfile.mkdtemp(prefix="librecad-start-bench-")
    env = librecad_env(display, home)
    p = subprocess.Popen(["librecad"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, env=env)
    try:
        found = subprocess.run(["timeout", str(timeout), "xdotool", "search", "--sync", "--onlyvisible", "--name",
                                "^Welcome$"], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        window = found.stdout.split()[:1]
        if window:
            time.sleep(0.5)
            subprocess.run(["xdotool", "key", "--window", window[0], "Return"], env=env)
            subprocess.run(["timeout", str(timeout), "xdotool", "search", "--sync", "--onlyvisible", "--name",
                            "^LibreCAD"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        stop(p)
    return home


def time_librecad(drawing, display, home, timeout):
    """Seconds from the spawn until a visible LibreCAD window names the file; None if none did."""
    env = librecad_env(display, home)
    name = os.path.basename(drawing).replace(".", "\\.")
    t0 = time.monotonic()
    p = subprocess.Popen(["librecad", drawing], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, env=env)
    shown = None
    try:
        while time.monotonic() - t0 < timeout and p.poll() is None:
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            if r.returncode == 0 and r.stdout.strip():
                shown = time.monotonic() - t0
                break
            time.sleep(0.02)
    finally:
        stop(p)
    return shown


def ms(seconds):
    return "-" if seconds is None else f"{seconds * 1000:.0f}"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("files", nargs="+")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--quodra", action="append",
                    help="a desktop program to time (default: BUILD/apps/quodra/quodra); given twice, both in turn")
    ap.add_argument("--runs", type=int, default=int(os.environ.get("RUNS", "5")))
    ap.add_argument("--timeout", type=float, default=60.0)
    ap.add_argument("--settle", type=float, default=1.5,
                    help="seconds with no further picture after which the last one counts as settled")
    ap.add_argument("--no-librecad", action="store_true")
    args = ap.parse_args()
    binaries = args.quodra or [os.path.join(args.build, "apps", "quodra", "quodra")]
    for binary in binaries:
        if not os.access(binary, os.X_OK):
            sys.exit(f"missing {binary}: build the quodra target")
    for tool in ["Xvfb", "xdotool"] + ([] if args.no_librecad else ["librecad"]):
        if not shutil.which(tool):
            sys.exit(f"missing {tool} (apt-get install xvfb xdotool librecad), or pass --no-librecad")
    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    print(f"machine: {cpu}, {os.cpu_count()} cores")
    for i, binary in enumerate(binaries):
        print(f"program {i + 1}: {binary}")
    print(f"load average at start: {' '.join(open('/proc/loadavg').read().split()[:3])}; median of {args.runs} runs")
    xvfb, display = start_display()
    home = None
    try:
        if not args.no_librecad:
            home = librecad_home(display, args.timeout)
        # A first GL program on a new display pays for what the display sets up once.
        time_quodra(binaries[0], os.path.abspath(args.files[0]), display, args.timeout, args.settle)
        print(f"{'file':<20} {'program':>7} {'first frame ms':>15} {'picture ms':>11} {'LibreCAD ms':>12} {'ratio':>7}")
        for drawing in args.files:
            drawing = os.path.abspath(drawing)
            frames = [[] for _ in binaries]
            pictures = [[] for _ in binaries]
            # The programs take turns, so that the machine's minute weighs on each alike.
            for _ in range(args.runs):
                for i, binary in enumerate(binaries):
                    first, picture = time_quodra(binary, drawing, display, args.timeout, args.settle)
                    if first is not None:
                        frames[i].append(first)
                    if picture is not None:
                        pictures[i].append(picture)
            theirs = None if args.no_librecad else time_librecad(drawing, display, home, args.timeout)
            for i in range(len(binaries)):
                first = statistics.median(frames[i]) if frames[i] else None
                picture = statistics.median(pictures[i]) if pictures[i] else None
                ratio = f"{theirs / picture:.1f}x" if theirs and picture else "-"
                spread = f" ({ms(min(pictures[i]))}-{ms(max(pictures[i]))})" if len(pictures[i]) > 1 else ""
                print(f"{os.path.basename(drawing):<20} {i + 1:>7} {ms(first):>15} {ms(picture):>11} {ms(theirs):>12}"
                      f" {ratio:>7}{spread}")
    finally:
        stop(xvfb)
        if home:
            shutil.rmtree(home, ignore_errors=True)
    print(f"load average at end: {' '.join(open('/proc/loadavg').read().split()[:3])}")


if __name__ == "__main__":
    main()
