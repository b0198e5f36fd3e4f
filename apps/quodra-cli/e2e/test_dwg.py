"""DWG in and out through convert: the sample DWG 2000 file to DXF and back, with the
entities of every layout kept, and the DWG files checked by independent readers; header
values, paper limits among them, the same in every DXF and DWG saved."""
import json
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
        # Written as the desktop program saves it: a DWG no older than 2004.
        with open(again, "rb") as f:
            self.assertEqual(f.read(6), b"AC1018")
        # Independent readers, which know only DWG 2000, open the file saved at that
        # version: GDAL's CAD driver, and ezdxf's DWG add-on, which checks the header,
        # section and class CRCs.
        r2000 = self.path("r2000.dwg")
        self.run_ok("run", first, "--cmd", "saveas " + json.dumps({"path": r2000, "version": 2000}))
        with open(r2000, "rb") as f:
            self.assertEqual(f.read(6), b"AC1015")
        if shutil.which("ogrinfo"):
            p = subprocess.run(["ogrinfo", "-ro", "-so", r2000], capture_output=True, timeout=60)
            self.assertEqual(p.returncode, 0, p.stderr)
        p = subprocess.run(["/usr/bin/python3", "-c", "import sys\nfrom ezdxf.addons import dwg\ndwg.readfile(sys.argv[1])", r2000],
                           capture_output=True, timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr)
        last = self.path("last.dxf")
        self.run_ok("convert", again, last)
        counts = self.counts(first)
        self.assertTrue(counts)
        self.assertEqual(self.counts(last), counts)

    def test_records_left_out_are_told_and_counted_under_one_name(self):
        # Every record of the corpus files is read: a copy of the 2000 sample with a byte
        # of its object data turned over (so that one record's check fails) loses one.
        with open(self.corpus_file(SAMPLE), "rb") as f:
            damaged = bytearray(f.read())
        damaged[600000] ^= 0xFF
        dwg = self.path("damaged.dwg")
        with open(dwg, "wb") as f:
            f.write(damaged)
        _, err = self.run_ok("convert", dwg, self.path("s.dxf"))
        warned = [l for l in err.splitlines() if "couldn't be read" in l]
        self.assertEqual(len(warned), 1, err)
        self.assertRegex(warned[0], r"^.*: DWG: (\d+) of \d+ object records couldn't be read and (were|was) left out "
                                    r"\(.+\); saving over the original file would lose (them|it)$")
        n = int(warned[0].split("DWG: ")[1].split(" ")[0])
        records = "record" if n == 1 else "records"
        self.assertIn(f": {n} {records} could not be read and are left out (DWG object records: {n})\n", err)
        skipped = json.loads(self.run_ok("info", dwg)[0])["skipped"]
        self.assertEqual(skipped, {"count": n, "sections": {"DWG object records": n}})

    def test_a_dynamic_block_reads_from_dwg_as_from_its_dxf_and_after_a_dwg_save(self):
        # The block's parameters, actions and grips come from the objects of its
        # evaluation graph, the same whether the drawing was saved as DWG or DXF, and
        # they are still there when the DWG is saved again (the save numbers handles anew).
        query = "blocks.dynamic " + json.dumps({"name": "block_visibility_parameter"})

        def without_handles(value):
            if isinstance(value, dict):
                return {k: without_handles(v) for k, v in value.items() if k != "handle"}
            if isinstance(value, list):
                return [without_handles(v) for v in value]
            return value

        def model(path):
            out, _ = self.run_ok("run", path, "--cmd", query)
            return without_handles(json.loads(out))

        dwg = self.corpus_file("acadsharp/dynamic-blocks/BLOCKVISIBILITYPARAMETER.dwg")
        from_dxf = model(self.corpus_file("acadsharp/dynamic-blocks/BLOCKVISIBILITYPARAMETER.dxf"))
        self.assertTrue(from_dxf["parameters"])
        self.assertEqual(model(dwg), from_dxf)
        for version in (2018, 2004):
            saved = self.path(f"saved{version}.dwg")
            self.run_ok("run", dwg, "--cmd", "saveas " + json.dumps({"path": saved, "version": version}))
            self.assertEqual(model(saved), from_dxf, version)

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

    def test_header_values_survive_every_format(self):
        # A metric drawing on an A3 layout, saved as DXF 2013 and 2000 and as DWG 2018
        # and 2010, the DWGs converted back to DXF; and a file holding limits and a clip
        # frame setting of its own, through DWG.
        base = self.path("a3.dxf")
        self.run_ok("run", "--metric", "--script", "LINE 0,0 400,250\n\n",
                    "--cmd", 'pagesetup {"layout": "Layout1", "paper": "A3", "landscape": true}', "--save", base)
        made = []
        for version in (2013, 2000):
            made.append(self.path(f"a3_{version}.dxf"))
            self.run_ok("run", base, "--cmd", "saveas " + json.dumps({"path": made[-1], "version": version}))
        for version in (2018, 2010):
            dwg = self.path(f"a3_{version}.dwg")
            self.run_ok("run", base, "--cmd", "saveas " + json.dumps({"path": dwg, "version": version}))
            made.append(self.path(f"a3_{version}_back.dxf"))
            self.run_ok("convert", dwg, made[-1])
        own = self.path("own.dxf")
        with open(base, encoding="utf-8") as f:
            text = f.read()
        text = text.replace("  9\n$PLIMMIN\n 10\n0.0\n", "  9\n$PLIMMIN\n 10\n-7.5\n", 1)
        text = text.replace("  9\n$PSTYLEMODE\n", "  9\n$XCLIPFRAME\n280\n2\n  9\n$PSTYLEMODE\n", 1)
        with open(own, "w", encoding="utf-8") as f:
            f.write(text)
        self.run_ok("convert", own, self.path("own.dwg"))
        self.run_ok("convert", self.path("own.dwg"), self.path("own_back.dxf"))

        check = ("import sys, ezdxf\n"
                 "for f in sys.argv[1:]:\n"
                 "    h = ezdxf.readfile(f).header\n"
                 "    print(f, [round(v, 6) for v in (*h['$PLIMMIN'][:2], *h['$PLIMMAX'][:2])], h.get('$XCLIPFRAME'))\n")
        p = subprocess.run(["/usr/bin/python3", "-c", check, *made, self.path("own_back.dxf")], capture_output=True,
                           text=True, timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr)
        lines = p.stdout.splitlines()
        for f, line in zip(made, lines):
            self.assertIn("[0.0, 0.0, 420.0, 297.0]", line, f)
        self.assertIn("[-7.5, 0.0, 420.0, 297.0] 2", lines[-1])

        # Another program prints each DXF on an A3 page (1191 × 842 points).
        if shutil.which("librecad") and shutil.which("pdfinfo"):
            runtime = self.path("runtime")
            os.mkdir(runtime, 0o700)
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime)
            subprocess.run(["librecad", "dxf2pdf", "-a", *made], cwd=self.dir, env=env, capture_output=True,
                           timeout=110)
            for f in made:
                pdf = os.path.splitext(f)[0] + ".pdf"
                info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, timeout=30)
                self.assertRegex(info.stdout, r"Page size:\s+1191(\.\d+)? x 842(\.\d+)? pts", f)


if __name__ == "__main__":
    h.main()
