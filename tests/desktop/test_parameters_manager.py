"""The Parameters Manager as a user drives it: PARAMETERS typed opens it, a length
re-expressed in its table re-solves the line (checked in the saved file by an
independent reader), and a run longer than the line is refused with the solver's
message on the command line, not in the window, while the drawing stays as it was; at
the window's first size the section titles show whole."""
import math
import os
import shutil
import tempfile

from desktop_harness import (Desktop, elements, execute, run, settled_element, shown_element, typed_line, wait_until,
                             xdotool, saved_line_ends, frames_later)

# One line from (0, 0) to (6, 8): length 10, run 6.
DXF = ("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n6\n21\n8\n0\nENDSEC\n0\nEOF\n")


def type_into(d, window, label, text):
    field = shown_element(d, "text", label)
    x, y, w, h = field["rect"]
    xdotool("mousemove", "--window", window, int(x + w - 4), int(y + h / 2))
    xdotool("click", "1")
    frames_later(d)
    typed_line(text)


def constrained_line(program, root):
    """The program on the line, fixed at its start, with its length d1 = 10 and its run
    d2 = 6: the program and its window."""
    path = os.path.join(root, "line.dxf")
    open(path, "w").write(DXF)
    d = Desktop(program, [path])
    try:
        window = d.focused_window(800, 600)
        wait_until("the drawing", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 1)
        entities = d.call("drawing.inspect", {"entities": True})["result"]["entities"]
        h = next(e["handle"] for e in entities if e["type"] == "Line")
        execute(d, "gcfix", {"h1": h, "p1": "start"})
        execute(d, "dimconstraint", {"h1": h})
        execute(d, "dimconstraint", {"type": "horizontal", "h1": h, "p1": "start", "h2": h, "p2": "end"})
        return d, window
    except BaseException:
        d.cleanup()
        raise


def test_edit_a_dimensional_parameter(program):
    root = tempfile.mkdtemp(prefix="quodra-parameters-")
    d, window = constrained_line(program, root)
    try:
        typed_line("PARAMETERS")
        shown_element(d, "label", "d1 = 10")
        type_into(d, window, "d1 Expression", "+5")
        shown_element(d, "label", "d1 = 15")
        # Refused: a run of 60 on a line 15 long.
        before = execute(d, "parameters", {})["parameters"]
        type_into(d, window, "d2 Expression", "0")
        wait_until("the solver's message on the command line",
                   lambda: any("conflict" in line for line in d.call("cmdline.state")["result"].get("history", [])))
        frames_later(d)
        shown = [e for role in ("label", "text") for e in elements(d, role) if "conflict" in e["label"]]
        assert not shown, shown
        assert execute(d, "parameters", {})["parameters"] == before
        x0, y0, x1, y1 = saved_line_ends(d, os.path.join(root, "saved.dxf"))
        assert (x0, y0) == (0, 0), (x0, y0)
        assert math.isclose(x1, 6, abs_tol=1e-6) and math.isclose(y1, math.sqrt(189), abs_tol=1e-6), (x1, y1)
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_section_titles_show_whole(program):
    """The grid's first column is as wide as its widest cell: the longer section title
    ends before the expression fields of the next column begin."""
    root = tempfile.mkdtemp(prefix="quodra-parameters-")
    d, _ = constrained_line(program, root)
    try:
        typed_line("PARAMETERS")
        title = settled_element(d, "label", "Dimensional Constraint Parameters")
        field = shown_element(d, "text", "d1 Expression")
        assert title["rect"][0] + title["rect"][2] <= field["rect"][0], (title, field)
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_edit_a_dimensional_parameter, test_section_titles_show_whole])
