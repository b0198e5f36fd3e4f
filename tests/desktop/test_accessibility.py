"""A screen reader's view of the program, read over the desktop's accessibility bus (as
a reader does, with pyatspi) on a session bus of the test's own: the program joins the
bus once assistive technology is switched on, the dividers between panels are splitters
that lie across their movement and carry the size they set, and a reader's set-value,
increase and decrease requests move them as a drag would; a divider clicked with the
pointer keeps the arrow keys of its axis. The in-place text editor is the field "Text",
and the Plot Style Manager's fields are named by the labels beside them."""
import os
import shutil
import subprocess
import tempfile
import time

from desktop_harness import (Desktop, click_element, elements, execute, frames_later, run, shown_element, wait_until,
                             window_geometry, xdotool)
from test_plot_style_editor import new_table_first_style, table
from test_text_editing import open_text, press, screen_of


class SessionBus:
    """A D-Bus session bus in a folder of its own; the accessibility bus starts on it when
    first asked for, with settings kept in memory. One for the whole run: the reader stays
    on the accessibility bus it first found."""

    def __init__(self, root):
        self.root = root
        env = dict(os.environ, GSETTINGS_BACKEND="memory", XDG_CONFIG_HOME=os.path.join(root, "bus-config"),
                   XDG_CACHE_HOME=os.path.join(root, "bus-cache"), XDG_DATA_HOME=os.path.join(root, "bus-data"))
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
        self.address = self.bus.stdout.readline().strip()
        # This test's reader speaks on the same bus.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address

    def assistive_technology(self, on):
        """What the desktop's switch for screen readers does."""
        from gi.repository import Gio, GLib
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                      GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", on))), None,
                      Gio.DBusCallFlags.NONE, 10000, None)

    def stop(self):
        self.bus.terminate()
        self.bus.wait(timeout=10)
        shutil.rmtree(self.root, ignore_errors=True)


_bus = None


def session_bus():
    global _bus
    if _bus is None:
        _bus = SessionBus(tempfile.mkdtemp(prefix="quodra-a11y-bus-"))
    return _bus


def reader():
    import pyatspi
    return pyatspi


def program_window(d):
    """The program's window in the reader's tree, once the program has joined (told from
    the program of an earlier test by its process)."""
    pyatspi = reader()

    def found():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "Quodra" and app.get_process_id() == d.proc.pid and app.childCount == 1:
                return app[0]
        return None
    return wait_until("the program on the accessibility bus", found)


def walk(node):
    """The node's descendants, depth first, as a reader steps through the tree."""
    node.clearCache()
    for child in node:
        if child is not None:
            yield child
            yield from walk(child)


def nodes(window, role, name=None):
    return [c for c in walk(window) if c.getRoleName() == role and (name is None or c.name == name)]


def children(node, role, name=None):
    """The node's own children of that role (and name)."""
    node.clearCache()
    return [c for c in node if c is not None and c.getRoleName() == role and (name is None or c.name == name)]


class Heard:
    """The events a reader hears, of the given kinds, while the test runs."""

    def __init__(self, *kinds):
        self.kinds, self.events = kinds, []
        reader().Registry.registerEventListener(self.hear, *kinds)

    def hear(self, event):
        self.events.append((event.type, event.source.name, event.detail1, event.any_data))

    def since(self, start=0):
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        return self.events[start:]

    def stop(self):
        reader().Registry.deregisterEventListener(self.hear, *self.kinds)


def states(node):
    pyatspi = reader()
    node.clearCache()
    s = node.getState()
    return {name for name, state in (("focused", pyatspi.STATE_FOCUSED), ("horizontal", pyatspi.STATE_HORIZONTAL),
                                     ("vertical", pyatspi.STATE_VERTICAL), ("focusable", pyatspi.STATE_FOCUSABLE))
            if s.contains(state)}


def three_dividers(d):
    """The tool sets workspace with Layers and Properties open: a divider between the two
    groups at the right and one beside each side's panels."""
    assert execute(d, "ui.workspace.toolsets") is not None
    for panel in ("layers", "properties"):
        execute(d, "ui.dock", {"operation": "open", "panel": panel})
    return wait_until("three dividers", lambda: len(elements(d, "splitter")) == 3 and elements(d, "splitter"))


