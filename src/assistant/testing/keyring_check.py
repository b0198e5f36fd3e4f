#!/usr/bin/python3
"""The kept sign-in in a real secret service: a private session bus and gnome-keyring
under a temporary home; the test binary saves a record, secret-tool finds it, and no
file under the home holds the token. Without a session bus every operation fails."""
import os
import shutil
import subprocess
import sys
import tempfile
import uuid

tests = sys.argv[1]
for tool in ("dbus-run-session", "gnome-keyring-daemon", "secret-tool"):
    if not shutil.which(tool):
        print(f"SKIP: {tool} is not installed")
        sys.exit(0)

home = tempfile.mkdtemp(prefix="quodra-keyring-")
try:
    token = "tok-" + uuid.uuid4().hex
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
           "XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CONFIG_HOME": os.path.join(home, "config"),
           "XDG_CACHE_HOME": os.path.join(home, "cache"), "XDG_RUNTIME_DIR": os.path.join(home, "run"),
           "QUODRA_KEYRING_TOKEN": token}
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    script = (
        'echo -n test-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null && '
        f'"{tests}" --gtest_filter=KeptSignInKeyring.SavesLoadsAndForgets && '
        'secret-tool lookup service Quodra user device')
    r = subprocess.run(["dbus-run-session", "--", "sh", "-c", script], env=env, capture_output=True, text=True,
                       timeout=60)
    if r.returncode != 0 or "[  PASSED  ] 1 test" not in r.stdout:
        sys.exit(f"keyring run failed:\n{r.stdout}\n{r.stderr}")
    if token not in r.stdout.splitlines()[-1]:
        sys.exit(f"secret-tool did not find the credential:\n{r.stdout}")
    for root, _, files in os.walk(home):
        for name in files:
            path = os.path.join(root, name)
            try:
                with open(path, "rb") as f:
                    if token.encode() in f.read():
                        sys.exit(f"{path} holds the token in the clear")
            except OSError:
                pass

    absent = dict(env, DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(home, "no-bus"),
                  QUODRA_KEYRING_ABSENT="1")
    absent.pop("QUODRA_KEYRING_TOKEN")
    r = subprocess.run([tests, "--gtest_filter=KeptSignInKeyring.NoSecretServiceIsAnErrorNeverAFile"], env=absent,
                       capture_output=True, text=True, timeout=60)
    if r.returncode != 0 or "[  PASSED  ] 1 test" not in r.stdout:
        sys.exit(f"run without a secret service failed:\n{r.stdout}\n{r.stderr}")
    print("1 passed, 0 failed")
finally:
    shutil.rmtree(home, ignore_errors=True)
