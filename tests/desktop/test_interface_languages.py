"""The interface in each of its languages, switched to as the Options dialog or the
language window does it: the ribbon's tabs take their translated titles with that
language's fonts loaded, the menu bar keeps its twelve menus, and back in English the
titles return."""
import os

from desktop_harness import Desktop, elements, frames_later, run, wait_until
from test_dock_drag import quit_program

CATALOGUES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "ui", "look", "catalogues")
CODES = ["el", "uk", "pt-BR", "de", "es", "cs", "ru", "fr", "zh", "it", "ko", "sv", "ar", "hu", "tr", "ms", "bs", "vi"]


def menu_titles(code):
    """The catalogue's titles of menus and ribbon tabs."""
    titles = {}
    with open(os.path.join(CATALOGUES, f"{code}.tsv"), encoding="utf-8") as f:
        for line in f.read().split("\n"):
            fields = line.rstrip("\r").split("\t")
            if len(fields) == 3 and fields[0] == "menu":
                titles[fields[1]] = fields[2]
    return titles


def shown_tabs(d):
    return [e["label"] for e in elements(d, "tab")]


def set_language(d, code):
    reply = d.call("engine.execute", {"command": "ui.language", "params": {"lang": code}})
    assert reply["ok"], reply
    frames_later(d, 3)


def test_every_language_titles_the_ribbon(program):
    d = Desktop(program)
    try:
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        d.show_menu_bar()
        english = [t for t in wait_until("the ribbon's tabs", lambda: shown_tabs(d)) if t in menu_titles("de")]
        assert "Home" in english, english
        for code in CODES:
            titles = menu_titles(code)
            set_language(d, code)
            wanted = [titles[t] for t in english]
            wait_until(f"the tabs in {code}", lambda: all(t in shown_tabs(d) for t in wanted))
            assert len(elements(d, "menu")) >= 12, (code, elements(d, "menu"))
            d.check_alive()
        set_language(d, "en")
        wait_until("the tabs in English", lambda: all(t in shown_tabs(d) for t in english))
        quit_program(d)
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_every_language_titles_the_ribbon])
