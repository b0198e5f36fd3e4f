"""The palette's geometry rows as a user meets them: with one circle selected the palette
shows its Radius, a new radius typed there changes the circle (the saved file read back
with ezdxf has it), and a word that is no number changes nothing."""
import os
import subprocess

from desktop_harness import Desktop, click_element, elements, execute, frames_later, keys_taken, run, wait_until, xdotool


def field(d, label):
    return wait_until(f"the {label} field", lambda: [e for e in elements(d, "field", label) if e["visible"]])[0]


def type_into(d, window, e, text):
    """The field's text replaced by typed text and Enter, back once the program has taken
    every key."""
    click_element(window, e)
    wait_until("the field focused", lambda: [f for f in elements(d, e["role"], e["label"]) if f["focused"]])
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "40", text)
    xdotool("key", "Return")
    keys_taken(d, "aa" + text)


def saved_radius(d, root):
    path = os.path.join(root, "circle.dxf")
    execute(d, "saveas", {"path": path})
    out = subprocess.run(["/usr/bin/python3", "-c",
                          "import sys, ezdxf; print(ezdxf.readfile(sys.argv[1]).modelspace().query('CIRCLE')[0].dxf.radius)",
                          path], capture_output=True, text=True, check=True).stdout
    return float(out)


def test_a_radius_typed_in_the_palette_changes_the_circle(program):
    d = Desktop(program)
    try:
        window = d.focused_window(800, 400)
        wait_until("a drawing", lambda: d.call("drawing.inspect")["ok"])
        execute(d, "circle", {"center": [10, 10], "radius": 2})
        execute(d, "selectall")
        frames_later(d, 5)
        if not [e for e in elements(d, "field", "Radius") if e["visible"]]:
            # The panel is a toggle: open it when the workspace did not.
            assert d.call("engine.execute", {"command": "ui.panel.properties"})["ok"]

        type_into(d, window, field(d, "Radius"), "7")
        wait_until("the new radius", lambda: abs(saved_radius(d, d.root) - 7) < 1e-9)

        type_into(d, window, field(d, "Radius"), "seven")
        assert abs(saved_radius(d, d.root) - 7) < 1e-9
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_a_radius_typed_in_the_palette_changes_the_circle])