def test_dividers_are_splitters_a_reader_moves(program):
    bus = session_bus()
    bus.assistive_technology(False)
    d = Desktop(program)
    try:
        window = d.focused_window(20, 20)
        shown = three_dividers(d)
        # Nothing is built for readers until the desktop says one listens.
        bus.assistive_technology(True)
        tree = program_window(d)
        assert "Quodra" in tree.name, tree.name
        splitters = nodes(tree, "separator", "Resize panels")
        assert len(splitters) == 3, [c.name for c in splitters]
        lying = [states(s) for s in splitters]
        assert sum("horizontal" in s for s in lying) == 1 and sum("vertical" in s for s in lying) == 2, lying
        assert all("focusable" in s for s in lying), lying
        across = next(s for s in splitters if "horizontal" in states(s))
        actions = across.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        assert names == ["increase", "decrease"], names

        value = across.queryValue()
        low, start, high = value.minimumValue, value.currentValue, value.maximumValue
        assert value.minimumIncrement == 8 and low < start < high, (low, start, high)
        bar = next(e for e in shown if e["rect"][2] > e["rect"][3])  # the one lying across the column

        def divider_top():
            return next(e for e in elements(d, "splitter") if e["id"] == bar["id"])["rect"][1]

        top = divider_top()
        # A value is a height: the divider moves by what the value changed, and one
        # beyond the range stops at its end.
        value.currentValue = start - 40
        wait_until("the divider set", lambda: value.currentValue == start - 40)
        wait_until("the divider moved up", lambda: divider_top() == top - 40)
        value.currentValue = high + 1000
        wait_until("the divider at the end of its range", lambda: value.currentValue == high)
        actions.doAction(1)  # decrease
        wait_until("a step down", lambda: value.currentValue == high - 8)
        actions.doAction(0)  # increase
        wait_until("a step up", lambda: value.currentValue == high)

        # Clicked, the divider beside the right column holds the keyboard: Left and Right
        # move it a step a press and the focus stays; Down goes on to a neighbour.
        beside = max((e for e in shown if e["rect"][2] < e["rect"][3]), key=lambda e: e["rect"][0])
        upright = next(s for s in splitters if "vertical" in states(s) and
                       s.queryComponent().getExtents(reader().WINDOW_COORDS).x == int(beside["rect"][0]))
        at = upright.queryValue().currentValue
        x, y, w, h = beside["rect"]
        xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2))
        frames_later(d)  # the pointer over it before the press
        xdotool("click", 1)
        wait_until("the divider focused", lambda: "focused" in states(upright))
        for key, expected in (("Right", at + 8), ("Right", at + 16), ("Left", at + 8)):
            xdotool("key", key)
            wait_until(f"{key} taken", lambda: upright.queryValue().currentValue == expected)
            assert "focused" in states(upright), key
        xdotool("key", "Down")
        wait_until("the focus moved on", lambda: "focused" not in states(upright))
        frames_later(d)
        assert upright.queryValue().currentValue == at + 8, (upright.queryValue().currentValue, at)
    finally:
        d.cleanup()


def test_the_text_editor_and_labelled_fields(program):
    session_bus().assistive_technology(True)
    d, window, text_root = open_text(program)
    try:
        tree = program_window(d)
        xdotool("windowfocus", "--sync", window)
        wx, wy, _, _ = window_geometry(window)
        x, y = screen_of(d, 10, 5)  # inside the text
        xdotool("mousemove", int(wx + x), int(wy + y))
        frames_later(d)
        press(1)
        time.sleep(0.08)
        press(1)
        field = wait_until("the editor's field", lambda: nodes(tree, "entry", "Text"))[0]
        wait_until("the field focused", lambda: "focused" in states(field))
        # The field reads the text being edited and where its caret stands.
        text = field.queryText()
        assert text.getText(0, -1) == "NOTE" and 0 <= text.caretOffset <= 4, (text.getText(0, -1), text.caretOffset)
        xdotool("key", "End")
        wait_until("the caret at the end", lambda: text.caretOffset == 4)
        xdotool("type", "S")
        wait_until("the typed letter", lambda: (text.getText(0, -1), text.caretOffset) == ("NOTES", 5))
        xdotool("key", "ctrl+Return")
        wait_until("the editor closed", lambda: not nodes(tree, "entry", "Text"))

        new_table_first_style(d, window)
        pyatspi = reader()

        def labelled(role, name):
            found = nodes(tree, role, name)
            if not found:
                return None
            for relation in found[0].getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                    label = relation.getTarget(0)
                    return label.getRoleName(), label.name
            return None

        assert wait_until("the description field", lambda: labelled("entry", "Description")) == ("label", "Description")
        assert wait_until("the fill box", lambda: labelled("combo box", "Fill style")) == ("label", "Fill style")
    finally:
        d.cleanup()
        shutil.rmtree(text_root, ignore_errors=True)


