"""Constraints set from the screen: a box ticked in the Constraint Settings dialog shows in
the system variable, a length edited in place at its name=value label on the canvas
re-solves the line (checked in the saved file by an independent reader), and a value the
solver cannot meet shows its message beside the field while the drawing stays as it was."""
import math
import os
import shutil
import tempfile

from desktop_harness import (elements, execute, frames_later, getvar, run, settled_element, shown_element, typed_line,
                             saved_line_ends, wait_until, xdotool)
from test_parameters_manager import constrained_line


def double_click_label(d, window, label):
    """Opens the label's expression field and waits until it has the keyboard, so that
    what is typed next goes into it."""
    x, y, w, h = shown_element(d, "label", label)["rect"]
    xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
    frames_later(d)  # the presses must find the pointer on the label
    xdotool("click", "--repeat", "2", "--delay", "90", "1")
    field = label.split("=")[0] + " Expression"
    wait_until(f"the {field} field focused", lambda: [e for e in elements(d, "text", field) if e["focused"]])


def parameter(d, name):
    return next(p for p in execute(d, "parameters", {})["parameters"] if p["name"] == name)


def test_settings_and_in_place_expressions(program):
    root = tempfile.mkdtemp(prefix="quodra-csettings-")
    d, window = constrained_line(program, root)
    try:
        execute(d, "zoom", {"mode": "window", "p1": [-12, -8], "p2": [22, 20]})

        assert getvar(d, "CONSTRAINTINFER") == 0
        typed_line("CONSTRAINTSETTINGS")
        box = settled_element(d, "checkbox", "Infer geometric constraints")
        x, y, w, hh = box["rect"]
        xdotool("mousemove", "--window", window, int(x + 8), int(y + hh / 2))
        xdotool("click", "1")
        wait_until("CONSTRAINTINFER set", lambda: getvar(d, "CONSTRAINTINFER") == 1)
        wait_until("the box ticked", lambda: elements(d, "checkbox", "Infer geometric constraints")[0]["selected"])
        reply = d.call("ui.set", {"dialog": None})
        assert reply["ok"], reply
        wait_until("the dialog closed", lambda: not [e for e in elements(d, "dialog", "Constraint Settings")
                                                     if e["visible"]])

        double_click_label(d, window, "d1=10.0000")
        typed_line("3*5")
        wait_until("d1 re-solved", lambda: parameter(d, "d1")["value"] == 15)
        shown_element(d, "label", "d1=3*5")

        # Refused: a run of 60 on a line 15 long.
        before = execute(d, "parameters", {})["parameters"]
        double_click_label(d, window, "d2=6.0000")
        typed_line("60")
        # Shown: the field's window is laid out hidden for a frame when the message widens it.
        wait_until("the solver's message shown", lambda: [e for e in elements(d, "label")
                                                          if "conflict" in e["label"] and e["visible"]])
        assert execute(d, "parameters", {})["parameters"] == before
        xdotool("key", "Escape")
        wait_until("the field left", lambda: not elements(d, "text", "d2 Expression"))
        assert execute(d, "parameters", {})["parameters"] == before

        x0, y0, x1, y1 = saved_line_ends(d, os.path.join(root, "saved.dxf"))
        assert (x0, y0) == (0, 0), (x0, y0)
        assert math.isclose(x1, 6, abs_tol=1e-6) and math.isclose(y1, math.sqrt(189), abs_tol=1e-6), (x1, y1)
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_settings_and_in_place_expressions])
