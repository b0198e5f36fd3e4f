# Running quodra-cli from a script test: a failed run fails the test with what it printed.
import json
import subprocess


def run(cli, *args, cwd):
    r = subprocess.run([cli, *args], cwd=cwd, capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        raise AssertionError(f"quodra-cli {' '.join(args)} failed:\n{r.stdout}{r.stderr}")
    return r


def json_lines(r):
    """The JSON results a run printed, one per line."""
    return [json.loads(line) for line in r.stdout.splitlines() if line.startswith("{")]
