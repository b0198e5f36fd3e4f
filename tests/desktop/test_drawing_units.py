"""The Drawing Units dialog as a user meets it: UNITS typed at the command line opens it,
a length type and precision picked from its lists and OK set LUNITS and LUPREC, and
Cancel after another pick changes nothing; the saved file keeps the units."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import Desktop, click_element, elements, execute, getvar, run, shown_element, typed_line, wait_until




def pick(window, d, combo, option):
    click_element(window, shown_element(d, "combobox", combo))
    click_element(window, shown_element(d, "option", option))


def closed(d):
    return not [e for e in elements(d, "dialog", "Drawing Units") if e["visible"]]


def test_units_from_the_dialog(program):
    root = tempfile.mkdtemp(prefix="quodra-units-")
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        typed_line("UNITS")
        shown_element(d, "dialog", "Drawing Units")
        pick(window, d, "Length type", "Architectural")
        pick(window, d, "Length precision", '1/16"')
        click_element(window, shown_element(d, "button", "OK"))
        wait_until("LUNITS 4", lambda: getvar(d, "LUNITS") == 4)
        assert getvar(d, "LUPREC") == 4
        wait_until("the dialog closed", lambda: closed(d))

        typed_line("UNITS")
        pick(window, d, "Length type", "Scientific")
        click_element(window, shown_element(d, "button", "Cancel"))
        wait_until("the dialog closed", lambda: closed(d))
        assert getvar(d, "LUNITS") == 4

        out = os.path.join(root, "units.dxf")
        execute(d, "saveas", {"path": out})
        doc = ezdxf.readfile(out)
        assert (doc.header["$LUNITS"], doc.header["$LUPREC"]) == (4, 4)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_units_from_the_dialog])
