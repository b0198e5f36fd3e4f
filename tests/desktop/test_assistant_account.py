"""The assistant's account and pictures as a user meets them, against the fake service on
127.0.0.1 and a sign-in kept in a private secret service: the Account page of Options
shows who is signed in, the balance, the computers and the recent credit changes, and
removes another computer; the Routines page says there are none yet; a picture file
chosen through the file dialog waits under the instruction box as a thumbnail and, once
sent, shows in the chat. An account out of credits, in the light theme, warns in the
theme's amber, lists every recent change the service sent and keeps each computer's
marker or button at the right end of its row."""
import json
import os
import subprocess

from desktop_harness import (answering_file_dialog, click_element, elements, execute, frames_later, pixel, run,
                             shown_element, typed_line, wait_until)
from test_options_dialog import close_options
from test_assistant_panel import TOKEN, assistant_setting, missing_tool, png, reply

LAPTOP = "0123456789abcdef0123456789abcdef"
ACCOUNT = {"balance_mcredits": 50000, "email": "e2e@example.com",
           "devices": [{"id": "ffffffffffffffffffffffffffffffff", "name": "Workshop PC", "this_device": True},
                       {"id": LAPTOP, "name": "Site laptop", "last_seen": 1772841600000}],
           "recent": [{"ts": 1772841600000, "change_mcredits": 50000, "reason": "purchase"}],
           "packs": [{"id": "p500", "price": "USD 5", "credits": 500}]}


# Out of credits, with more recent changes than fit a short list.
EMPTY = {"balance_mcredits": 0, "email": "e2e@example.com",
         "devices": [{"id": "ffffffffffffffffffffffffffffffff", "name": "Workshop PC", "this_device": True,
                      "last_seen": 1772841600000},
                     {"id": LAPTOP, "name": "Site laptop", "last_seen": 0},
                     {"id": "11111111111111111111111111111111", "name": "Home"}],
         "recent": [{"ts": 1772841600000, "change_mcredits": 1000 * n, "reason": "purchase"} for n in range(1, 13)]}


def window_origin(window):
    r = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True, timeout=10)
    x, y = r.stdout.split("Position:")[1].split()[0].split(",")
    return int(x), int(y)


def red_thumbnail(d, window):
    """The pending picture's thumbnail, once it shows red on screen."""
    thumb = shown_element(d, "image", "Picture")
    x, y, w, h = thumb["rect"]
    frames_later(d, 3)
    ox, oy = window_origin(window)
    red = pixel(d.screenshot("thumbnail.png"), int(ox + x + w / 2), int(oy + y + h / 2))
    assert red[0] > 150 and red[1] < 90 and red[2] < 90, red
    return thumb


def ask_about_the_picture(d, window, log):
    """Sends an instruction and checks that its step request to the fake service carries
    the pending picture."""
    click_element(window, shown_element(d, "textbox", "Tell Scrivel what to draw or change"))
    wait_until("the instruction field focused",
               lambda: [e for e in elements(d, "textbox", "Tell Scrivel what to draw or change") if e["focused"]])
    typed_line("what is this")
    shown_element(d, "text", "A red square.")
    with open(log, encoding="utf-8") as f:
        steps = [json.loads(l) for l in f if l.strip() and '"/v1/assistant/step"' in l]
    assert steps and "image/" in steps[0]["body"], "the picture goes with the instruction"


def most_amber(path, rect):
    """The pixel of the screenshot inside `rect` (left, top, width, height) that leans
    most from blue to red."""
    x, y, w, h = (int(v) for v in rect)
    out = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "txt:-"],
                         capture_output=True, text=True, timeout=30).stdout
    colours = [tuple(int(float(v)) for v in l.split("(")[1].split(")")[0].split(",")[:3])
               for l in out.splitlines()[1:] if "(" in l]
    return max(colours, key=lambda c: c[0] - c[2])


def same_line(a, b):
    return abs((a["rect"][1] + a["rect"][3] / 2) - (b["rect"][1] + b["rect"][3] / 2)) < b["rect"][3]


