"""sample, info and convert, with the files checked by an independent DXF reader (ezdxf)."""
import json
import os
import subprocess

import ezdxf

import cli_harness as h

FLOORPLAN_COUNTS = {"Arc": 1, "Circle": 1, "Dimension": 1, "Line": 7, "Polyline": 4, "Text": 2}
FLOORPLAN_LAYERS = ["A-WALL", "A-DOOR", "A-GLAZ", "A-ANNO", "A-FURN"]


class Drawings(h.CliTest):
    def floorplan(self, name="fp.dxf"):
        out, err = self.run_ok("sample", "floorplan", name, cwd=self.dir)
        self.assertRegex(err, rf"^wrote {name} \(\d+ bytes\)\n$")
        return self.path(name)

    def test_floorplan_sample_and_info(self):
        fp = self.floorplan()
        doc = ezdxf.readfile(fp)
        self.assertEqual(len(doc.modelspace()), 16)
        self.assertEqual(doc.header["$LUNITS"], 4)
        self.assertEqual(doc.header["$INSUNITS"], 1)
        used = sorted({e.dxf.layer for e in doc.modelspace()})
        self.assertEqual(used, sorted(FLOORPLAN_LAYERS))
        # The dimension under the plan: 30 feet, drawn square to the wall in text that
        # shows on a 360-inch plan.
        (dim,) = doc.modelspace().query("DIMENSION")
        self.assertAlmostEqual(dim.get_measurement(), 360)
        self.assertAlmostEqual(dim.dxf.actual_measurement, 360)
        block = list(dim.get_geometry_block())
        texts = [e for e in block if e.dxftype() == "MTEXT"]
        self.assertEqual([t.plain_text() for t in texts], ["30'-0\""])
        self.assertGreater(texts[0].dxf.char_height, 6)
        for line in (e for e in block if e.dxftype() == "LINE"):
            d = line.dxf.end - line.dxf.start
            self.assertTrue(abs(d.x) < 1e-9 or abs(d.y) < 1e-9, (line.dxf.start, line.dxf.end))
        out, _ = self.run_ok("info", fp)
        info = json.loads(out)
        self.assertEqual(info["counts"], FLOORPLAN_COUNTS)
        # Every space counts: each layout read back holds its paper-space viewport.
        self.assertEqual(sum(info["counts"].values()), 16)
        self.assertGreaterEqual(info["entityCount"], 16)
        self.assertEqual(info["space"], "Model")
        names = [l["name"] for l in info["layers"]]
        self.assertEqual(names[-5:], FLOORPLAN_LAYERS)
        self.assertNotIn("entities", info)
        compact, _ = self.run_ok("info", "--compact", fp)
        self.assertEqual(compact.count("\n"), 1)
        self.assertEqual(json.loads(compact), info)

    def test_a_save_past_the_file_size_limit_fails_and_leaves_no_temporary_file(self):
        import resource

        def small_files():
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

        p = subprocess.run([h.PROGRAM, "sample", "floorplan", "fp.dxf"], cwd=self.dir, capture_output=True,
                           preexec_fn=small_files, timeout=110)
        err = p.stderr.decode("utf-8", "replace")
        self.assertGreater(p.returncode, 0, err)  # a failed save, not a program killed by the limit
        self.assertIn("File too large", err)
        self.assertEqual(os.listdir(self.dir), [])

    def test_sample_names_kinds_and_failures(self):
        a = self.floorplan("a.dxf")
        self.run_ok("sample", "floor", self.path("b.dxf"))
        with open(a, "rb") as fa, open(self.path("b.dxf"), "rb") as fb:
            self.assertEqual(fa.read(), fb.read())
        self.run_ok("sample", "floorplan", self.path("plain"))
        self.assertEqual(len(ezdxf.readfile(self.path("plain")).modelspace()), 16)
        self.run_ok("sample", "bracket", self.path("br.dxf"))
        bracket = ezdxf.readfile(self.path("br.dxf"))
        self.assertEqual(len(bracket.modelspace()), 46)
        self.assertEqual(bracket.header["$CLAYER"], "Outline")
        self.assertIn("CENTER", bracket.linetypes)
        self.run_ok("sample", "floorplan", self.path("fp.png"))
        self.assertEqual(h.png_size(self.path("fp.png")), (2400, 1600))
        status, out, err = h.run("sample", "floorplan", self.path("fp.svgz"))
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, "error: unsupported file type `svgz`\n")
        self.assertFalse(os.path.exists(self.path("fp.svgz")))

    def test_info_of_a_missing_file(self):
        status, out, err = h.run("info", self.path("missing.dxf"))
        self.assertEqual((status, out), (1, ""))
        self.assertTrue(err.startswith("error: ") and err.count("\n") == 1, err)

    def test_open_failures_name_the_file_and_what_is_wrong(self):
        for name, data in [("junk.dwg", b"hello, not a drawing"), ("junk.png", b"\x89PNG\r\n\x1a\n....")]:
            with open(self.path(name), "wb") as f:
                f.write(data)
        cases = [
            ("missing.dxf", "No such file or directory"),
            ("junk.dwg", "unsupported file type `dwg`"),
            ("junk.png", "unsupported file type `png`"),
        ]
        for name, reason in cases:
            with self.subTest(name=name):
                for args in (["info", self.path(name)], ["run", self.path(name)]):
                    status, out, err = h.run(*args)
                    self.assertEqual((status, out, err), (1, "", f"error: {self.path(name)}: {reason}\n"))

    def test_info_counts_what_the_user_drew(self):
        # A saved new drawing gives back its layouts empty: only what was drawn counts.
        self.run_ok("run", "--save", self.path("empty.dxf"))
        self.run_ok("run", "--cmd", 'line {"points":[[0,0],[1,1]]}', "--save", self.path("one.dxf"))
        for name, count in [("empty.dxf", 0), ("one.dxf", 1)]:
            with self.subTest(name=name):
                info = json.loads(self.run_ok("info", self.path(name))[0])
                self.assertEqual(info["layouts"], ["Layout1", "Layout2"])
                self.assertEqual((info["entityCount"], sum(info["counts"].values())), (count, count))

    def test_convert_refuses_its_input_unless_in_place(self):
        fp = self.floorplan()
        status, out, err = h.run("convert", fp, fp)
        self.assertEqual(status, 2)
        self.assertIn("is an input file, so the result would replace the original", err)
        os.link(fp, self.path("same.dxf"))
        self.assertEqual(h.run("convert", fp, self.path("same.dxf"))[0], 2)
        self.run_ok("convert", "--in-place", fp, fp)
        self.assertEqual(len(ezdxf.readfile(fp).modelspace()), 16)

    def test_convert_keeps_every_version_and_reads_binary(self):
        fp = self.floorplan()
        for version in ["R2000", "R2004", "R2007", "R2010", "R2013", "R2018"]:
            with self.subTest(version=version):
                new = ezdxf.new(version)
                new.header["$INSUNITS"] = 1
                new.modelspace().add_line((0, 0), (10, 5), dxfattribs={"layer": "L1"})
                new.modelspace().add_circle((3, 3), 2)
                new.saveas(self.path(f"in_{version}.dxf"))
                out = self.path(f"out_{version}.dxf")
                self.run_ok("convert", self.path(f"in_{version}.dxf"), out)
                back = ezdxf.readfile(out)
                self.assertEqual(back.dxfversion, new.dxfversion)
                self.assertEqual(sorted(e.dxftype() for e in back.modelspace()), ["CIRCLE", "LINE"])
                auditor = back.audit()
                self.assertFalse(auditor.has_errors, [str(e) for e in auditor.errors])
        binary = ezdxf.readfile(fp)
        binary.saveas(self.path("bin.dxf"), fmt="bin")
        self.run_ok("convert", self.path("bin.dxf"), self.path("from_bin.dxf"))
        self.assertEqual(len(ezdxf.readfile(self.path("from_bin.dxf")).modelspace()), 16)

    def test_convert_notes_entities_that_are_not_drawn(self):
        fp = self.floorplan()
        with open(fp) as f:
            text = f.read()
        start = text.index("ENTITIES")
        cut = text.index("\n  0\n", start)
        unknown = "\n  0\nFOOBAR\n  5\nFFF0\n  8\n0\n 10\n1.0\n 20\n2.0"
        with open(self.path("unk.dxf"), "w") as f:
            f.write(text[:cut] + unknown + text[cut:])
        _, err = self.run_ok("convert", self.path("unk.dxf"), self.path("unk.png"))
        self.assertTrue(err.startswith(f"{self.path('unk.dxf')}: 1 entity not drawn (FOOBAR: 1)\n"), err)
        _, err = self.run_ok("convert", self.path("unk.dxf"), self.path("unk2.dxf"))
        self.assertNotIn("not drawn", err)

    def test_convert_to_png_and_unsupported_kinds(self):
        fp = self.floorplan()
        _, err = self.run_ok("convert", fp, self.path("fp.png"))
        self.assertRegex(err, r"wrote .*fp\.png \(\d+ bytes\)")
        self.assertEqual(h.png_size(self.path("fp.png")), (2400, 1600))
        self.run_ok("convert", "--window=-10,-10,100,50", fp, self.path("w.png"))
        self.run_ok("convert", "--view", "CURRENT", fp, self.path("c.png"))
        status, _, err = h.run("convert", fp, self.path("fp.svgz"))
        self.assertEqual(status, 1)
        self.assertEqual(err, "error: unsupported file type `svgz`\n")
        # SVG and PDF are checked by their own independent readers.
        self.run_ok("convert", fp, self.path("fp.svg"))
        subprocess.run(["rsvg-convert", self.path("fp.svg"), "-o", self.path("svg.png")], check=True, timeout=60)
        self.run_ok("convert", "--window", "0,0,100,100", fp, self.path("fp.pdf"))
        subprocess.run(["qpdf", "--check", self.path("fp.pdf")], check=True, capture_output=True, timeout=60)
        # DWG at the drawing's own version.
        self.run_ok("convert", fp, self.path("fp.dwg"))
        with open(self.path("fp.dwg"), "rb") as f:
            self.assertEqual(f.read(4), b"AC10")

    def test_svg_files_open_with_a_note_of_what_is_left_out(self):
        with open(self.path("plan.svg"), "w") as f:
            f.write('<svg viewBox="0 0 100 50" width="100mm"><g inkscape:groupmode="layer" inkscape:label="Walls">'
                    '<rect width="40" height="20"/><circle cx="70" cy="25" r="10"/></g><text>North</text></svg>')
        subprocess.run(["gzip", "-k", "-S", "z", self.path("plan.svg")], check=True, timeout=60)
        for name in ("plan.svg", "plan.svgz"):
            _, err = self.run_ok("convert", self.path(name), self.path("plan.dxf"))
            self.assertIn(f"{name}: SVG: Quodra doesn't read these yet, so they were left out: 1 text\n", err)
            doc = ezdxf.readfile(self.path("plan.dxf"))
            self.assertEqual(sorted((e.dxftype(), e.dxf.layer) for e in doc.modelspace()),
                             [("CIRCLE", "Walls"), ("LWPOLYLINE", "Walls")])
            (circle,) = doc.modelspace().query("CIRCLE")
            self.assertAlmostEqual(circle.dxf.center.x, 70)
            self.assertAlmostEqual(circle.dxf.center.y, 25)
        # Our own SVG output reads back.
        fp = self.floorplan()
        self.run_ok("convert", fp, self.path("fp.svg"))
        self.run_ok("convert", self.path("fp.svg"), self.path("fp_back.dxf"))
        self.assertGreater(len(ezdxf.readfile(self.path("fp_back.dxf")).modelspace()), 16)
        with open(self.path("bad.svg"), "w") as f:
            f.write('<svg><path d="M0,0 L1"/></svg>')
        status, _, err = h.run("convert", self.path("bad.svg"), self.path("bad.dxf"))
        self.assertEqual(status, 1)
        self.assertEqual(err, f"error: {self.path('bad.svg')}: SVG: path command is missing coordinates\n")
        self.assertFalse(os.path.exists(self.path("bad.dxf")))

    def test_the_fallback_fonts_are_built_into_the_program(self):
        # Each file of the fallback table is in the program itself, so a copy on another
        # machine draws with the same faces: the distribution's, and the one kept in the tree.
        with open(h.PROGRAM, "rb") as f:
            program = f.read()
        kept = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "src", "text", "fonts")
        for name in (os.path.join(kept, "ShipporiMincho-Regular.ttf"),
                     "bizud-gothic/BIZUDPGothic-Regular.ttf", "bizud-gothic/BIZUDPGothic-Bold.ttf",
                     "bizud-mincho/BIZUDMincho-Regular.ttf", "noto/NotoSansArabic-Regular.ttf",
                     "noto/NotoSansThai-Regular.ttf", "noto/NotoSansGeorgian-Regular.ttf", "nanum/NanumGothic.ttf",
                     "noto/NotoSansSymbols-Regular.ttf", "noto/NotoSansSymbols2-Regular.ttf",
                     "noto/NotoSansHebrew-Regular.ttf", "noto/NotoSansDevanagari-Regular.ttf"):
            with self.subTest(name=name):
                with open(os.path.join("/usr/share/fonts/truetype", name), "rb") as f:
                    font = f.read()
                at = program.find(font[:4096])
                self.assertGreaterEqual(at, 0)
                self.assertEqual(program[at:at + len(font)], font)


if __name__ == "__main__":
    h.main()
