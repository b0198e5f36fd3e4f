"""Runs the built quodra-cli as a user would, for the e2e tests (argv[1] is the program)."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "support"))
import corpus_dir  # noqa: E402

PROGRAM = None


def run(*args, env=None, cwd=None, stdin=None):
    """The program's (status, stdout, stderr) as text."""
    full_env = dict(os.environ)
    for name in ("VANTEL_CONFIG_DIR", "VANTEL_FONTALT", "VANTEL_FONTFALLBACK"):
        full_env.pop(name, None)
    if env:
        full_env.update(env)
    p = subprocess.run([PROGRAM, *args], capture_output=True, env=full_env, cwd=cwd, stdin=stdin, timeout=110)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def png_size(path):
    """(width, height) from a PNG's IHDR, after checking its signature and chunk CRC."""
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG signature"
    length, kind = struct.unpack(">I4s", data[8:16])
    assert kind == b"IHDR" and length == 13
    body = data[12:29]
    (crc,) = struct.unpack(">I", data[29:33])
    assert zlib.crc32(body) & 0xFFFFFFFF == crc, "IHDR CRC mismatch"
    return struct.unpack(">II", data[16:24])


class CliTest(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.dir = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def corpus_file(self, relative):
        """A file of the public corpus; without a corpus the test is skipped, or fails
        under QUODRA_REQUIRE_CORPUS=1."""
        corpus = corpus_dir.corpus_dir()
        if not corpus:
            if corpus_dir.required():
                self.fail(corpus_dir.missing_message())
            self.skipTest(corpus_dir.missing_message())
        return os.path.normpath(os.path.join(corpus, relative))

    def run_ok(self, *args, **kw):
        status, out, err = run(*args, **kw)
        self.assertEqual(status, 0, f"{args}: {err}")
        return out, err


def main():
    global PROGRAM
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
