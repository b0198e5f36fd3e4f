"""Help > Check for Updates against a release host of the test's own: Python's web server
on 127.0.0.1 serves the release list and a release whose checksum list is signed by
minisign with a key made for the run. A newer signed release is offered, an older one
is not, and with a settings folder the program checks once by itself at start."""
import hashlib
import http.server
import io
import json
import os
import shutil
import subprocess
import tempfile
import threading
import zipfile

from desktop_harness import (Desktop, answering_file_dialog, elements, frames_later, run, settled_element, typed_line,
                             wait_until, xdotool)

ZIP_PLATFORM = "linux-x86_64"


class ReleaseHost:
    """The web server and the files it serves; `requests` lists the paths asked for."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="quodra-releases-")
        self.www = os.path.join(self.root, "www")
        os.makedirs(self.www)
        self.requests = []
        host = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=host.www, **kwargs)

            def do_GET(self):
                host.requests.append(self.path)
                super().do_GET()

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.base = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        keys = os.path.join(self.root, "keys")
        os.makedirs(keys)
        self.secret = os.path.join(keys, "k.sec")
        subprocess.run(["/usr/bin/minisign", "-G", "-W", "-p", os.path.join(keys, "k.pub"), "-s", self.secret],
                       check=True, capture_output=True)
        public = open(os.path.join(keys, "k.pub")).read().splitlines()[1]
        self.keys_file = os.path.join(keys, "update-keys.txt")
        open(self.keys_file, "w").write("# the test's own release key\n" + public + "\n")

    def publish(self, versions):
        """The release list with one signed portable release for each version."""
        releases = []
        for version in versions:
            tag = "v" + version
            folder = os.path.join(self.www, "quodra", "quodra", "releases", "download", tag)
            os.makedirs(folder, exist_ok=True)
            name = f"quodra-{version}-{ZIP_PLATFORM}-portable.zip"
            data = io.BytesIO()
            with zipfile.ZipFile(data, "w") as z:
                z.writestr(f"Quodra-{version}/quodra", f"#!/bin/sh\necho {version}\n")
            open(os.path.join(folder, name), "wb").write(data.getvalue())
            sums = os.path.join(folder, "SHA256SUMS.txt")
            open(sums, "w").write(f"{hashlib.sha256(data.getvalue()).hexdigest()}  {name}\n")
            subprocess.run(["/usr/bin/minisign", "-S", "-s", self.secret, "-m", sums, "-x", sums + ".minisig",
                            "-t", "test release"], check=True, capture_output=True)
            download = f"{self.base}/quodra/quodra/releases/download/{tag}/"
            assets = [{"name": n, "browser_download_url": download + n, "size": os.path.getsize(os.path.join(folder, n))}
                      for n in (name, "SHA256SUMS.txt", "SHA256SUMS.txt.minisig")]
            releases.append({"tag_name": tag, "prerelease": False, "draft": False,
                             "html_url": f"{self.base}/quodra/quodra/releases/tag/{tag}", "assets": assets})
        listing = os.path.join(self.www, "repos", "quodra", "quodra")
        os.makedirs(listing, exist_ok=True)
        open(os.path.join(listing, "releases"), "w").write(json.dumps(releases))

    def list_requests(self):
        return [p for p in self.requests if p.startswith("/repos/quodra/quodra/releases")]

    def env(self, settings_folder=True):
        env = {"VANTEL_UPDATE_API": self.base, "VANTEL_UPDATE_WEB": self.base, "VANTEL_UPDATE_KEYS": self.keys_file}
        if not settings_folder:
            env["VANTEL_CONFIG_DIR"] = ""  # no settings folder: no automatic check
        return env

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        shutil.rmtree(self.root, ignore_errors=True)


def labels(d, role):
    return [e["label"] for e in d.call("ui.elements", {"role": role})["result"]]



def press_escape(d, window, keys="Escape"):
    # No window manager runs under the virtual display: the focus is given directly.
    xdotool("windowfocus", "--sync", window)
    xdotool("key", keys)


def check_for_updates(d):
    d.window()
    r = d.call("ui.menu.invoke", {"command": "ui.updates.check"})
    assert r["ok"], r


def test_newer_signed_release_is_offered(program):
    host = ReleaseHost()
    d = None
    try:
        host.publish(["2.0.0"])
        d = Desktop(program, env=host.env(settings_folder=False))
        d.window()
        assert d.call("ping")["result"] == "pong"
        assert host.list_requests() == [], "checked without a settings folder or a request"
        check_for_updates(d)
        offer = "Quodra 2.0.0 is available with the latest features and bug fixes."
        wait_until("the offer", lambda: offer in labels(d, "text"), timeout=20)
        buttons = labels(d, "button")
        # A copy run from its build folder can't update itself: the release is offered for download.
        assert "DOWNLOAD" in buttons and "LATER" in buttons and "UPDATE AND RESTART" not in buttons, buttons
        assert "v1.0.12 to 2.0.0" in labels(d, "text")
        assert host.list_requests() == ["/repos/quodra/quodra/releases?per_page=30"], host.requests
        assert "/quodra/quodra/releases/download/v2.0.0/SHA256SUMS.txt.minisig" in host.requests, host.requests
        # Escape puts the offer off; Shift+Escape is another key and leaves it up.
        press_escape(d, d.window(), "shift+Escape")
        frames_later(d, 5)
        assert "DOWNLOAD" in labels(d, "button"), "Shift+Escape closed the prompt"
        press_escape(d, d.window())
        wait_until("the prompt to close", lambda: "DOWNLOAD" not in labels(d, "button"), timeout=10)
    finally:
        if d:
            d.cleanup()
        host.close()


def test_no_newer_release(program):
    host = ReleaseHost()
    d = None
    try:
        host.publish(["1.0.12", "1.0.3"])
        d = Desktop(program, env=host.env(settings_folder=False))
        check_for_updates(d)
        newest = "Quodra 1.0.12 is the newest version available."
        wait_until("the up-to-date answer", lambda: newest in labels(d, "text"), timeout=20)
        assert "OK" in labels(d, "button") and "CHECK AGAIN" not in labels(d, "button")
        history = d.call("cmdline.state")["result"]["history"]
        assert history.count("Quodra is up to date.") == 1, history
        press_escape(d, d.window())
        wait_until("the window to close", lambda: newest not in labels(d, "text"), timeout=10)
    finally:
        if d:
            d.cleanup()
        host.close()


def test_result_waits_for_the_survey_dialog(program):
    # The Escape that closes the dialog is the dialog's: the result window held back
    # behind it shows once the dialog is gone.
    host = ReleaseHost()
    d = None
    try:
        host.publish(["1.0.12"])
        points = os.path.join(host.root, "points.csv")
        open(points, "w").write("1,10,20,5,A\n")
        open(os.path.join(host.root, "answer"), "w").write(points + "\n")
        d = Desktop(program, env=dict(host.env(settings_folder=False), **answering_file_dialog(host.root)))
        window = d.window()
        wait_until("a drawing", lambda: d.call("drawing.inspect").get("ok"))
        xdotool("windowfocus", "--sync", window)
        xdotool("mousemove", "--window", window, 733, 411)
        typed_line("SURVEYIMPORT")
        settled_element(d, "dialog", "Import Survey Points")
        check_for_updates(d)
        wait_until("the up-to-date answer", lambda: "Quodra is up to date." in d.call("cmdline.state")["result"]["history"],
                   timeout=20)
        frames_later(d, 5)
        newest = "Quodra 1.0.12 is the newest version available."
        assert newest not in labels(d, "text"), "the result showed over the dialog"
        press_escape(d, window)
        wait_until("the dialog closing", lambda: not elements(d, "dialog", "Import Survey Points"))
        wait_until("the up-to-date window", lambda: newest in labels(d, "text"), timeout=10)
    finally:
        if d:
            d.cleanup()
        host.close()


def test_failed_check_and_check_again(program):
    host = ReleaseHost()
    d = None
    try:
        os.makedirs(os.path.join(host.www, "repos", "quodra", "quodra"))
        open(os.path.join(host.www, "repos", "quodra", "quodra", "releases"), "w").write("<html>busy</html>")
        d = Desktop(program, env=host.env(settings_folder=False))
        check_for_updates(d)
        wait_until("the failure", lambda: "Could not check for updates." in labels(d, "text"), timeout=20)
        assert any(t.startswith("unreadable answer from GitHub") for t in labels(d, "text")), labels(d, "text")
        assert d.call("cmdline.state")["result"]["history"].count("Could not check for updates.") == 1
        host.publish(["2.0.0"])
        again = [e for e in d.call("ui.elements", {"role": "button"})["result"] if e["label"] == "CHECK AGAIN"]
        assert again, labels(d, "button")
        x, y, w, h = again[0]["rect"]
        window = d.window()
        xdotool("mousemove", "--window", window, str(int(x + w / 2)), str(int(y + h / 2)))
        frames_later(d)
        xdotool("click", "1")
        wait_until("the offer", lambda: "DOWNLOAD" in labels(d, "button"), timeout=20)
        assert len(host.list_requests()) == 2, host.requests
    finally:
        if d:
            d.cleanup()
        host.close()


def test_automatic_check_once_at_start(program):
    host = ReleaseHost()
    d = None
    try:
        host.publish(["2.0.0"])
        d = Desktop(program, env=host.env())
        d.window()
        wait_until("the offer", lambda: "DOWNLOAD" in labels(d, "button"), timeout=20)
        assert host.list_requests() == ["/repos/quodra/quodra/releases?per_page=30"], host.requests
    finally:
        if d:
            d.cleanup()
        host.close()


if __name__ == "__main__":
    run([test_newer_signed_release_is_offered, test_no_newer_release, test_result_waits_for_the_survey_dialog,
         test_failed_check_and_check_again, test_automatic_check_once_at_start])
