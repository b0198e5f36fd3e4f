"""Dynamic block grips as a user meets them: a corpus block reference with a distance
parameter, once selected, shows its arrow at the distance's end; dragging the arrow with
the button held sets the distance (read back by a structured call and, after saving, by
ezdxf from the values the reference keeps), and one U puts it back. A reference with visibility states shows its list grip;
a click opens the states and a click on one makes it current."""
import os
import shutil
import sys
import tempfile

import ezdxf

from desktop_harness import Desktop, execute, frames_later, run, wait_until, xdotool
from test_canvas_lasso import command_line, screen_of, type_line

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import corpus_dir  # noqa: E402

FOLDER = None  # the corpus's dynamic blocks, set before the tests run


def opened(program, name):
    root = tempfile.mkdtemp(prefix="quodra-dyngrips-")
    path = os.path.join(root, name)
    shutil.copy(os.path.join(FOLDER, name), path)
    d = Desktop(program, [path])
    d.root_copy = root
    wait_until("the drawing open", lambda: (r := d.call("drawing.inspect"))["ok"] and r["result"]["entityCount"] > 0)
    return d


def prop(d, handle, name):
    rows = execute(d, "blocks.reference", {"handle": handle})["properties"]
    return next(r["value"] for r in rows if r["name"] == name)


def kept_distance(ref, label):
    """The distance kept among the reference's own objects: the real after the label in an
    XRECORD reached through its extension dictionary."""
    seen, todo = set(), [ref.get_extension_dict().dictionary]
    while todo:
        obj = todo.pop()
        if obj is None or obj.dxf.handle in seen:
            continue
        seen.add(obj.dxf.handle)
        if obj.dxftype() == "DICTIONARY":
            todo.extend(v for _, v in obj.items() if not isinstance(v, str))
        elif obj.dxftype() == "XRECORD":
            tags = list(obj.tags)
            for i, t in enumerate(tags[:-1]):
                if t.code == 300 and t.value == label and tags[i + 1].code == 40:
                    return float(tags[i + 1].value)
    raise AssertionError(f"no kept value for {label}")


def settle_view(d, window, center, height):
    execute(d, "view.set", {"center": center, "height": height})
    frames_later(d, 3)
    return screen_of(d, window)


def test_drag_a_distance_arrow_and_undo(program):
    d = opened(program, "BLOCKLINEARPARAMETER.dxf")
    try:
        window = d.focused_window(700, 400)
        to_screen = settle_view(d, window, [4, 0], 12)
        execute(d, "select", {"handles": ["254"]})
        assert float(prop(d, "254", "my_distance_param")) == 5
        # The arrow at the distance's end (5, 0), pointing right: press just behind its tip.
        xdotool("mousemove", *to_screen(5, 0))
        frames_later(d)
        xdotool("mousedown", 1)
        command_line(d)
        command_line(d)
        for i in range(1, 11):
            xdotool("mousemove", *to_screen(5 + 0.3 * i, 0))
            frames_later(d)
        wait_until("the grip edit", lambda: command_line(d).get("running") == "grip", timeout=5)
        frames_later(d)
        xdotool("mouseup", 1)
        wait_until("the distance dragged", lambda: abs(float(prop(d, "254", "my_distance_param")) - 8) < 0.15, timeout=5)

        out = os.path.join(d.root_copy, "dragged.dxf")
        execute(d, "saveas", {"path": out})
        doc = ezdxf.readfile(out)
        ref = doc.entitydb["254"]
        assert ref.dxf.name.startswith("*U"), ref.dxf.name
        assert abs(kept_distance(ref, "my_distance_param") - 8) < 0.15, kept_distance(ref, "my_distance_param")

        xdotool("mousemove", 1200, 700)
        type_line("U")
        wait_until("the distance undone", lambda: float(prop(d, "254", "my_distance_param")) == 5, timeout=5)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(d.root_copy, ignore_errors=True)


def test_pick_a_visibility_state_from_its_list(program):
    d = opened(program, "BLOCKVISIBILITYPARAMETER.dxf")
    try:
        window = d.focused_window(700, 400)
        to_screen = settle_view(d, window, [0.2, 0.2], 2)
        execute(d, "select", {"handles": ["252"]})
        assert prop(d, "252", "Test visibility") == "VisibilityState0"
        grip = execute(d, "blocks.reference.grips", {"handle": "252"})[0]
        def open_list():
            xdotool("mousemove", *to_screen(*grip["at"]))
            frames_later(d)
            xdotool("click", 1)
            return wait_until("the list of states", lambda: [e for e in d.call("ui.elements", {"label": "VisibilityState1"})
                                                             ["result"] if e["visible"]])[0]

        # A click beside the list closes it and chooses nothing.
        x, y, w, h = open_list()["rect"]
        xdotool("mousemove", "--window", window, int(x + w + 40), int(y + h + 40))
        frames_later(d)
        xdotool("click", 1)
        wait_until("the list closed", lambda: not [e for e in d.call("ui.elements", {"label": "VisibilityState1"})
                                                   ["result"] if e["visible"]], timeout=5)
        assert prop(d, "252", "Test visibility") == "VisibilityState0"
        execute(d, "select", {"handles": ["252"]})
        state = open_list()
        x, y, w, h = state["rect"]
        xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
        frames_later(d)
        xdotool("click", 1)
        wait_until("the state chosen", lambda: prop(d, "252", "Test visibility") == "VisibilityState1", timeout=5)
        d.check_alive()
    finally:
        d.cleanup()
        shutil.rmtree(d.root_copy, ignore_errors=True)


if __name__ == "__main__":
    FOLDER = os.path.join(corpus_dir.corpus_or_exit(), "acadsharp", "dynamic-blocks")
    run([test_drag_a_distance_arrow_and_undo, test_pick_a_visibility_state_from_its_list])
