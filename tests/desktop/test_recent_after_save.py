"""A drawing saved under a name is a recent drawing as one opened is: after SAVEAS of a
new drawing and Ctrl+W the start page lists it and the application menu offers it; a
second new drawing named at the close question is listed first; a row of the start page
opens its drawing again."""
import os
import shutil
import tempfile

from desktop_harness import (Desktop, answering_file_dialog, click_element, elements, run, settled_prompt_button,
                             typed_line, wait_until, xdotool)


def recent_rows(d):
    return [e for e in elements(d, "listitem") if e["label"].endswith(".dxf")]


def draw_line(d, line, count):
    typed_line(line)
    xdotool("key", "Return")
    wait_until("the typed line", lambda: d.call("drawing.inspect")["result"]["entityCount"] == count)


def test_saved_drawings_are_recent(program):
    root = tempfile.mkdtemp(prefix="quodra-recent-")
    first, second = os.path.join(root, "first plan.dxf"), os.path.join(root, "second plan.dxf")
    d = Desktop(program, env=answering_file_dialog(root))
    try:
        window = d.focused_window(800, 400)
        wait_until("a new drawing", lambda: d.call("drawing.inspect")["ok"])
        draw_line(d, "LINE 0,0 40,30", 1)
        open(os.path.join(root, "answer"), "w").write(first + "\n")
        typed_line("SAVEAS")
        wait_until("the drawing saved", lambda: d.call("drawing.inspect")["result"]["title"] == "first plan.dxf")
        assert os.path.exists(first)
        xdotool("key", "ctrl+w")
        rows = wait_until("the saved drawing on the start page", lambda: recent_rows(d))
        assert [r["label"] for r in rows][:1] and rows[0]["label"].endswith("first plan.dxf"), rows
        assert not [e for e in elements(d, "text") if "There is nothing here yet" in e["label"]]

        # A new drawing, named when the close question's Save asks for its file.
        click_element(window, wait_until("the start page's New button", lambda: elements(d, "button", "New"))[0])
        wait_until("a new drawing", lambda: (d.call("drawing.inspect").get("result") or {}).get("entityCount") == 0)
        draw_line(d, "LINE 0,0 10,10", 1)
        open(os.path.join(root, "answer"), "w").write(second + "\n")
        xdotool("key", "ctrl+w")
        x, y, w, h = settled_prompt_button(d, "Save")
        assert d.call("ui.click", {"x": x + w / 2, "y": y + h / 2})["ok"]
        wait_until("the second drawing saved and closed", lambda: os.path.exists(second) and not recent_rows(d) == []
                   and recent_rows(d)[0]["label"].endswith("second plan.dxf"))
        assert [r["label"].endswith("first plan.dxf") for r in recent_rows(d)] == [False, True], recent_rows(d)

        # The application menu offers the same drawings.
        menu = wait_until("the application menu button",
                          lambda: [e for e in elements(d, "button", "Application Menu") if e["visible"]])
        click_element(window, menu[0])
        # Its rows are named by the file alone, the start page's by the whole path.
        wait_until("the menu's recent drawings", lambda: [e["label"] for e in elements(d, "listitem")
                                                          if e["visible"] and not e["label"].startswith("/")]
                   == ["second plan.dxf", "first plan.dxf"])
        xdotool("key", "Escape")
        wait_until("the menu closed", lambda: not [e for e in elements(d, "listitem")
                                                   if e["visible"] and not e["label"].startswith("/")])

        # A row opens its drawing again.
        click_element(window, [r for r in recent_rows(d) if r["label"].endswith("first plan.dxf")][0])
        wait_until("the first drawing reopened",
                   lambda: (d.call("drawing.inspect").get("result") or {}).get("title") == "first plan.dxf")
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_saved_drawings_are_recent])
