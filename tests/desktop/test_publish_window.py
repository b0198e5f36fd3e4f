"""The publish window (ui.dialog.publish): two layouts ticked and written as one PDF come out as
a sound file of two pages with ink on each; a long publish shows its progress and, when
cancelled, leaves no file. PSETUPIN alone asks for a drawing, then offers its named page
setups to import."""
import glob
import os
import shutil
import subprocess
import tempfile

from desktop_harness import (Desktop, answering_file_dialog, click_element, elements, execute, run, shown_element,
                             typed_line, wait_until, frames_later)


def sheets_drawing(path):
    import ezdxf
    doc = ezdxf.new("R2013")
    doc.modelspace().add_circle((0, 0), 50)
    for name in ("Sheet1", "Sheet2"):
        layout = doc.layouts.new(name)
        layout.add_line((10, 10), (200, 150))
        layout.add_circle((100, 80), 40)
    doc.layouts.delete("Layout1")
    doc.saveas(path)


def big_drawing(path, count):
    """A model space of `count` circles, texts and lines, written directly (ezdxf takes
    long over so many)."""
    parts = ["0\nSECTION\n2\nENTITIES\n"]
    for i in range(count):
        x, y = i % 400, i // 400
        if i % 3 == 0:
            parts.append(f"0\nCIRCLE\n8\n0\n10\n{x}\n20\n{y}\n40\n0.4\n")
        elif i % 3 == 1:
            parts.append(f"0\nTEXT\n8\n0\n10\n{x}\n20\n{y}\n40\n0.2\n1\nT{i}\n")
        else:
            parts.append(f"0\nLINE\n8\n0\n10\n{x}\n20\n{y}\n11\n{x + 0.5}\n21\n{y + 0.7}\n")
    parts.append("0\nENDSEC\n0\nEOF\n")
    open(path, "w").write("".join(parts))


def inked_pages(pdf, root):
    """For each page, whether it has dark pixels on a mostly white sheet."""
    stem = os.path.join(root, "page")
    subprocess.run(["pdftoppm", "-r", "30", "-gray", pdf, stem], check=True)
    out = []
    for page in sorted(glob.glob(stem + "*.pgm")):
        data = open(page, "rb").read()
        pixels = data[data.index(b"255\n") + 4:]
        dark = sum(1 for b in pixels if b < 128)
        out.append(0 < dark < len(pixels) // 2)
        os.remove(page)
    return out


# Long enough to plot that Cancel lands while it renders: a page is rendered, written and
# compressed on every core, so a drawing of this size takes a few seconds.
BIG = 1000000


def entity_count(d):
    """The drawing's object count, or None while it cannot say (a drawing still opening)."""
    reply = d.call("drawing.inspect")
    return reply["result"]["entityCount"] if reply.get("ok") else None


def click(d, window, role, label):
    click_element(window, shown_element(d, role, label))
    frames_later(d)


def ticked(d, label):
    [box] = [e for e in elements(d, "checkbox", label) if e["visible"]]
    return box.get("selected")


def said(d, text):
    return any(text in e["label"] for e in elements(d, "text") + elements(d, "refusal"))


def test_two_layouts_in_one_pdf(program):
    root = tempfile.mkdtemp(prefix="quodra-publish-")
    path = os.path.join(root, "plan.dxf")
    sheets_drawing(path)
    d = Desktop(program, [path], env=answering_file_dialog(root))
    try:
        window = d.focused_window(800, 500)
        wait_until("the drawing", lambda: (entity_count(d) or 0) >= 1)
        typed_line("ui.dialog.publish")
        shown_element(d, "dialog", "Publish")
        assert ticked(d, "Model") and ticked(d, "Sheet1") and ticked(d, "Sheet2")
        click(d, window, "checkbox", "Model")
        wait_until("Model left out", lambda: not ticked(d, "Model"))
        click(d, window, "radio", "All sheets in one PDF file")
        book = os.path.join(root, "book.pdf")
        open(os.path.join(root, "answer"), "w").write(book + "\n")
        click(d, window, "button", "Publish")  # no file named yet: it is asked for
        wait_until("the message", lambda: said(d, "Published 2 sheet(s) to " + book))
        subprocess.run(["qpdf", "--check", book], check=True, capture_output=True)
        pages = subprocess.run(["qpdf", "--show-npages", book], check=True, capture_output=True, text=True)
        assert pages.stdout.strip() == "2", pages.stdout
        assert inked_pages(book, root) == [True, True]

        # PSETUPIN alone: a drawing with a named page setup is chosen, and its setup imported.
        execute(d, "pagesetup.new", {"name": "Draft", "from": "Sheet1", "fromSetup": False})
        source = os.path.join(root, "source.dxf")
        execute(d, "saveas", {"path": source})
        execute(d, "pagesetup.delete", {"name": "Draft"})
        assert "Draft" not in str(execute(d, "pagesetup.list"))
        open(os.path.join(root, "answer"), "w").write(source + "\n")
        typed_line("psetupin")
        shown_element(d, "dialog", "Import Page Setups")
        assert ticked(d, "Draft")
        click(d, window, "button", "Import")
        wait_until("the setup imported", lambda: "Draft" in str(execute(d, "pagesetup.list")))
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_cancelled_publish_leaves_no_file(program):
    root = tempfile.mkdtemp(prefix="quodra-publish-")
    path = os.path.join(root, "big.dxf")
    big_drawing(path, BIG)
    d = Desktop(program, [path], env=answering_file_dialog(root))
    try:
        window = d.focused_window(800, 500)
        wait_until("the drawing", lambda: entity_count(d) == BIG, timeout=90)
        typed_line("ui.dialog.publish")
        shown_element(d, "dialog", "Publish")
        open(os.path.join(root, "answer"), "w").write(os.path.join(root, "big.pdf") + "\n")
        # One file a sheet stops inside its big sheet; one file of all inside its book.
        for kind in ("One PDF file a sheet", "All sheets in one PDF file"):
            click(d, window, "radio", kind)
            click(d, window, "button", "Publish")
            # While it runs the window shows its progress, repaints, and takes Cancel.
            shown_element(d, "progress", "Publishing")
            click(d, window, "button", "Cancel")
            wait_until("the cancel", lambda: said(d, "Publishing was cancelled; no file was left."), timeout=60)
            assert not [n for n in os.listdir(root) if ".pdf" in n], os.listdir(root)  # nor a hidden temporary file
        assert d.call("drawing.inspect")["result"]["entityCount"] == BIG
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_two_layouts_in_one_pdf, test_cancelled_publish_leaves_no_file])
