"""The perf subcommand's table for a synthetic drawing and its zoom lines for a file."""
import re

import cli_harness as h

ROWS = ["build synthetic drawing", "display list build", "first pick (incl. index build)", "pick x1000",
        "pick after one edit (incremental re-index)", "window/crossing select x20 (10% side)", "fence select (3 legs)",
        "osnap x1000", "DXF write", "DXF read"]


class Perf(h.CliTest):
    def test_count_mode_table(self):
        out, _ = self.run_ok("perf", "3000")
        lines = out.splitlines()
        self.assertEqual(lines[0], f"{'operation':<40} {'ms':>12}  notes")
        self.assertEqual(lines[1], "-" * 80)
        self.assertEqual([l[:len(r)] for l, r in zip(lines[2:], ROWS)], ROWS)
        self.assertEqual(len(lines), 12)
        self.assertRegex(lines[2], r"^build synthetic drawing {17} +\d+\.\d\d  3000 entities$")
        self.assertTrue(lines[10].endswith(" MB"))
        self.assertTrue(lines[11].endswith(" entities"))
        # The 42-character operation shifts its line rather than being cut.
        self.assertRegex(lines[6], r"^pick after one edit \(incremental re-index\) +\d+\.\d\d  $")

    def test_file_mode_and_empty_drawing(self):
        self.run_ok("sample", "floorplan", self.path("fp.dxf"))
        out, _ = self.run_ok("perf", self.path("fp.dxf"))
        lines = out.splitlines()
        self.assertRegex(lines[0], r"^open \d+ ms, \d+ entities, extents \d+\.\d x \d+\.\d$")
        self.assertEqual(lines[1], f"{'zoom':>8} {'build ms':>10} {'prims':>10}")
        self.assertEqual([l[:8] for l in lines[2:]], ["      1x", "      4x", "     16x", "     64x", "    256x", "    full"])
        self.run_ok("run", "--imperial", "--save", self.path("empty.dxf"))
        status, out, err = h.run("perf", self.path("empty.dxf"))
        self.assertEqual((status, out, err), (1, "", "error: perf: the drawing is empty\n"))
        status, _, err = h.run("perf", "-5", cwd=self.dir)
        self.assertEqual(status, 1)
        self.assertIn("-5: No such file or directory", err)

    def test_open_loads_no_network_keyring_or_shaping_library(self):
        # Those libraries and the dozens they bring are opened when first needed (the
        # network and keyring ones by the assistant, the shaping and subsetting ones by
        # text in an outline face): an open does not carry their memory.
        with open(self.path("notes.dxf"), "w") as f:
            f.write(OUTLINE_TEXT_DXF)
        status, out, err = h.run("info", self.path("notes.dxf"), env={"LD_DEBUG": "files"})
        self.assertEqual(status, 0, err[-2000:])
        self.assertIn('"entityCount":1', out.replace(" ", ""))
        self.assertIn("file=libtbb", err)  # the loader's record is there
        loaded = [name for name in ("libcurl", "libsecret", "libgnutls", "libssl", "libharfbuzz", "libglib")
                  if f"file={name}" in err]
        self.assertEqual(loaded, [])
        # A PDF that embeds the face loads them then, and embeds it.
        status, out, err = h.run("convert", self.path("notes.dxf"), self.path("notes.pdf"), env={"LD_DEBUG": "files"})
        self.assertEqual(status, 0, err[-2000:])
        self.assertIn("file=libharfbuzz-subset.so.0", err)
        with open(self.path("notes.pdf"), "rb") as f:
            pdf = f.read()
        self.assertIn(b"/FontFile2", pdf)


# One TEXT in a style whose face is a TrueType font (its installed twin when absent).
OUTLINE_TEXT_DXF = "\n".join([
    "0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1032", "0", "ENDSEC",
    "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "STYLE", "70", "1",
    "0", "STYLE", "2", "Notes", "70", "0", "40", "0.0", "41", "1.0", "3", "arial.ttf", "0", "ENDTAB", "0", "ENDSEC",
    "0", "SECTION", "2", "ENTITIES",
    "0", "TEXT", "8", "0", "10", "0", "20", "0", "30", "0", "40", "2.5", "1", "Hello O", "7", "Notes",
    "0", "ENDSEC", "0", "EOF", ""])


if __name__ == "__main__":
    h.main()
