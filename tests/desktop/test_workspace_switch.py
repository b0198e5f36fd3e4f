"""The workspace and the in-window menu bar switched by typing at the command line, as a
user does: a first start shows the ribbon without the menu bar; WSCURRENT asks for the
workspace and takes "Tool Sets" with its menu bar, MENUBAR 0 on one line hides the menu bar; after a
restart with the same settings folder both are as they were left."""
from desktop_harness import Desktop, run, wait_until, xdotool


def interface_state(d):
    reply = d.call("ui.set", {})  # no members: the state as it is
    assert reply["ok"], reply
    return reply["result"]


def history(d):
    reply = d.call("cmdline.state")
    assert reply["ok"], reply
    return reply["result"].get("history", [])


def typed(line):
    xdotool("type", "--delay", "20", line)
    xdotool("key", "Return")


def test_kept_after_restart(program):
    first = Desktop(program)
    second = None
    try:
        first.focused_window(800, 400)
        state = interface_state(first)
        assert state["workspace"] == "ribbon" and state["inWindowMenu"] is False, state  # a first start
        assert not [e for e in first.call("ui.elements", {"role": "menubar"})["result"] if e["visible"]]
        typed("WSCURRENT")
        typed("Tool Sets")
        wait_until("the Tool Sets workspace", lambda: interface_state(first)["workspace"] == "toolsets")
        assert "Enter new value for WSCURRENT <Ribbon>: Tool Sets" in history(first), history(first)
        assert interface_state(first)["inWindowMenu"] is True
        typed("MENUBAR 0")
        wait_until("the menu bar hidden", lambda: interface_state(first)["inWindowMenu"] is False)
        assert history(first)[-1] == "Command: MENUBAR", history(first)  # sent whole, not as a prompt

        first.proc.terminate()  # a close request, like the window's close button
        assert first.proc.wait(15) == 0
        second = Desktop(program, env={"VANTEL_CONFIG_DIR": first.config})
        second.window()
        state = interface_state(second)
        assert state["workspace"] == "toolsets", state
        assert state["inWindowMenu"] is False, state
    finally:
        if second:
            second.cleanup()
        first.cleanup()


if __name__ == "__main__":
    run([test_kept_after_restart])
