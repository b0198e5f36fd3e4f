"""Plotting as a drafter does it, with a print spooler of the test's own (a cupsd with a
PDF queue, as the printing interop test starts it): PLOT opens the Plot dialog, which
lists the queue among its devices; a layout plotted to the queue comes out as a PDF that
qpdf accepts and pdftoppm renders with ink on it; Apply to Layout stores the device in
the layout's page setup; the preview shows the sheet and plots from there; PREVIEW
alone shows the current sheet; the Page Setup Manager makes a named page setup; and an
independent reader finds the device and the named setup in the saved drawing."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

from desktop_harness import (Desktop, click_element, elements, execute, frames_later, keys_taken, run, settled_element,
                             shown_element, typed_line, wait_until, xdotool)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "src", "engine", "cmd", "plot", "interop"))
sys.argv.insert(1, sys.argv[-1])  # the interop module takes its program from the arguments
from cups_interop import PPD, PrivateSpooler  # noqa: E402

QUEUE = "QuodraDesk"


def drawing(path):
    import ezdxf
    doc = ezdxf.new("R2013")
    doc.modelspace().add_circle((0, 0), 50)
    layout = doc.layouts.new("Sheet1")
    layout.add_line((10, 10), (200, 150))
    layout.add_circle((100, 80), 40)
    doc.saveas(path)


def pdf_checked(path, root):
    check = subprocess.run(["qpdf", "--check", path], capture_output=True, text=True)
    assert check.returncode == 0, check.stdout + check.stderr
    stem = os.path.join(root, os.path.basename(path) + "-page")
    subprocess.run(["pdftoppm", "-r", "30", "-gray", "-f", "1", "-l", "1", path, stem], check=True)
    [page] = glob.glob(stem + "*.pgm")
    data = open(page, "rb").read()
    # Past the header: the sheet is mostly white with the drawing's lines on it. The job is
    # an image at print resolution, so at this low one a thin line reads grey, not black.
    pixels = data[data.index(b"255\n") + 4:]
    inked = sum(1 for b in pixels if b < 250)
    assert 0 < inked < len(pixels) // 2, f"{inked} inked pixels of {len(pixels)}"


def inside(e, box):
    x, y, w, h = e["rect"]
    bx, by, bw, bh = box["rect"]
    return bx <= x and by <= y and x + w <= bx + bw and y + h <= by + bh


def in_dialog(d, dialog, role, label):
    """The one control of that label inside the dialog: the title row and other windows
    have buttons of the same names (New, Close)."""
    box = shown_element(d, "dialog", dialog)
    found = [e for e in elements(d, role, label) if e["visible"] and inside(e, box)]
    assert len(found) == 1, found
    return found[0]


def click(d, window, role, label):
    click_element(window, shown_element(d, role, label))
    frames_later(d)


def choose(d, window, combo, item):
    click(d, window, "combo", combo)
    click(d, window, "item", item)


def test_plot_apply_and_preview(program):
    root = tempfile.mkdtemp(prefix="quodra-plot-")
    os.chmod(root, 0o755)  # the queue's backend runs as another user
    spooler = PrivateSpooler(os.path.join(root, "cups"))
    d = None
    try:
        spooler.start()
        spooler.admin("lpadmin", "-p", QUEUE, "-E", "-v", f"pdfdir:{spooler.out}", "-P", PPD)
        src = os.path.join(root, "sheets.dxf")
        drawing(src)
        d = Desktop(program, [src], env={"CUPS_SERVER": spooler.env["CUPS_SERVER"]})
        window = d.focused_window(800, 600)
        wait_until("the drawing", lambda: d.call("drawing.inspect")["result"]["entityCount"] >= 1)
        execute(d, "layout", {"option": "set", "name": "Sheet1"})
        typed_line("PLOT")
        shown_element(d, "dialog", "Plot")
        choose(d, window, "Printer/plotter", QUEUE)
        wait_until("the queue chosen", lambda: shown_element(d, "combo", "Printer/plotter") and any(
            e["visible"] for e in d.call("ui.elements", {"role": "button", "label": "Apply to Layout"})["result"]))
        # Apply to Layout stores the queue in the layout's page setup.
        click(d, window, "button", "Apply to Layout")
        wait_until("the page setup stored", lambda: QUEUE in str(execute(d, "layout.list")))
        # OK plots to the queue: the spooler's PDF is a sound file with the sheet on it.
        click(d, window, "button", "OK")
        [job] = spooler.wait_for_jobs(1)
        wait_until("the dialog closed", lambda: not any(
            e["visible"] for e in d.call("ui.elements", {"role": "dialog", "label": "Plot"})["result"]))
        pdf_checked(job, root)
        # Preview, then Print... from the preview plots again with the dialog's settings.
        typed_line("PLOT")
        click(d, window, "button", "Preview")
        shown_element(d, "dialog", "Plot Preview")
        shown_element(d, "image", "Preview sheet")
        click(d, window, "button", "Print...")
        jobs = spooler.wait_for_jobs(2)
        pdf_checked(jobs[1], root)
        # PREVIEW alone shows the current sheet; Close ends it.
        typed_line("PREVIEW")
        shown_element(d, "image", "Preview sheet")
        click_element(window, in_dialog(d, "Plot Preview", "button", "Close"))
        wait_until("the preview closed", lambda: not any(
            e["visible"] for e in d.call("ui.elements", {"role": "dialog", "label": "Plot Preview"})["result"]))
        # The Page Setup Manager makes a named page setup from the layout's.
        execute(d, "ui.dialog.pagesetup")
        # It opens over the middle of the window, large enough for its two columns and
        # the page settings, not over the ribbon at the top left.
        opened = settled_element(d, "dialog", "Page Setup Manager")["rect"]
        assert (round(opened[2]), round(opened[3])) == (820, 600), opened
        width, height = d.call("ui.inspect")["result"]["window"]
        assert abs(opened[0] + opened[2] / 2 - width / 2) <= 2 and abs(opened[1] + opened[3] / 2 - height / 2) <= 2, \
            (opened, width, height)
        click(d, window, "field", "New page setup name")
        xdotool("type", "--delay", "120", "Draft")
        keys_taken(d, "Draft")
        click_element(window, in_dialog(d, "Page Setup Manager", "button", "New"))
        wait_until("the named page setup", lambda: "Draft" in str(execute(d, "pagesetup.list")))
        out = os.path.join(root, "saved.dxf")
        execute(d, "saveas", {"path": out})
        check = subprocess.run(["/usr/bin/python3", "-c", (
            "import ezdxf, sys; doc = ezdxf.readfile(sys.argv[1]); "
            "print(doc.layouts.get('Sheet1').dxf_layout.dxf.plot_configuration_file); "
            "print(*[p.dxf.page_setup_name for p in doc.objects.query('PLOTSETTINGS')])"), out],
            capture_output=True, text=True)
        assert check.returncode == 0, check.stderr
        assert check.stdout.split("\n")[:2] == [QUEUE, "Draft"], check.stdout
    finally:
        if d:
            d.cleanup()
        spooler.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_plot_apply_and_preview])
