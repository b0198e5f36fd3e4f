"""The assistant panel as a user first meets it, against the fake service on 127.0.0.1
and a sign-in kept in a private secret service: it opens in a column of its own; the
account line shows the balance with its Buy credits button, which opens the Account
page, and Precision can be chosen with 50 bought credits; a reply's code block stands
apart with its own Copy, and a part of a reply selected with the pointer is what the
text menu's Copy takes, also when the menu is opened over another message. What was
copied is pasted into the next instructions, which the service receives."""
import json
import time

from desktop_harness import click_element, elements, run, shown_element, wait_until, xdotool
from test_options_dialog import close_options
from test_assistant_panel import assistant_setting, missing_tool, reply, send

SENTENCE = "Then type SEVEN to run it again."
ANSWER = "Use this:\n```lisp\n(princ 42)\n```\n" + SENTENCE


def steps(log):
    with open(log, encoding="utf-8") as f:
        return [json.loads(l)["body"] for l in f if l.strip() and '"/v1/assistant/step"' in l]


def paste_and_send(window, d, log, count):
    """Ctrl+V into the instruction box, then Enter, and the service asked."""
    x, y, w, h = shown_element(d, "textbox", "Tell Scrivel what to draw or change")["rect"]
    xdotool("mousemove", "--window", window, int(x + w / 2), int(y + h / 2), "click", "1")
    time.sleep(0.4)
    for step in (("keydown", "ctrl"), ("keydown", "v"), ("keyup", "v"), ("keyup", "ctrl")):
        xdotool(*step)
        time.sleep(0.2)
    xdotool("key", "Return")
    wait_until("the instruction sent", lambda: len(steps(log)) == count)


def chat_texts(d):
    return [e["label"] for e in elements(d, "text") if e["visible"]]


def test_account_line_and_chat_text(program):
    if tool := missing_tool():
        print(f"SKIP: {tool} is not installed")
        return
    queue = [{"path": "/v1/account", "json": {"balance_mcredits": 50000}},
             reply({"type": "text", "text": ANSWER}, "end_turn"),
             reply({"type": "text", "text": "Pasted."}, "end_turn"),
             reply({"type": "text", "text": "Pasted again."}, "end_turn")]
    with assistant_setting("quodra-chat-text-e2e-", queue) as setting:
        log = setting.log
        d, window = setting.signed_in(program)

        # Opened for the first time, the assistant takes a 320-point column of its own.
        panel = shown_element(d, "panel", "Scrivel")["rect"]
        assert 280 < panel[2] <= 320, panel
        shown_element(d, "text", "50 credits left")
        precision = shown_element(d, "radio", "Precision")
        assert precision["enabled"], precision
        click_element(window, shown_element(d, "button", "Buy credits"))
        shown_element(d, "dialog", "Options")
        shown_element(d, "text", "Balance: 50 credits")
        close_options(window, d)
        wait_until("the Options dialog closed",
                   lambda: not [e for e in elements(d, "dialog", "Options") if e["visible"]])

        send(window, d, "how do I print the answer")
        # A plain part shows as written, its line end included.
        shown_element(d, "text", "Use this:\n")
        sentence = shown_element(d, "text", SENTENCE)
        # The code block's Copy sits between the two plain texts.
        copies = [e for e in elements(d, "button", "Copy") if e["visible"]
                  and shown_element(d, "text", "Use this:\n")["rect"][1] < e["rect"][1] < sentence["rect"][1]]
        assert len(copies) == 1, elements(d, "button", "Copy")
        # Below it the code is a text field of its own, which the pointer can select in.
        code = [e for e in elements(d, "text", "(princ 42)") if e["visible"]
                and copies[0]["rect"][1] < e["rect"][1] < sentence["rect"][1]]
        assert len(code) == 1, elements(d, "text", "(princ 42)")
        click_element(window, copies[0])
        time.sleep(0.3)
        paste_and_send(window, d, log, 2)
        shown_element(d, "text", "(princ 42)")
        assert "(princ 42)" in steps(log)[-1]

        # Over a text with nothing selected in it, the text menu's Copy is greyed.
        x, y, w, h = shown_element(d, "text", "Use this:\n")["rect"]
        xdotool("mousemove", "--window", window, int(x + 2), int(y + h / 2))
        xdotool("click", "3")
        left, top, width, height = shown_element(d, "menu", "vt-assistant-text-menu")["rect"]
        [greyed] = [e for e in elements(d, "button", "Copy")
                    if e["visible"] and left <= e["rect"][0] <= left + width and top <= e["rect"][1] <= top + height]
        assert not greyed["enabled"], greyed
        xdotool("key", "Escape")
        wait_until("the text menu closed",
                   lambda: not [e for e in elements(d, "menu", "vt-assistant-text-menu") if e["visible"]])

        # A drag over the sentence's first words selects a part of it; the text menu, opened
        # over the instruction above, takes only that part.
        sentence = shown_element(d, "text", SENTENCE)
        x, y, w, h = sentence["rect"]
        xdotool("mousemove", "--window", window, int(x + 1), int(y + h / 2))
        xdotool("mousedown", "1")
        for k in range(1, 6):
            time.sleep(0.1)
            xdotool("mousemove", "--window", window, int(x + 1 + k * 12), int(y + h / 2))
        time.sleep(0.3)
        xdotool("mouseup", "1")
        time.sleep(0.3)
        x, y, w, h = shown_element(d, "text", "how do I print the answer")["rect"]
        xdotool("mousemove", "--window", window, int(x + 2), int(y + h / 2))
        time.sleep(0.2)
        xdotool("click", "3")
        left, top, width, height = shown_element(d, "menu", "vt-assistant-text-menu")["rect"]
        in_menu = [e for e in elements(d, "button", "Copy")
                   if e["visible"] and left <= e["rect"][0] <= left + width and top <= e["rect"][1] <= top + height]
        assert len(in_menu) == 1 and in_menu[0]["enabled"], elements(d, "button", "Copy")
        click_element(window, in_menu[0])
        time.sleep(0.3)
        paste_and_send(window, d, log, 3)
        shown_element(d, "text", "Pasted again.")
        parts = [t for t in chat_texts(d) if t.strip() and SENTENCE.startswith(t) and len(t) < len(SENTENCE)]
        assert len(parts) == 1 and parts[0].startswith("Then"), chat_texts(d)


if __name__ == "__main__":
    run([test_account_line_and_chat_text])
