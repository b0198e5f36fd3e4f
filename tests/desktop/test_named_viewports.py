"""The Named Viewports window as a user meets it: two tiled configurations saved in the
drawing, VPORTS.NAMED typed at the command line opens the window on the one that matches
the tiles shown, Restore tiles model space again, and Delete removes a configuration
from the drawing (checked with ezdxf after a save)."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import Desktop, click_element, elements, execute, run, shown_element, typed_line, wait_until


def shown(d):
    return [e for e in elements(d, "dialog", "Named Viewports") if e["visible"]]


def dialog_button(d, label):
    """The window's own button of that label (the title row has a Close too)."""
    def inside():
        x, y, w, h = shown(d)[0]["rect"]
        return [e for e in elements(d, "button", label)
                if e["visible"] and x <= e["rect"][0] <= x + w and y <= e["rect"][1] <= y + h]
    return wait_until(f"the {label} button", inside)[0]


def test_restore_and_delete_named_viewports(program):
    root = tempfile.mkdtemp(prefix="quodra-vports-")
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        for step in ({"option": "2"}, {"option": "save", "name": "Two"}, {"option": "single"},
                     {"option": "3"}, {"option": "save", "name": "Three"}):
            execute(d, "-vports", step)
        typed_line("VPORTS.NAMED")
        shown_element(d, "dialog", "Named Viewports")
        three = shown_element(d, "option", "Three")
        assert three["selected"], three  # the tiling on screen

        click_element(window, shown_element(d, "option", "Two"))
        wait_until("Two selected", lambda: shown_element(d, "option", "Two")["selected"])
        click_element(window, dialog_button(d, "Restore"))
        wait_until("the window closed", lambda: not shown(d))
        assert execute(d, "vports.named", {})["current"] == "Two"

        typed_line("VPORTS.NAMED")
        wait_until("Two remembered", lambda: shown_element(d, "option", "Two")["selected"])
        click_element(window, dialog_button(d, "Delete"))
        wait_until("Two deleted", lambda: [c["name"] for c in execute(d, "vports.named", {})["configurations"]] == ["Three"])
        click_element(window, dialog_button(d, "Close"))
        wait_until("the window closed", lambda: not shown(d))

        out = os.path.join(root, "vports.dxf")
        execute(d, "saveas", {"path": out})
        names = {v.dxf.name for v in ezdxf.readfile(out).viewports}
        assert "Three" in names and "Two" not in names, names
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_restore_and_delete_named_viewports])
