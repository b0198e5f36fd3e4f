# Whether another DXF program can print the files a script test saved: LibreCAD's
# dxf2pdf, run once over all of them, writes a PDF beside each file it opens.
import glob
import os
import subprocess
import tempfile
import unittest


def unprinted(folder, pattern):
    """The names of the files in `folder` matching `pattern` that got no PDF (those
    from the one it hangs on when the program hangs)."""
    paths = sorted(glob.glob(os.path.join(folder, pattern)))
    if not paths:
        return []
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=folder)

    def left():
        return [p for p in paths if not os.path.exists(os.path.splitext(p)[0] + ".pdf")]

    # It hangs on a file it cannot read, so a run that times out goes on with the files
    # still without a PDF, for as long as each run prints at least one more: on a busy
    # machine the whole list can outlast one run's time, while a hang prints nothing.
    waiting = left()
    while waiting:
        try:
            subprocess.run(["librecad", "dxf2pdf", "-a", *waiting], cwd=folder, env=env, capture_output=True,
                           timeout=120)
        except subprocess.TimeoutExpired:
            pass
        now = left()
        if len(now) == len(waiting):
            break
        waiting = now
    return [os.path.basename(p) for p in waiting]


class PrintedFilesTestCase(unittest.TestCase):
    """A test with a folder of its own; after it, every file there matching `printed`
    must have been printed."""

    printed = "*out*.dxf"

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        try:
            self.assertEqual(unprinted(self.dir, self.printed), [])
        finally:
            self.tmp.cleanup()
