"""The Plot dialog's preview, opened and closed as a drafter does it (Ctrl+P, the PDF
device, Preview, Close, Cancel) twice over, leaves the graphics driver without an error:
no graphics notice, and nothing in the log about a GL error. The dialog's small sheet
shows what plots on it: the drawing's sheet differs from an empty drawing's."""
import os
import shutil
import subprocess
import tempfile

from desktop_harness import (Desktop, click_element, elements, execute, pixels_differing, run, settled_element,
                             shown_element, wait_until, xdotool)


def click(d, window, role, label):
    click_element(window, shown_element(d, role, label))


def shown(d, role, label):
    return any(e["visible"] for e in elements(d, role, label))


def test_preview_leaves_no_graphics_error(program):
    root = tempfile.mkdtemp(prefix="quodra-preview-")
    src = os.path.join(root, "plan.dxf")
    import ezdxf
    doc = ezdxf.new("R2013")
    doc.modelspace().add_lwpolyline([(0, 0), (4000, 0), (4000, 3000), (0, 3000)], close=True)
    doc.modelspace().add_circle((2000, 1500), 500)
    doc.saveas(src)
    d = Desktop(program, [src])
    try:
        window = d.focused_window(800, 500)
        wait_until("the drawing", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 2)
        for _ in range(2):
            xdotool("key", "ctrl+p")
            shown_element(d, "dialog", "Plot")
            click(d, window, "combo", "Printer/plotter")
            click(d, window, "item", "Quodra PDF")
            click(d, window, "button", "Preview")
            shown_element(d, "image", "Preview sheet")
            preview = [e for e in elements(d, "dialog", "Plot Preview") if e["visible"]][0]
            x, y, w, h = preview["rect"]
            close = [e for e in elements(d, "button", "Close") if e["visible"] and x <= e["rect"][0] <= x + w
                     and y <= e["rect"][1] <= y + h]
            click_element(window, close[0])
            wait_until("the preview closed", lambda: not shown(d, "dialog", "Plot Preview"))
            shown_element(d, "dialog", "Plot")
            click(d, window, "button", "Cancel")
            wait_until("the dialog closed", lambda: not shown(d, "dialog", "Plot"))
        # The driver's error is found at the canvas draw of a later frame: two frames
        # rendered and captured after the last close are past it.
        for _ in range(2):
            reply = d.call("ui.screenshot")
            assert reply["ok"], reply
        assert not shown(d, "dialog", "Graphics error"), "the graphics error notice is shown"
        with open(d.log_path(), encoding="utf-8") as f:
            log = f.read()
        assert "GL invalid" not in log, [line for line in log.splitlines() if "GL " in line]
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_the_dialogs_sheet_shows_what_plots(program):
    d = Desktop(program)
    try:
        window = d.focused_window(800, 500)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        circle = execute(d, "circle", {"center": [0, 0], "radius": 50})["handle"]

        def sheet(name):
            """The dialog's sheet (its 120-point square, without the size under it) as a picture."""
            xdotool("key", "ctrl+p")
            x, y, w, h = settled_element(d, "image", "Sheet")["rect"]
            path = os.path.join(d.root, name + ".png")
            subprocess.run(["import", "-window", window, "-crop", f"120x120+{int(x)}+{int(y)}", path], check=True)
            click(d, window, "button", "Cancel")
            wait_until("the dialog closed", lambda: not shown(d, "dialog", "Plot"))
            return path

        drawn = sheet("drawn")
        execute(d, "erase", {"handles": [circle]})
        assert d.call("drawing.inspect")["result"]["entityCount"] == 0
        empty = sheet("empty")
        assert pixels_differing(drawn, empty) > 50, "the sheet is blank"
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_preview_leaves_no_graphics_error, test_the_dialogs_sheet_shows_what_plots])
