"""The Linetype Manager and the Point Style page, as a user drives them: LINETYPE typed
at the command line opens the manager; a linetype picked from its Load list is loaded,
selected in the list and made current; a global scale typed into its field is set and
undone by one U; PTYPE opens the point style page, whose tile sets PDMODE. The saved file
keeps the current linetype, the loaded record and the scale. "From File..." asks the
file dialog for a linetype file and loads every linetype of the chosen one."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import Desktop, answering_file_dialog, click_element, elements, execute, getvar, run, shown_element, typed_line, wait_until, xdotool




def test_load_make_current_and_scale(program):
    root = tempfile.mkdtemp(prefix="quodra-linetypes-")
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        typed_line("LINETYPE")
        click_element(window, shown_element(d, "combo", "Load..."))
        click_element(window, shown_element(d, "item", "DASHED"))
        click_element(window, shown_element(d, "row", "DASHED"))
        current = wait_until("Current enabled", lambda: [e for e in [shown_element(d, "button", "Current")] if e["enabled"]])
        click_element(window, current[0])
        wait_until("CELTYPE DASHED", lambda: getvar(d, "CELTYPE") == "DASHED")

        click_element(window, shown_element(d, "field", "Global scale factor"))
        typed_line("2")
        wait_until("LTSCALE 2", lambda: getvar(d, "LTSCALE") == 2)
        xdotool("mousemove", "--window", window, 733, 700)  # back over the drawing
        # The U is the command line's once the field has let the keyboard go.
        wait_until("the keyboard free", lambda: not d.call("ui.inspect")["result"]["focus"]["keyboardInput"])
        typed_line("U")
        wait_until("LTSCALE undone", lambda: getvar(d, "LTSCALE") == 1)
        click_element(window, shown_element(d, "field", "Global scale factor"))
        typed_line("2.5")
        wait_until("LTSCALE 2.5", lambda: getvar(d, "LTSCALE") == 2.5)

        xdotool("mousemove", "--window", window, 733, 700)
        typed_line("PTYPE")
        click_element(window, shown_element(d, "tile", "PDMODE 34"))
        wait_until("PDMODE 34", lambda: getvar(d, "PDMODE") == 34)

        out = os.path.join(root, "linetypes.dxf")
        execute(d, "saveas", {"path": out})
        doc = ezdxf.readfile(out)
        assert doc.header["$CELTYPE"] == "DASHED", doc.header["$CELTYPE"]
        assert doc.header["$LTSCALE"] == 2.5, doc.header["$LTSCALE"]
        assert doc.header["$PDMODE"] == 34, doc.header["$PDMODE"]
        assert "DASHED" in doc.linetypes, [l.dxf.name for l in doc.linetypes]
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


def test_load_from_file(program):
    root = tempfile.mkdtemp(prefix="quodra-linetype-file-")
    lin = os.path.join(root, "site lines.lin")
    with open(lin, "w") as f:
        f.write("*FENCE_A,Fence ---x---\nA,.5,-.25,0,-.25\n*KERB_B,Kerb\nA,1,-.5\n")
    with open(os.path.join(root, "answer"), "w") as f:
        f.write(lin + "\n")
    d = Desktop(program, env=answering_file_dialog(root))
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        typed_line("LINETYPE")
        # With the library loaded the list is short enough to show "From File..." unscrolled.
        click_element(window, shown_element(d, "combo", "Load..."))
        click_element(window, shown_element(d, "item", "All"))
        click_element(window, shown_element(d, "combo", "Load..."))
        click_element(window, shown_element(d, "item", "From File..."))
        wait_until("the file's linetypes listed",
                   lambda: elements(d, "row", "KERB_B") and elements(d, "row", "FENCE_A"))
        with open(os.path.join(root, "asked")) as f:
            assert "--file-selection" in f.read()

        out = os.path.join(root, "from-file.dxf")
        execute(d, "saveas", {"path": out})
        names = [l.dxf.name for l in ezdxf.readfile(out).linetypes]
        assert "FENCE_A" in names and "KERB_B" in names, names
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_load_make_current_and_scale, test_load_from_file])
