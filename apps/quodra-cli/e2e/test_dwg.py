"""DWG in and out through convert: the sample DWG 2000 file to DXF and back, with the
entities of every layout kept, and the DWG files checked by independent readers."""
import json
import re
import os
import shutil
import subprocess

import cli_harness as h

SAMPLE = "acadsharp/sample_AC1015.dwg"


class Dwg(h.CliTest):
    def counts(self, path):
        out, _ = self.run_ok("info", path)
        return json.loads(out)["counts"]

    def test_sample_dwg_to_dxf_and_back(self):
        first = self.path("first.dxf")
        self.run_ok("convert", self.corpus_file(SAMPLE), first)
        again = self.path("again.dwg")
        _, err = self.run_ok("convert", first, again)
        self.assertRegex(err, r"wrote .*again\.dwg \(\d+ bytes\)")
        with open(again, "rb") as f:
            self.assertEqual(f.read(6), b"AC1015")
        # Independent readers open the written file: GDAL's CAD driver, and ezdxf's DWG
        # add-on, which checks the header, section and class CRCs.
        if shutil.which("ogrinfo"):
            p = subprocess.run(["ogrinfo", "-ro", "-so", again], capture_output=True, timeout=60)
            self.assertEqual(p.returncode, 0, p.stderr)
        p = subprocess.run(["/usr/bin/python3", "-c", "import sys\nfrom ezdxf.addons import dwg\ndwg.readfile(sys.argv[1])", again],
                           capture_output=True, timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr)
        last = self.path("last.dxf")
        self.run_ok("convert", again, last)
        counts = self.counts(first)
        self.assertTrue(counts)
        self.assertEqual(self.counts(last), counts)

    def test_records_left_out_are_told_once_and_listed_whole(self):
        dwg = self.corpus_file("acadsharp/sample_AC1032.dwg")
        _, err = self.run_ok("convert", dwg, self.path("s.dxf"))
        told = [l for l in err.splitlines() if "left out" in l]
        self.assertEqual(len(told), 1, err)
        m = re.match(r"^(.*): (\d+) records? could not be read and are left out \((.*)\)$", told[0])
        self.assertTrue(m, told[0])
        self.assertEqual(m[1], dwg)
        listed = {name: int(n) for name, n in (e.rsplit(": ", 1) for e in m[3].split(", "))}
        skipped = json.loads(self.run_ok("info", dwg)[0])["skipped"]
        self.assertEqual(listed, skipped["sections"])
        self.assertTrue(all(name.startswith("DWG ") for name in listed))
        self.assertEqual(int(m[2]), skipped["count"])
        self.assertEqual(sum(listed.values()), skipped["count"])

    def test_damaged_dwg_is_refused_with_a_message(self):
        with open(self.corpus_file(SAMPLE), "rb") as f:
            data = f.read()
        cut = self.path("cut.dwg")
        with open(cut, "wb") as f:
            f.write(data[: len(data) // 3])
        status, _, err = h.run("convert", cut, self.path("cut.dxf"))
        self.assertEqual(status, 1)
        self.assertIn("DWG", err)
        self.assertFalse(os.path.exists(self.path("cut.dxf")))


if __name__ == "__main__":
    h.main()
