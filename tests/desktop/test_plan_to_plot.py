"""A drafter's first plan from start to sheet, all in one run: outer walls drawn as a
polyline and offset inwards, a door opening cut with two jambs and TRIM, the door's swing
as an arc and its leaf as a line snapped to the arc, the walls hatched from the Hatch
dialog, a linear and an aligned dimension on the walls and the door, TEXT and MTEXT, a
block made in the Block Definition dialog and inserted twice from the Insert dialog, a
layer made in the Layer Properties Manager and the inserted blocks moved to it in the
Properties palette. The plan is saved as DWG, closed, opened again from the start page's
recent list and plotted to PDF after a preview, with no notice raised on the way; the
DWG, converted back to DXF, holds every object and the associations of both dimensions
as ezdxf reads them."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from desktop_harness import (Desktop, answering_file_dialog, click_element, elements, frames_later, keys_taken,
                             row_editors, run, settled_element, shown_element, wait_until, xdotool)
from test_aligned_dimension_pick import click_at
from test_block_dialogs import type_into
from test_canvas import inspect
from test_canvas_lasso import command_line, screen_of
from test_drafting_settings import type_into_drag
from test_hatch_dialog import dialog_shown

CLI = sys.argv[2] if len(sys.argv) > 2 else None


def visible(d, role, label=None):
    return [e for e in elements(d, role, label) if e["visible"]]


def prompt(d):
    return command_line(d).get("prompt", "")


def enter(d, text):
    """A line typed at the command line, Enter pressed once the line shows it all."""
    if text:
        xdotool("type", "--delay", "40", "--", text)
        wait_until(f"{text!r} typed", lambda: command_line(d).get("buffer") == text)
    xdotool("key", "Return")
    if text:
        wait_until(f"{text!r} entered", lambda: command_line(d).get("buffer") != text)
    frames_later(d)


def command(d, name, *lines):
    """A command typed with its answers, each given once the previous one was taken."""
    enter(d, name)
    wait_until(f"{name} running", lambda: command_line(d).get("running"))
    for line in lines:
        enter(d, line)


def idle(d):
    wait_until("the command ended", lambda: not command_line(d).get("running"))


def counts(d):
    return inspect(d)["counts"]


def no_notice(d, where):
    """No notice, warning or question is up: the only windows shown are those asked for."""
    shown = [e["label"] for e in visible(d, "dialog")]
    assert not shown, f"{where}: {shown}"


def ink_box(pdf, root):
    """The first page at 20 dpi: the leftmost, topmost, rightmost and bottommost dark
    pixels, and the page's width and height in pixels."""
    stem = os.path.join(root, "page")
    subprocess.run(["pdftoppm", "-r", "20", "-gray", "-singlefile", pdf, stem], check=True)
    data = open(stem + ".pgm", "rb").read()
    magic, size, depth, pixels = data.split(b"\n", 3)
    width, height = map(int, size.split())
    dark = [(i % width, i // width) for i, value in enumerate(pixels) if value < 128]
    assert dark, "the page is blank"
    xs, ys = [x for x, _ in dark], [y for _, y in dark]
    return min(xs), min(ys), max(xs), max(ys), width - 1, height - 1


def entities(d):
    return d.call("drawing.inspect", {"entities": True})["result"]["entities"]


def test_a_plan_drawn_saved_reopened_and_plotted(program):
    root = tempfile.mkdtemp(prefix="quodra-plan-")
    dwg, pdf = os.path.join(root, "plan.dwg"), os.path.join(root, "plan.pdf")
    d = Desktop(program, env=answering_file_dialog(root))
    try:
        window = d.focused_window(700, 450)
        wait_until("a new drawing", lambda: d.call("drawing.inspect").get("ok"))
        # The view of the whole plan, so that every pick below lands on the canvas.
        d.call("engine.execute", {"command": "view.set", "params": {"center": [3000, 1800], "height": 6000}})
        wait_until("the view", lambda: inspect(d)["view"]["height"] == 6000)
        to_screen = screen_of(d, window)

        # Walls: a closed polyline, offset 200 inwards.
        command(d, "PLINE", "0,0", "@6000,0", "@0,4000", "@-6000,0", "C")
        idle(d)
        command(d, "OFFSET", "200")
        click_at(d, to_screen, 3000, 0)
        wait_until("the side asked", lambda: "side to offset" in prompt(d))
        click_at(d, to_screen, 3000, 2000)
        wait_until("the inner wall", lambda: counts(d).get("Polyline") == 2)
        enter(d, "")
        idle(d)

        # The door opening: two jambs across the wall, the wall trimmed between them.
        command(d, "LINE", "#1000,0", "@0,200", "")
        command(d, "LINE", "#1900,0", "@0,200", "")
        idle(d)
        command(d, "TRIM")
        for y in (0, 200):
            click_at(d, to_screen, 1450, y)
        wait_until("both walls opened", lambda: sum(
            1 for e in entities(d) if e["geometry"]["type"] == "lwPolyline" and not e["geometry"]["closed"]) == 2)
        enter(d, "")
        idle(d)

        # The door's swing, and its leaf from the hinge to the arc's end with the
        # endpoint snap picking both ends.
        command(d, "ARC", "#1900,200", "C", "#1000,200", "#1000,1100")
        idle(d)
        assert d.call("engine.execute", {"command": "setvar", "params": {"name": "OSMODE", "value": 1}})["ok"]
        command(d, "LINE")
        click_at(d, to_screen, 1000 + 8, 200 + 8)
        wait_until("the first point taken", lambda: "next point" in prompt(d))
        click_at(d, to_screen, 1000 + 8, 1100 - 8)
        wait_until("the leaf", lambda: counts(d).get("Line") == 3)
        enter(d, "")
        idle(d)

        # Dimensions on the outer wall and across the door's opening, their points on the
        # walls' and the arc's ends.
        command(d, "DIMSCALE", "50")
        idle(d)
        command(d, "DIMLINEAR", "#0,0", "#6000,0", "#3000,-700")
        idle(d)
        command(d, "DIMALIGNED", "#1900,200", "#1000,1100", "#2050,1250")
        idle(d)
        assert counts(d).get("Dimension") == 2, counts(d)

        # The walls hatched from the dialog: a pick in the middle of the top wall.
        enter(d, "HATCH")
        wait_until("the hatch dialog", lambda: dialog_shown(d))
        click_element(window, shown_element(d, "button", "Add: Pick points"))
        wait_until("the pick running", lambda: command_line(d).get("running") == "hatchpick")
        wait_until("the dialog hidden", lambda: not dialog_shown(d))
        click_at(d, to_screen, 3000, 3900)
        wait_until("the walls found", lambda: any(
            "Analyzing the selected data" in line for line in command_line(d).get("history", [])))
        enter(d, "")
        wait_until("the dialog back", lambda: dialog_shown(d))
        click_element(window, shown_element(d, "button", "OK"))
        wait_until("the hatch", lambda: counts(d).get("Hatch") == 1)
        wait_until("the dialog closed", lambda: not dialog_shown(d))

        # Room names: a line of text and a paragraph typed into the editor on the canvas.
        command(d, "TEXT", "#2500,2000", "200", "0")
        xdotool("type", "--delay", "40", "Living room")
        keys_taken(d, "Living room")
        xdotool("key", "Return")
        frames_later(d)
        xdotool("key", "Return")
        wait_until("the text", lambda: counts(d).get("Text") == 1)
        idle(d)
        command(d, "MTEXT", "#3000,3600", "#5400,3300")
        wait_until("the text editor", lambda: "Enter text" in prompt(d))
        xdotool("type", "--delay", "40", "Kitchen")
        keys_taken(d, "Kitchen")
        xdotool("key", "ctrl+Return")
        wait_until("the paragraph", lambda: counts(d).get("MText") == 1)
        idle(d)

        # A table made a block in the Block Definition dialog, based at its centre.
        command(d, "CIRCLE", "#4500,1000", "300")
        idle(d)
        enter(d, "BLOCK")
        shown_element(d, "dialog", "Block Definition")
        type_into(window, d, "textbox", "Name", "TABLE")
        click_element(window, shown_element(d, "button", "Pick point"))
        wait_until("the base point asked", lambda: command_line(d).get("running"))
        enter(d, "#4500,1000")
        shown_element(d, "dialog", "Block Definition")
        click_element(window, shown_element(d, "button", "Select Objects"))
        wait_until("the objects asked", lambda: command_line(d).get("running"))
        enter(d, "L")
        wait_until("the last object found", lambda: "1 found, 1 total" in command_line(d).get("history", []))
        if command_line(d).get("running"):
            enter(d, "")
        shown_element(d, "dialog", "Block Definition")
        shown_element(d, "text", "1 object selected")
        click_element(window, shown_element(d, "button", "OK"))
        wait_until("the block made", lambda: counts(d).get("Block Reference") == 1)
        wait_until("the dialog closed", lambda: not visible(d, "dialog", "Block Definition"))

        # Inserted twice from the Insert dialog, at points typed into it.
        inserted = []
        for y in (2000, 2800):
            enter(d, "INSERT")
            shown_element(d, "dialog", "Insert")
            click_element(window, shown_element(d, "option", "TABLE"))
            for caption, text in (("X", "4500"), ("Y", str(y))):
                type_into_drag(window, d, caption, text)
                xdotool("key", "Return")
                frames_later(d)
            before = {e["handle"] for e in entities(d)}
            click_element(window, shown_element(d, "button", "OK"))
            new = wait_until("the block inserted", lambda: [e for e in entities(d) if e["handle"] not in before])
            assert [e["type"] for e in new] == ["Block Reference"], new
            inserted.append(new[0]["handle"])
            wait_until("the dialog closed", lambda: not visible(d, "dialog", "Insert"))

        # A layer for the furniture, made and named in the manager.
        enter(d, "LA")
        click_element(window, shown_element(d, "button", "New Layer"))
        wait_until("the new layer", lambda: "Layer1" in str(d.call("engine.execute", {"command": "layer", "params": {}})))
        frames_later(d, 4)
        xdotool("type", "--delay", "40", "Furniture")
        keys_taken(d, "Furniture")
        xdotool("key", "Return")
        wait_until("the layer named", lambda: "Furniture" in str(
            d.call("engine.execute", {"command": "layer", "params": {}})))
        xdotool("key", "Escape")
        wait_until("the manager closed", lambda: not visible(d, "button", "New Layer"))

        # The two inserted tables picked on the canvas and moved to it in the palette.
        enter(d, "PROPERTIES")
        wait_until("the palette", lambda: row_editors(d, "Layer"))
        frames_later(d)
        to_screen = screen_of(d, window)  # the palette took the canvas's left side
        for y in (2000, 2800):
            click_at(d, to_screen, 4500 + 300, y)
        wait_until("both tables picked", lambda: sorted(inspect(d)["selection"]) == sorted(inserted))
        layer_row = wait_until("the palette's Layer row",
                               lambda: [e for e in row_editors(d, "Layer") if e["rect"][0] < 600])
        click_element(window, layer_row[0])
        furniture = settled_element(d, "menuitem", "Furniture")
        # The list drops from the row's box, not from wherever in it the click fell.
        (bx, by, bw, bh), (ix, iy, _, _) = layer_row[0]["rect"], furniture["rect"]
        assert abs(ix - bx) <= 12 and iy >= by + bh - 2, (layer_row[0]["rect"], furniture["rect"])
        click_element(window, furniture)
        wait_until("the tables on Furniture", lambda: sorted(
            e["handle"] for e in entities(d) if e.get("layer") == "Furniture") == sorted(inserted))
        xdotool("key", "Escape")
        no_notice(d, "after drawing")

        # Saved as DWG, closed, and opened again from the start page's recent drawings.
        open(os.path.join(root, "answer"), "w").write(dwg + "\n")
        enter(d, "SAVEAS")
        wait_until("the DWG saved", lambda: d.call("drawing.inspect")["result"]["title"] == "plan.dwg")
        history = command_line(d).get("history", [])
        assert not [line for line in history if "not written" in line or "not saved" in line], history[-5:]
        no_notice(d, "after saving")
        assert open(dwg, "rb").read(4) == b"AC10"
        drawn = counts(d)
        xdotool("key", "ctrl+w")
        row = wait_until("the plan on the start page",
                         lambda: [e for e in elements(d, "listitem") if e["label"].endswith("plan.dwg")])
        click_element(window, row[0])
        wait_until("the plan reopened", lambda: (d.call("drawing.inspect").get("result") or {}).get("title")
                   == "plan.dwg" and counts(d) == drawn)
        no_notice(d, "after reopening")

        # Plotted to PDF through the Plot dialog, after a look at its preview.
        open(os.path.join(root, "answer"), "w").write(pdf + "\n")
        xdotool("key", "ctrl+p")
        shown_element(d, "dialog", "Plot")
        # A drawing of no device starts on the PDF device, which keeps to its printable area.
        click_element(window, shown_element(d, "combo", "Printer/plotter"))
        pdf_device = shown_element(d, "item", "Quodra PDF")
        assert pdf_device.get("selected"), pdf_device
        click_element(window, pdf_device)
        click_element(window, shown_element(d, "button", "Preview"))
        shown_element(d, "image", "Preview sheet")
        x, y, w, h = shown_element(d, "dialog", "Plot Preview")["rect"]
        close = [e for e in visible(d, "button", "Close") if x <= e["rect"][0] <= x + w and y <= e["rect"][1] <= y + h]
        click_element(window, close[0])
        wait_until("the preview closed", lambda: not visible(d, "dialog", "Plot Preview"))
        click_element(window, shown_element(d, "button", "OK"))
        wait_until("the PDF", lambda: subprocess.run(["qpdf", "--check", pdf], capture_output=True).returncode == 0)
        ink = ink_box(pdf, root)
        assert ink[0] > 0 and ink[1] > 0 and ink[2] < ink[4] and ink[3] < ink[5], f"the plan runs to the sheet's edge: {ink}"
        wait_until("the dialog closed", lambda: not visible(d, "dialog", "Plot"))
        # A graphics fault is found at the canvas draw of a later frame.
        frames_later(d, 3)
        no_notice(d, "after plotting")
        with open(d.log_path(), encoding="utf-8") as f:
            assert "GL invalid" not in f.read()
        d.check_alive()
    finally:
        d.cleanup()

    try:
        # The DWG as another program gets it: converted to DXF, read with ezdxf.
        dxf = os.path.join(root, "plan.dxf")
        converted = subprocess.run([CLI, "convert", dwg, dxf], capture_output=True, text=True)
        assert converted.returncode == 0, converted.stdout + converted.stderr
        script = ("import ezdxf, json, sys\n"
                  "doc = ezdxf.readfile(sys.argv[1])\n"
                  "msp = doc.modelspace()\n"
                  "kinds = {}\n"
                  "for e in msp: kinds[e.dxftype()] = kinds.get(e.dxftype(), 0) + 1\n"
                  "leaf = [l for l in msp.query('LINE') if abs(l.dxf.end.y - l.dxf.start.y) > 500]\n"
                  "print(json.dumps({'kinds': kinds,\n"
                  " 'assoc': len(doc.objects.query('DIMASSOC')),\n"
                  " 'attached': [dim.has_extension_dict and dim.get_extension_dict().get('ACAD_DIMASSOC') is not None\n"
                  "              and dim.get_extension_dict()['ACAD_DIMASSOC'].dxftype() == 'DIMASSOC'\n"
                  "              for dim in msp.query('DIMENSION')],\n"
                  " 'dims': sorted(round(dim.dxf.actual_measurement, 2) for dim in msp.query('DIMENSION')),\n"
                  " 'leaf': [[round(v, 9) for v in (l.dxf.start.x, l.dxf.start.y, l.dxf.end.x, l.dxf.end.y)]\n"
                  "          for l in leaf],\n"
                  " 'texts': [t.dxf.text for t in msp.query('TEXT')] + [m.plain_text() for m in msp.query('MTEXT')],\n"
                  " 'furniture': sorted(i.dxf.layer for i in msp.query('INSERT')),\n"
                  " 'table': [e.dxftype() for e in doc.blocks.get('TABLE')]}))\n")
        read = subprocess.run(["/usr/bin/python3", "-c", script, dxf], capture_output=True, text=True)
        assert read.returncode == 0, read.stderr
        found = json.loads(read.stdout)
        assert found["kinds"] == {"LWPOLYLINE": 2, "LINE": 3, "ARC": 1, "DIMENSION": 2, "HATCH": 1, "TEXT": 1,
                                  "MTEXT": 1, "INSERT": 3}, found["kinds"]
        # One association for each dimension, kept in the dimension's own dictionary.
        assert found["assoc"] == 2 and found["attached"] == [True, True], found
        assert found["dims"] == [1272.79, 6000.0], found["dims"]
        leaf = found["leaf"][0]
        assert sorted([leaf[:2], leaf[2:]]) == [[1000, 200], [1000, 1100]], found["leaf"]
        assert found["texts"] == ["Living room", "Kitchen"], found["texts"]
        assert found["furniture"] == ["0", "Furniture", "Furniture"], found["furniture"]
        assert found["table"] == ["CIRCLE"], found["table"]
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_a_plan_drawn_saved_reopened_and_plotted])
