"""A layout from a template drawing, as a user adds one: "From Template..." in a layout
tab's menu asks for the template through the system's file dialog, offers the
template's layouts at the command line, and the chosen one comes in with its sheet; the
saved drawing holds it as an independent reader sees it."""
import os
import shutil
import subprocess
import tempfile

from desktop_harness import (Desktop, answering_file_dialog, click_element, execute, run, settled_element,
                             shown_element, typed_line, wait_until)

DXF = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n5\n0\nENDSEC\n0\nEOF\n"


def layout_names(d):
    return [row["name"] for row in execute(d, "layout", {"option": "list"})]


def test_from_template_in_the_tab_menu(program):
    root = tempfile.mkdtemp(prefix="quodra-layout-template-")
    path = os.path.join(root, "plan.dxf")
    open(path, "w").write(DXF)
    template = os.path.join(root, "sheets.dwt")
    with open(os.path.join(root, "answer"), "w") as f:
        f.write(template + "\n")
    d = Desktop(program, [path], env=answering_file_dialog(root))
    try:
        window = d.focused_window(800, 600)
        wait_until("the drawing", lambda: d.call("drawing.inspect")["result"]["entityCount"] == 1)
        # The template: a sheet made here, saved on its own, then taken out of the drawing.
        execute(d, "layout.new", {"name": "Titleblock"})
        execute(d, "layout.saveas", {"name": "Titleblock", "path": template})
        execute(d, "layout.delete", {"name": "Titleblock"})
        assert "Titleblock" not in layout_names(d)

        click_element(window, settled_element(d, "tab", "Model"), button=3)
        click_element(window, shown_element(d, "menuitem", "From Template..."))
        wait_until("the layouts offered",
                   lambda: "Titleblock" in (d.call("cmdline.state")["result"].get("keywords") or []))
        with open(os.path.join(root, "asked")) as f:
            assert "Select Template" in f.read()
        typed_line("Titleblock")
        wait_until("the layout added", lambda: "Titleblock" in layout_names(d))

        saved = os.path.join(root, "saved.dxf")
        execute(d, "saveas", {"path": saved})
        check = subprocess.run(["/usr/bin/python3", "-c",
                                "import ezdxf, sys; print(' '.join(ezdxf.readfile(sys.argv[1]).layout_names()))",
                                saved], capture_output=True, text=True)
        assert check.returncode == 0, check.stderr
        assert "Titleblock" in check.stdout.split(), check.stdout
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_from_template_in_the_tab_menu])
