"""Quick Select and Quick Properties as a user meets them: QSELECT typed at the command
line opens the dialog, choosing the object type Line, the property Layer and the value B
selects exactly the line on layer B; with QPMODE on, the Quick Properties window beside
the selection moves that line to layer A and makes it 10 long, and the saved file says so."""
import os
import shutil
import tempfile

import ezdxf

from desktop_harness import Desktop, click_element, frames_later, run, shown_element, wait_until, xdotool


def entity(kind, handle, layer, *codes):
    return f"0\n{kind}\n5\n{handle}\n8\n{layer}\n" + "".join(f"{c}\n{v}\n" for c, v in codes)


# Lines and circles on two layers.
DXF = ("0\nSECTION\n2\nENTITIES\n"
       + entity("LINE", "A1", "A", (10, 0), (20, 0), (11, 10), (21, 0))
       + entity("LINE", "A2", "B", (10, 0), (20, 5), (11, 10), (21, 5))
       + entity("CIRCLE", "A3", "A", (10, 20), (20, 0), (40, 2))
       + entity("CIRCLE", "A4", "B", (10, 30), (20, 0), (40, 2))
       + "0\nENDSEC\n0\nEOF\n")


def inspect(d):
    reply = d.call("drawing.inspect")
    assert reply["ok"], reply
    return reply["result"]


def click(window, d, role, label):
    e = shown_element(d, role, label)
    frames_later(d)  # the press must find the pointer over the control
    click_element(window, e)
    frames_later(d)


def test_quick_select_then_quick_properties(program):
    root = tempfile.mkdtemp(prefix="quodra-quick-")
    path = os.path.join(root, "layers.dxf")
    with open(path, "w") as f:
        f.write(DXF)
    d = Desktop(program, [path])
    try:
        window = d.focused_window(800, 400)
        wait_until("the drawing read", lambda: inspect(d)["entityCount"] == 4)
        xdotool("type", "--delay", 20, "QSELECT")
        xdotool("key", "Return")
        shown_element(d, "dialog", "Quick Select")

        click(window, d, "combobox", "Multiple")
        click(window, d, "listitem", "Line (2)")
        # The property list follows the chosen type once the engine has been asked again.
        click(window, d, "listitem", "Layer")
        click(window, d, "textbox", "Value:")
        xdotool("type", "--delay", 20, "B")
        click(window, d, "button", "OK")
        wait_until("the line on layer B selected", lambda: inspect(d)["selection"] == ["A2"], timeout=10)
        assert not [e for e in d.call("ui.elements", {"role": "dialog", "label": "Quick Select"})["result"]
                    if e["visible"]], "the dialog closed"

        # Quick Properties beside the selection: the Layer list moves the line to A.
        reply = d.call("engine.execute", {"command": "qpmode", "params": {"on": True}})
        assert reply["ok"], reply
        shown_element(d, "dialog", "Quick Properties")
        click(window, d, "combobox", "Layer")
        click(window, d, "listitem", "A")
        # A number typed into the Length row applies when the field is left.
        click(window, d, "text", "Length")
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", 20, "10")
        xdotool("key", "Return")

        saved = os.path.join(root, "saved.dxf")

        def written():
            reply = d.call("engine.execute", {"command": "saveas", "params": {"path": saved}})
            if not reply["ok"]:
                return None
            shapes = {e.dxf.handle: e for e in ezdxf.readfile(saved).modelspace()}
            line = shapes.get("A2")
            if line is None or line.dxf.layer != "A" or abs((line.dxf.end - line.dxf.start).magnitude - 10) > 1e-9:
                return None
            return {h: e.dxf.layer for h, e in shapes.items()}
        layers = wait_until("the line moved to layer A and 10 long in the saved file", written, timeout=10)
        assert layers == {"A1": "A", "A2": "A", "A3": "A", "A4": "B"}, layers
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_quick_select_then_quick_properties])