def test_a_dialog_as_a_reader_walks_it(program):
    """The Plot Style Manager holds its controls in groups; the keyboard walks to a button
    and Enter and Space press it, once a press; a field tells its text, its caret and
    what is picked, and the reader hears each typed letter and each move of the caret."""
    session_bus().assistive_technology(True)
    d = Desktop(program)
    heard = Heard("object:text-changed:insert", "object:text-caret-moved")
    try:
        window = d.focused_window(20, 20)
        table_name = new_table_first_style(d, window)
        tree = program_window(d)
        dialog = wait_until("the dialog", lambda: nodes(tree, "dialog", "Plot Style Manager"))[0]
        styles = wait_until("its group of styles", lambda: children(dialog, "grouping", "Plot styles"))[0]
        assert children(styles, "push button", "Select all")
        assert any(children(region, "list item", "Color_1") for region in children(styles, "panel"))
        column = wait_until("the picked style's group", lambda: children(dialog, "grouping", "Color_1"))[0]
        description = children(column, "entry", "Description")[0]
        assert (description.parent.name, description.parent.getRoleName()) == ("Color_1", "grouping")
        assert column[description.getIndexInParent()].name == "Description"

        # The keyboard, on the table's box since it was chosen, moves on to Copy beside it.
        copy = children(dialog, "push button", "Copy")[0]
        for _ in range(4):
            if "focused" in states(copy):
                break
            xdotool("key", "Right")
            frames_later(d)
        assert "focused" in states(copy), [c.name for c in walk(dialog) if "focused" in states(c)]

        def tables():
            return len(execute(d, "stylesmanager", {"action": "list"})["tables"])
        count = tables()
        for key in ("Return", "space"):
            xdotool("key", key)
            count += 1
            wait_until(f"{key} pressing Copy", lambda: tables() == count)
            frames_later(d)
            assert tables() == count and "focused" in states(copy), (key, tables(), count)

        click_element(window, shown_element(d, "textbox", "Description"))
        wait_until("the field focused", lambda: "focused" in states(description))
        start = len(heard.since())
        xdotool("type", "--delay", "40", "pens")
        text = description.queryText()
        wait_until("the typed text", lambda: (text.getText(0, -1), text.caretOffset) == ("pens", 4))
        xdotool("key", "Left", "shift+Left")
        wait_until("one letter picked", lambda: text.caretOffset == 2 and text.getNSelections() == 1)
        assert text.getSelection(0) == (2, 3) and text.getText(2, 3) == "n"
        events = wait_until("the reader told", lambda: len(heard.since(start)) >= 6 and heard.since(start))
        said = [e for e in events if e[1] == "Description"]
        inserted = [(at, letter) for kind, _, at, letter in said if kind == "object:text-changed:insert"]
        assert inserted == [(0, "p"), (1, "e"), (2, "n"), (3, "s")], said
        carets = [at for kind, _, at, _ in said if kind == "object:text-caret-moved"]
        assert carets[-3:] == [4, 3, 2], said

        # Enter ends the edit: the table takes the text, and the field no longer has a caret.
        xdotool("key", "Return")
        wait_until("the description kept", lambda: table(d, table_name)["styles"][0].get("description") == "pens")
        wait_until("the caret gone", lambda: text.caretOffset == -1)
        assert text.getText(0, -1) == "pens"
    finally:
        heard.stop()
        d.cleanup()


if __name__ == "__main__":
    try:
        run([test_dividers_are_splitters_a_reader_moves, test_the_text_editor_and_labelled_fields,
             test_a_dialog_as_a_reader_walks_it])
    finally:
        if _bus is not None:
            _bus.stop()
