"""The bars along the window's top as the workspaces place them, switched as a user
switches them: in the ribbon workspace with a drawing open the file tabs lie in the
central area under the ribbon; the tool-sets workspace keeps its title toolbar above the
menu bar, also with the Tool Bar switched off in its Window menu."""
import os
import shutil
import tempfile

from desktop_harness import Desktop, click_element, run, shown_element, typed_line, wait_until
from test_workspace_switch import interface_state

DXF = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n6\n21\n8\n0\nENDSEC\n0\nEOF\n"


def shown(d, role, label):
    return [e for e in d.call("ui.elements", {"role": role})["result"] if e["visible"] and e["label"] == label]


def test_bars_of_each_workspace(program):
    root = tempfile.mkdtemp(prefix="quodra-bars-")
    path = os.path.join(root, "line.dxf")
    with open(path, "w") as f:
        f.write(DXF)
    d = Desktop(program, [path])
    try:
        window = d.focused_window(800, 400)
        state = interface_state(d)
        assert state["workspace"] == "ribbon" and state["showFileTabs"] and not state["startTab"], state
        tabs = shown_element(d, "tabbar", "File Tabs")
        ribbon = shown_element(d, "toolbar", "Ribbon")
        assert tabs["rect"][1] >= ribbon["rect"][1] + ribbon["rect"][3], (tabs, ribbon)

        typed_line("WSCURRENT")
        typed_line("Tool Sets")
        wait_until("the Tool Sets workspace", lambda: interface_state(d)["workspace"] == "toolsets")
        shown_element(d, "toolbar", "Title Toolbar")
        assert interface_state(d)["showToolbar"], interface_state(d)
        click_element(window, shown_element(d, "menu", "Window"))
        click_element(window, shown_element(d, "menuitem", "Tool Bar"))
        wait_until("the Tool Bar switched off", lambda: interface_state(d)["showToolbar"] is False)
        wait_until("the title toolbar still there", lambda: shown(d, "toolbar", "Title Toolbar"))
        shown_element(d, "tabbar", "File Tabs")
    finally:
        d.cleanup()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run([test_bars_of_each_workspace])
