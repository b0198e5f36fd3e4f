"""The document tabs above the canvas, clicked as a user clicks them: a drawing's tab
makes it the current drawing, the close button of a tab closes its drawing, and New
Drawing opens one more."""
import os
import shutil
import tempfile

from desktop_harness import Desktop, elements, run, wait_until, xdotool


def drawing(count):
    return "0\nSECTION\n2\nENTITIES\n" + "".join(
        f"0\nLINE\n8\n0\n10\n{i}\n20\n0\n11\n{i + 1}\n21\n5\n" for i in range(count)) + "0\nENDSEC\n0\nEOF\n"


def centre(element):
    x, y, w, h = element["rect"]
    return int(x + w / 2), int(y + h / 2)


def inspect(d):
    reply = d.call("drawing.inspect")
    return reply["result"] if reply.get("ok") else None


def titles(d):
    """The drawings' tabs: those on the file tab bar, the Start tab left out."""
    bars = elements(d, "tabbar", "File Tabs")
    if not bars:
        return []
    top, bottom = bars[0]["rect"][1], bars[0]["rect"][1] + bars[0]["rect"][3]
    return [e["label"] for e in elements(d, "tab") if top <= e["rect"][1] < bottom and e["label"] != "Start"]


def test_tabs_switch_close_and_add_drawings(program):
    root = tempfile.mkdtemp(prefix="quodra-tabs-")
    paths = []
    for name, lines in (("one.dxf", 1), ("two.dxf", 2)):
        paths.append(os.path.join(root, name))
        with open(paths[-1], "w") as f:
            f.write(drawing(lines))
    d = Desktop(program, paths)
    try:
        window = d.focused_window(700, 400)
        wait_until("both tabs", lambda: sorted(titles(d)) == ["one.dxf", "two.dxf"])
        assert elements(d, "tab", "Start"), "the Start tab"

        # The tab of the drawing that is not current switches to it.
        current = wait_until("a current drawing", lambda: inspect(d))["title"]
        other = "one.dxf" if current == "two.dxf" else "two.dxf"
        xdotool("mousemove", "--window", window, *centre(elements(d, "tab", other)[0]))
        xdotool("click", "1")
        switched = wait_until("the switch", lambda: (lambda r: r if r and r["title"] == other else None)(inspect(d)))
        assert switched["counts"] == {"Line": 1 if other == "one.dxf" else 2}, switched
        assert elements(d, "tab", other)[0]["selected"] is True

        # Its close button, shown on the selected tab, closes it; the other stays open.
        close = wait_until("the close button", lambda: elements(d, "button", "Close " + other))[0]
        xdotool("mousemove", "--window", window, *centre(close))
        xdotool("click", "1")
        left = wait_until("the close", lambda: (lambda r: r if r and r["title"] == current else None)(inspect(d)))
        assert left["counts"] == {"Line": 2 if current == "two.dxf" else 1}, left
        wait_until("the tab gone", lambda: titles(d) == [current])

        # New Drawing opens a third drawing.
        xdotool("mousemove", "--window", window, *centre(elements(d, "button", "New Drawing")[0]))
        xdotool("click", "1")
        made = wait_until("a new drawing", lambda: (lambda r: r if r and r["title"] != current else None)(inspect(d)))
        assert made["entityCount"] == 0, made
        assert len(titles(d)) == 2
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_tabs_switch_close_and_add_drawings])