def test_out_of_credits_account_in_the_light_theme(program):
    if tool := missing_tool("convert"):
        print(f"SKIP: {tool} is not installed")
        return
    with assistant_setting("quodra-account-light-e2e-", [{"path": "/v1/account", "json": EMPTY}]) as setting:
        setting.secrets.keep_sign_in(setting.url)
        d = setting.desktop(program)
        window = d.focused_window(800, 500)
        execute(d, "ui.theme.light")
        typed_line("OPTIONS")
        wait_until("the Options dialog", lambda: [e for e in elements(d, "dialog", "Options") if e["visible"]])
        click_element(window, shown_element(d, "tab", "Account"))
        warning = shown_element(d, "text", "You're out of credits.")

        # The first ten entries the service sent have their rows; the last two none.
        amounts = [f"+{n}" for n in range(1, 11)]
        wait_until("the first ten recent changes", lambda: all(elements(d, "text", a) for a in amounts))
        assert not elements(d, "text", "+11") and not elements(d, "text", "+12")

        # The marker and the buttons stand on their computer's line, flush right.
        marker = shown_element(d, "text", "This computer")

        def two_removes():
            found = [e for e in elements(d, "button", "Remove") if e["visible"]]
            return found if len(found) == 2 else None
        removes = wait_until("two Remove buttons", two_removes)
        for name, ends in (("Workshop PC", [marker]), ("Site laptop", removes), ("Home", removes)):
            row = shown_element(d, "text", name)
            on_line = [e for e in ends if same_line(e, row)]
            assert len(on_line) == 1, (name, row["rect"], [e["rect"] for e in ends])
            assert on_line[0]["rect"][0] > row["rect"][0] + row["rect"][2], (name, row["rect"], on_line[0]["rect"])
        right_edges = [e["rect"][0] + e["rect"][2] for e in (marker, *removes)]
        assert max(right_edges) - min(right_edges) <= 2, right_edges

        # The light theme's amber (8A5300) is dark: no fixed bright amber on a light page
        # gets a pixel this dark.
        frames_later(d, 3)
        ox, oy = window_origin(window)
        x, y, w, h = warning["rect"]
        r, g, b = most_amber(d.screenshot("light.png"), (ox + x, oy + y, w, h))
        assert r < 190 and r - g > 25 and g - b > 40, (r, g, b)


def test_account_page_and_a_chosen_picture(program):
    if tool := missing_tool("convert"):
        print(f"SKIP: {tool} is not installed")
        return
    queue = [{"path": "/v1/account", "json": ACCOUNT}, {"path": "/v1/auth/signout", "json": {}},
             reply({"type": "text", "text": "A red square."}, "end_turn")]
    with assistant_setting("quodra-account-e2e-", queue) as setting:
        home, log = setting.home, setting.log
        setting.secrets.keep_sign_in(setting.url)
        d = setting.desktop(program, **answering_file_dialog(home))
        window = d.focused_window(800, 500)

        typed_line("OPTIONS")
        wait_until("the Options dialog", lambda: [e for e in elements(d, "dialog", "Options") if e["visible"]])
        click_element(window, shown_element(d, "tab", "Account"))
        shown_element(d, "text", "Signed in as e2e@example.com")
        shown_element(d, "text", "Balance: 50 credits")
        shown_element(d, "button", "500 credits \u00b7 USD 5")
        shown_element(d, "text", "This computer")
        shown_element(d, "text", "Site laptop")
        shown_element(d, "text", "07/03/2026")
        shown_element(d, "text", "+50")
        shown_element(d, "text", "Credits bought")
        click_element(window, shown_element(d, "button", "Remove"))

        def signed_out_laptop():
            with open(log, encoding="utf-8") as f:
                asked = [json.loads(l) for l in f if l.strip()]
            return [q for q in asked if q["path"] == "/v1/auth/signout" and LAPTOP in q["body"]]
        wait_until("the other computer signed out", signed_out_laptop)
        assert signed_out_laptop()[0]["authorization"] == f"Bearer {TOKEN}"

        click_element(window, shown_element(d, "tab", "Routines"))
        shown_element(d, "text", "No kept routines yet. Ask Scrivel for a repeated edit, then choose "
                                 "\"Keep as a command\".")
        close_options(window, d)
        wait_until("the Options dialog closed",
                   lambda: not [e for e in elements(d, "dialog", "Options") if e["visible"]])

        picture = os.path.join(home, "red.png")
        with open(picture, "wb") as f:
            f.write(png(40, 30))
        with open(os.path.join(home, "answer"), "w") as f:
            f.write(picture + "\n")
        execute(d, "ui.panel.assistant")
        click_element(window, shown_element(d, "button", "Turn on"))
        click_element(window, shown_element(d, "button", "Add a picture (uses extra tokens)"))
        shown_element(d, "text", "about 2 tokens")  # 40 x 30 pixels
        shown_element(d, "button", "Remove this picture")
        thumb = red_thumbnail(d, window)
        assert (round(thumb["rect"][2]), round(thumb["rect"][3])) == (32, 24), thumb["rect"]

        ask_about_the_picture(d, window, log)
        wait_until("the picture in the chat",
                   lambda: [e for e in elements(d, "image", "Picture") if e["visible"] and round(e["rect"][2]) == 56])
        assert not [e for e in elements(d, "button", "Remove this picture") if e["visible"]]


if __name__ == "__main__":
    run([test_account_page_and_a_chosen_picture, test_out_of_credits_account_in_the_light_theme])
