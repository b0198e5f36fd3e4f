"""EXPORT and PUBLISH typed without arguments ask for the file with the system's file
dialog and write it: the SVG of the drawing, and a PDF of each sheet that qpdf accepts,
PUBLISH proposing the drawing's name with ".pdf"."""
import glob
import os
import shutil
import subprocess
import tempfile

from desktop_harness import answering_file_dialog, Desktop, run, shown_element, typed_line, wait_until

DXF = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n10\n0\nENDSEC\n0\nEOF\n"


def test_export_and_publish_ask_for_their_files(program):
    root = tempfile.mkdtemp(prefix="quodra-exchange-")
    path = os.path.join(root, "plan.dxf")
    open(path, "w").write(DXF)
    answer = os.path.join(root, "answer")
    d = Desktop(program, [path], env=answering_file_dialog(root))
    try:
        d.focused_window(800, 500)
        wait_until("the drawing", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 1)
        svg = os.path.join(root, "out", "plan.svg")
        os.mkdir(os.path.dirname(svg))
        open(answer, "w").write(svg + "\n")
        typed_line("export")
        wait_until("the SVG", lambda: os.path.exists(svg) and "<svg" in open(svg).read())
        assert any(a.endswith("plan.svg") for a in open(os.path.join(root, "asked")).read().split("\n"))

        book = os.path.join(root, "book", "plan.pdf")
        os.mkdir(os.path.dirname(book))
        open(answer, "w").write(book + "\n")
        typed_line("publish")
        pdfs = wait_until("the sheets", lambda: glob.glob(os.path.join(os.path.dirname(book), "*.pdf")))
        for pdf in pdfs:
            wait_until(f"{pdf} complete",
                       lambda: subprocess.run(["qpdf", "--check", pdf], capture_output=True).returncode == 0)
        assert any(a.endswith("plan.pdf") for a in open(os.path.join(root, "asked")).read().split("\n"))
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_export_and_publish_ask_for_their_files])
