"""Files dropped onto the window as a file manager drops them, against the fake service on
127.0.0.1 and a sign-in kept in a private secret service: a picture dropped onto the
assistant's chat waits under the instruction box as a red thumbnail and goes with the next
instruction, while a drawing dropped beside it, or onto the drawing area, opens as a
drawing. The chat floated into a window of its own takes pictures the same way."""
import os
import subprocess

from desktop_harness import elements, getvar, run, shown_element, wait_until, xdotool, input_taken, panel_window
from test_assistant_account import ask_about_the_picture, red_thumbnail
from test_assistant_panel import assistant_setting, missing_tool, png, reply

ONE_LINE = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n"


def drop(tool, window, x, y, *paths):
    """Drops the files at (x, y) of the window, the pointer brought there first as a drag
    brings it."""
    xdotool("mousemove", "--window", window, int(x), int(y))
    input_taken()
    r = subprocess.run([tool, window, str(int(x)), str(int(y))] + list(paths), capture_output=True, text=True,
                       timeout=30)
    assert r.returncode == 0, r.stderr


def test_dropped_picture_goes_with_the_instruction(program):
    tool = os.path.join(os.path.dirname(os.path.abspath(program)), "xdnd_drop")
    assert os.path.exists(tool), "build the xdnd_drop target"
    if needed := missing_tool("convert"):
        print(f"SKIP: {needed} is not installed")
        return
    queue = [{"path": "/v1/account", "json": {"balance_mcredits": 50000}},
             reply({"type": "text", "text": "A red square."}, "end_turn")]
    with assistant_setting("quodra-drop-e2e-", queue) as setting:
        home, log = setting.home, setting.log
        picture, plan, site = (os.path.join(home, name) for name in ("red picture.png", "plan.dxf", "site.dxf"))
        with open(picture, "wb") as f:
            f.write(png(40, 30))
        for path in (plan, site):
            with open(path, "w") as f:
                f.write(ONE_LINE)
        d, window = setting.signed_in(program)
        shown_element(d, "textbox", "Tell Scrivel what to draw or change")

        # Onto the chat: the picture is taken, the drawing beside it opens.
        panel = shown_element(d, "panel", "Scrivel")
        x, y, w, h = panel["rect"]
        drop(tool, window, x + w / 2, y + h / 3, picture, plan)
        shown_element(d, "text", "about 2 tokens")  # 40 x 30 pixels
        wait_until("plan.dxf opened", lambda: getvar(d, "DWGNAME") == "plan.dxf")
        red_thumbnail(d, window)

        # Onto the drawing area, away from the chat: a drawing opens as before.
        cx, cy, cw, ch = shown_element(d, "canvas", "Canvas")["rect"]
        at = (cx + cw / 2, cy + ch / 2)
        assert not (x <= at[0] <= x + w and y <= at[1] <= y + h), "the drawing area's middle is off the chat"
        drop(tool, window, *at, site)
        wait_until("site.dxf opened", lambda: getvar(d, "DWGNAME") == "site.dxf")
        assert len([e for e in elements(d, "image", "Picture") if e["visible"]]) == 1

        ask_about_the_picture(d, window, log)


def test_picture_dropped_on_the_floating_chat(program):
    tool = os.path.join(os.path.dirname(os.path.abspath(program)), "xdnd_drop")
    assert os.path.exists(tool), "build the xdnd_drop target"
    if needed := missing_tool():
        print(f"SKIP: {needed} is not installed")
        return
    with assistant_setting("quodra-float-drop-e2e-", [{"path": "/v1/account", "json": {"balance_mcredits": 50000}}]) \
            as setting:
        picture, plan = (os.path.join(setting.home, name) for name in ("red picture.png", "plan.dxf"))
        with open(picture, "wb") as f:
            f.write(png(40, 30))
        with open(plan, "w") as f:
            f.write(ONE_LINE)
        d, _ = setting.signed_in(program)
        shown_element(d, "textbox", "Tell Scrivel what to draw or change")
        reply = d.call("engine.execute", {"command": "ui.dock", "params": ["float", "assistant", [300, 120, 680, 740]]})
        assert reply["ok"], reply
        floating = wait_until("the chat's own window", lambda: panel_window("Scrivel"))
        shown_element(d, "textbox", "Tell Scrivel what to draw or change")

        # Onto the middle of the chat's window: the picture waits, the drawing opens.
        drop(tool, floating, 190, 310, picture, plan)
        shown_element(d, "text", "about 2 tokens")
        wait_until("plan.dxf opened", lambda: getvar(d, "DWGNAME") == "plan.dxf")
        assert len([e for e in elements(d, "image", "Picture") if e["visible"]]) == 1


if __name__ == "__main__":
    run([test_dropped_picture_goes_with_the_instruction, test_picture_dropped_on_the_floating_chat])
