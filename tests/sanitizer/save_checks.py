"""Runs the sanitizer build's quodra-cli over one drawing as a user would: saves it as DXF
and as DWG, opens each saved file again and exports it to PNG, SVG and PDF (saving the
reopened drawing in the other format too). Every report of the sanitizers is fatal: a
memory error, undefined behaviour or a leak in any run, or in the DWG reader a run starts,
fails the check with the report, whatever the run's exit status.

Usage: save_checks.py QUODRA_CLI {new,script,corpus-dxf,corpus-dwg}

  new         a new drawing
  script      a new drawing with a typed script drawn into it
  corpus-dxf  a DXF of the corpus with tables and their table styles
  corpus-dwg  a DWG of the corpus, read by the DWG reader process"""
import glob
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from corpus_dir import corpus_or_exit  # noqa: E402

# Lines typed at the command line: a layer, lines, a circle, a rectangle, a text, an mtext,
# a dimension (with its block) and an arc.
SCRIPT = ("-layer m Walls c 1 Walls\n\n"
          "line 0,0 100,0 100,60 c\n"
          "circle 50,30 20\n"
          "rectangle 120,0 160,40\n"
          "text 10,70 5 0 Sanitized\n\n"
          "mtext 10,90 60,80 Several words of text\n\n"
          "dimlinear 0,0 100,0 50,-15\n"
          "arc 200,0 220,20 240,0\n")


# What begins a sanitizer's report on the standard error.
REPORT_MARKS = ("runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer")


def drawing_args(kind):
    """The arguments of `run` that open or make the drawing."""
    if kind == "new":
        return []
    if kind == "script":
        return ["--script", SCRIPT]
    if kind == "corpus-dxf":
        return [os.path.join(corpus_or_exit(), "dxf-ezdxf", "acad_table_simple.dxf")]
    if kind == "corpus-dwg":
        return [os.path.join(corpus_or_exit(), "acadsharp", "sample_AC1018.dwg")]
    sys.exit(f"unknown drawing {kind!r}")


def whole(path):
    """Whether the file is a whole file of the format its extension names."""
    with open(path, "rb") as f:
        data = f.read()
    ext = os.path.splitext(path)[1]
    if ext == ".dxf":
        return data.rstrip().endswith(b"EOF") and b"SECTION" in data[:32]
    if ext == ".dwg":
        return data.startswith(b"AC10")
    if ext == ".png":
        return data.startswith(b"\x89PNG\r\n\x1a\n") and data.endswith(b"IEND\xaeB`\x82")
    if ext == ".svg":
        return b"<svg" in data[:1024] and data.rstrip().endswith(b"</svg>")
    if ext == ".pdf":
        return data.startswith(b"%PDF-") and b"%%EOF" in data[-32:]
    raise ValueError(path)


def main():
    cli, kind = sys.argv[1], sys.argv[2]
    source = drawing_args(kind)
    with tempfile.TemporaryDirectory(prefix="quodra-sanitizer-") as folder:
        reports = os.path.join(folder, "reports")
        os.mkdir(reports)
        # The address and leak sanitizers of every process (the DWG reader's too) report
        # into a file of their own there, named by the prefix and the process id; the
        # report of undefined behaviour still goes to the standard error, which the reader
        # shares with the program. Each sanitizer stops the process at its first error.
        env = dict(os.environ,
                   ASAN_OPTIONS=f"halt_on_error=1:detect_leaks=1:log_path={reports}/report",
                   UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1",
                   XDG_CONFIG_HOME=os.path.join(folder, "config"), XDG_CACHE_HOME=os.path.join(folder, "cache"),
                   XDG_DATA_HOME=os.path.join(folder, "data"), XDG_STATE_HOME=os.path.join(folder, "state"))

        def run(*args, outputs):
            r = subprocess.run([cli, "run", *args], cwd=folder, env=env, capture_output=True, text=True, timeout=300)
            found = sorted(glob.glob(os.path.join(reports, "report*")))
            shown = " ".join(a if len(a) < 80 else a[:77] + "..." for a in args)
            texts = []
            for p in found:
                with open(p, errors="replace") as f:
                    texts.append(f.read())
            if any(mark in r.stderr for mark in REPORT_MARKS):
                texts.append(r.stderr)
            if texts:
                sys.exit(f"quodra-cli run {shown}: the sanitizer reported\n" + "\n".join(texts))
            if r.returncode != 0:
                sys.exit(f"quodra-cli run {shown} ended with status {r.returncode}:\n{r.stdout}{r.stderr}")
            for out in outputs:
                path = os.path.join(folder, out)
                if not os.path.exists(path) or not whole(path):
                    sys.exit(f"quodra-cli run {shown} wrote no whole {out}:\n{r.stdout}{r.stderr}")

        run(*source, "--save", "saved.dxf", "--export", "first.png", outputs=["saved.dxf", "first.png"])
        run(*source, "--save", "saved.dwg", "--export", "first.svg", outputs=["saved.dwg", "first.svg"])
        for saved, other in (("dxf", "dwg"), ("dwg", "dxf")):
            again = f"again-from-{saved}.{other}"
            run(f"saved.{saved}", "--save", again, "--export", f"{saved}.png", outputs=[again, f"{saved}.png"])
            for picture in ("svg", "pdf"):
                run(f"saved.{saved}", "--export", f"{saved}.{picture}", outputs=[f"{saved}.{picture}"])


if __name__ == "__main__":
    main()
