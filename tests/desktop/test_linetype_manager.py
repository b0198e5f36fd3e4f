"""The Linetype Manager and the Point Style page, as a user drives them: LINETYPE typed
at the command line opens the manager; a linetype picked from its Load list is loaded,
selected in the list and made current; a global scale typed into its field is set and
undone by one U; PTYPE opens the point style page, whose tile sets PDMODE. The saved file
keeps the current linetype, the loaded record and the scale."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import Desktop, click_element, execute, run, shown_element, wait_until, xdotool


def getvar(d, name):
    return execute(d, "getvar", {"name": name})["value"]


def typed(line):
    xdotool("type", "--delay", "20", line)
    xdotool("key", "Return")


def test_load_make_current_and_scale(program):
    root = tempfile.mkdtemp(prefix="quodra-linetypes-")
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        typed("LINETYPE")
        click_element(window, shown_element(d, "combo", "Load..."))
        click_element(window, shown_element(d, "item", "DASHED"))
        click_element(window, shown_element(d, "row", "DASHED"))
        current = wait_until("Current enabled", lambda: [e for e in [shown_element(d, "button", "Current")] if e["enabled"]])
        click_element(window, current[0])
        wait_until("CELTYPE DASHED", lambda: getvar(d, "CELTYPE") == "DASHED")

        click_element(window, shown_element(d, "field", "Global scale factor"))
        typed("2")
        wait_until("LTSCALE 2", lambda: getvar(d, "LTSCALE") == 2)
        xdotool("mousemove", "--window", window, 733, 700)  # back over the drawing
        typed("U")
        wait_until("LTSCALE undone", lambda: getvar(d, "LTSCALE") == 1)
        click_element(window, shown_element(d, "field", "Global scale factor"))
        typed("2.5")
        wait_until("LTSCALE 2.5", lambda: getvar(d, "LTSCALE") == 2.5)

        xdotool("mousemove", "--window", window, 733, 700)
        typed("PTYPE")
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


if __name__ == "__main__":
    run([test_load_make_current_and_scale])
