"""Two small windows as a user meets them: F1 opens the Command Reference, a filter typed
there narrows the list and a click on CIRCLE closes it and starts CIRCLE; the Interface
Language window switches the interface to the language picked by its own name."""
import json
import os

from desktop_harness import (Desktop, click_element, elements, frames_later, keys_taken, run, shown_element, wait_until,
                             xdotool)
from test_dock_drag import quit_program


def running(d):
    return d.call("cmdline.state")["result"].get("running")


def test_command_reference_and_language(program):
    d = Desktop(program)
    try:
        window = d.focused_window(733, 411)
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        xdotool("key", "F1")
        shown_element(d, "dialog", "Command Reference")
        click_element(window, shown_element(d, "textbox", "Filter"))
        wait_until("the Filter field focused", lambda: [e for e in elements(d, "textbox", "Filter") if e["focused"]])
        xdotool("type", "--delay", "60", "circle")
        keys_taken(d, "circle")
        wait_until("the list narrowed", lambda: not [e for e in elements(d, "link", "LINE") if e["visible"]])
        click_element(window, shown_element(d, "link", "CIRCLE"))
        wait_until("CIRCLE started", lambda: running(d) == "circle")
        assert not [e for e in elements(d, "dialog", "Command Reference") if e["visible"]]
        xdotool("key", "Escape")

        assert d.call("ui.menu.invoke", {"command": "ui.dialog.language"})["ok"]
        click_element(window, shown_element(d, "combobox", "Interface Language"))
        click_element(window, shown_element(d, "option", "Deutsch"))
        frames_later(d, 3)
        d.check_alive()
        quit_program(d)  # the choice is kept with the preferences
        store = json.load(open(os.path.join(d.config, "ui-storage.json")))
        assert '"interfaceLanguage":"de"' in store["vantel.prefs"], store["vantel.prefs"]
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_command_reference_and_language])
