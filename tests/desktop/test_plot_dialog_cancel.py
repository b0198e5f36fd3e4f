"""A long plot from the Plot dialog shows its progress and, when cancelled, leaves no
file; a small layout plotted from the dialog to a PDF file is a sound one-page PDF with
ink on it."""
import os
import shutil
import subprocess
import tempfile

from desktop_harness import (Desktop, answering_file_dialog, click_element, elements, execute, run, shown_element,
                             typed_line, wait_until, frames_later)
from test_publish_window import BIG, big_drawing, entity_count, inked_pages, sheets_drawing


def click(d, window, role, label):
    click_element(window, shown_element(d, role, label))
    frames_later(d)


def said(d, text):
    return any(text in e["label"] for e in elements(d, "text") + elements(d, "refusal"))


def dialog_shown(d):
    return any(e["visible"] for e in elements(d, "dialog", "Plot"))


def test_cancelled_plot_and_a_small_layout(program):
    root = tempfile.mkdtemp(prefix="quodra-plotrun-")
    big = os.path.join(root, "big.dxf")
    big_drawing(big, BIG)
    d = Desktop(program, [big], env=answering_file_dialog(root))
    try:
        window = d.focused_window(800, 500)
        wait_until("the drawing", lambda: entity_count(d) == BIG, timeout=90)
        typed_line("PLOT")
        shown_element(d, "dialog", "Plot")
        target = os.path.join(root, "big-Model.pdf")
        open(os.path.join(root, "answer"), "w").write(target + "\n")
        click(d, window, "button", "OK")
        # While it renders the dialog shows its progress, repaints, and takes Cancel.
        shown_element(d, "progress", "Plotting")
        click(d, window, "button", "Cancel")
        wait_until("the cancel", lambda: said(d, "Plotting was cancelled; no file was left."), timeout=60)
        assert dialog_shown(d), "Cancel stops the plot, not the dialog"
        assert not [n for n in os.listdir(root) if ".pdf" in n], os.listdir(root)  # nor a hidden temporary file
        assert d.call("drawing.inspect")["result"]["entityCount"] == BIG

        # A small layout, plotted to a PDF file.
        small = os.path.join(root, "sheets.dxf")
        sheets_drawing(small)
        execute(d, "open", {"path": small})
        wait_until("the small drawing", lambda: (entity_count(d) or BIG) < BIG)
        execute(d, "layout", {"option": "set", "name": "Sheet1"})
        typed_line("PLOT")
        shown_element(d, "dialog", "Plot")
        # The layout names a device of the machine it was drawn on.
        click(d, window, "combo", "Printer/plotter")
        click(d, window, "item", "Quodra PDF")
        sheet = os.path.join(root, "sheet1.pdf")
        open(os.path.join(root, "answer"), "w").write(sheet + "\n")
        click(d, window, "button", "OK")
        wait_until("the plot written", lambda: os.path.exists(sheet) and not dialog_shown(d), timeout=60)
        subprocess.run(["qpdf", "--check", sheet], check=True, capture_output=True)
        pages = subprocess.run(["qpdf", "--show-npages", sheet], check=True, capture_output=True, text=True)
        assert pages.stdout.strip() == "1", pages.stdout
        assert inked_pages(sheet, root) == [True]
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_cancelled_plot_and_a_small_layout])
