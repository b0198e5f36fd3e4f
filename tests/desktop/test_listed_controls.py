"""Every control a window shows is listed by the control port with its role, label and
rectangle, and a press through the port at a listed control works as a click would: the
Layer Properties Manager's title and rows, the 3D Mouse window's boxes and sliders, the
Parameters Manager's title, the assistant panel's first buttons, the MText toolbar's
font and height boxes, and the notice of a save that failed."""
import os
import shutil
import stat
import tempfile

from desktop_harness import (Desktop, elements, execute, run, settled_element, shown_element, typed_line, wait_until,
                             xdotool)
from test_mtext_editor import DXF as MTEXT_DXF, edit_text
from test_save_notices import DXF_TWO_LINES, without_dac_override
from test_text_editing import open_text

# Two layers, a line on each.
DXF = ("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n"
       "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nContinuous\n"
       "0\nLAYER\n2\nWalls\n70\n0\n62\n1\n6\nContinuous\n0\nENDTAB\n0\nENDSEC\n"
       "0\nSECTION\n2\nENTITIES\n"
       "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n"
       "0\nLINE\n8\nWalls\n10\n0\n20\n5\n11\n10\n21\n5\n"
       "0\nENDSEC\n0\nEOF\n")


def press(d, e):
    """A left click through the control port at the control's centre."""
    x, y, w, h = e["rect"]
    reply = d.call("ui.click", {"x": x + w / 2, "y": y + h / 2})
    assert reply["ok"], reply


def visible(d, role, label):
    return [e for e in elements(d, role, label) if e["visible"]]


def test_manager_rows_title_and_a_window_of_boxes(program):
    root = tempfile.mkdtemp(prefix="quodra-listed-")
    path = os.path.join(root, "walls.dxf")
    open(path, "w").write(DXF)
    d = Desktop(program, [path])
    try:
        d.focused_window(800, 600)
        wait_until("the drawing", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 2)
        typed_line("LA")
        shown_element(d, "dialog", "Layer Properties Manager")
        walls = settled_element(d, "listitem", "Walls")
        assert walls["selected"] is False, walls
        assert visible(d, "listitem", "0"), "the row of layer 0 is not listed"
        rows = len(execute(d, "layer", {})["layers"])
        wait_until("a status cell a row", lambda: len(visible(d, "button", "Status")) == rows)
        assert len(visible(d, "combobox", "Continuous")) == rows, elements(d, "combobox")
        styles = [e["label"] for e in elements(d, "text") if e["label"].startswith("Color_")]
        assert len(styles) == rows and "Color_1" in styles, styles
        press(d, walls)
        wait_until("Walls selected", lambda: [e for e in visible(d, "listitem", "Walls") if e["selected"]])
        execute(d, "ui.dialog.close")

        typed_line("PARAMETERS")
        shown_element(d, "dialog", "Parameters Manager")
        shown_element(d, "text", "Search for parameter")

        # A window that lists nothing of its own: the toolkit's controls list themselves.
        assert d.call("ui.menu.invoke", {"command": "ui.spacemouse"})["ok"]
        shown_element(d, "dialog", "3D Mouse")
        enable = settled_element(d, "checkbox", "Enable 3D mouse navigation")
        shown_element(d, "slider", "Pan sensitivity")
        calibrate = shown_element(d, "button", "Calibrate")
        assert calibrate["enabled"] is False, calibrate
        press(d, enable)
        wait_until("the box ticked over", lambda: [e for e in visible(d, "checkbox", "Enable 3D mouse navigation")
                                                   if e["selected"] is not enable["selected"]])
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_assistant_panel_buttons(program):
    d = Desktop(program)
    try:
        d.focused_window(800, 500)
        execute(d, "ui.panel.assistant")
        shown_element(d, "button", "Not now")
        press(d, settled_element(d, "button", "Turn on"))
        wait_until("the notice answered", lambda: not visible(d, "button", "Not now"))
        d.check_alive()
    finally:
        d.cleanup()


def test_mtext_toolbar_boxes(program):
    d, window, root = open_text(program, MTEXT_DXF)
    try:
        edit_text(d, window)
        shown_element(d, "combobox", "Font")
        shown_element(d, "spinbutton", "Text height")
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_failed_save_notice(program):
    root = tempfile.mkdtemp(prefix="quodra-listed-save-")
    folder = os.path.join(root, "drawings")
    os.mkdir(folder)
    path = os.path.join(folder, "plan.dxf")
    open(path, "w").write(DXF_TWO_LINES)
    d = Desktop(without_dac_override(program, root), [path])
    try:
        d.focused_window(800, 400)
        wait_until("the drawing", lambda: d.call("drawing.inspect")["result"].get("title") == "plan.dxf")
        execute(d, "line", {"points": [[0, 0], [10, 10]]})
        os.chmod(folder, stat.S_IRUSR | stat.S_IXUSR)
        xdotool("key", "ctrl+s")
        shown_element(d, "dialog", "The drawing was not saved")
        shown_element(d, "button", "Save As...")
        press(d, settled_element(d, "button", "OK"))
        wait_until("the notice going", lambda: not elements(d, "dialog", "The drawing was not saved"))
        d.check_alive()
    finally:
        os.chmod(folder, stat.S_IRWXU)
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_manager_rows_title_and_a_window_of_boxes, test_assistant_panel_buttons, test_mtext_toolbar_boxes,
         test_failed_save_notice])
