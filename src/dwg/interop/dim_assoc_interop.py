# Associative dimensions saved as DWG of every version written, checked by independent
# programs: the DWG reader (LibreDWG built for WebAssembly, under Node) opens each file
# without a critical error and finds both dimensions, and the DWG converted back to DXF
# holds both DIMASSOC objects for ezdxf, each naming its dimension and the wall line its
# points snap to. A dimension measured from the crossing of two lines keeps the second
# line in the DWG reader and in ezdxf, and a table style with its title and header
# suppressed keeps them. The saves say nothing was left out.
import json
import os
import subprocess
import sys
import tempfile
import unittest

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tests", "support"))
import cli_run  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
READERS = os.path.join(HERE, "..", "..", "..", "tests", "dwg-reader")
READER = os.path.join(READERS, "read_dwg.mjs")
ASSOC_READER = os.path.join(READERS, "read_dim_assoc.mjs")
YEARS = [2000, 2004, 2007, 2010, 2013, 2018]
# A wall line, dimensioned twice with the endpoint snap on: an aligned dimension along
# it and a linear one across its width.
SCRIPT = ("OSMODE\n1\nDIMALIGNED\n1900,200\n1000,1100\n2050,1250\n"
          "DIMLINEAR\n1900,200\n1000,1100\n1450,1500\n")
# Two crossing lines (A0, A1) and a linear dimension from their crossing to the end of
# A0, its association given as DXF gives it (no command ties a point to an
# intersection).
CROSSING = [(0, "SECTION"), (2, "ENTITIES"),
            (0, "LINE"), (5, "A0"), (8, "0"), (10, 0), (20, 0), (30, 0), (11, 90), (21, 90), (31, 0),
            (0, "LINE"), (5, "A1"), (8, "0"), (10, 0), (20, 60), (30, 0), (11, 120), (21, 0), (31, 0),
            (0, "DIMENSION"), (5, "A2"), (8, "0"), (100, "AcDbDimension"), (10, 90), (20, 120), (30, 0),
            (11, 65), (21, 120), (31, 0), (70, 32), (100, "AcDbAlignedDimension"),
            (13, 40), (23, 40), (33, 0), (14, 90), (24, 90), (34, 0), (100, "AcDbRotatedDimension"),
            (0, "ENDSEC"), (0, "SECTION"), (2, "OBJECTS"),
            (0, "DIMASSOC"), (5, "A3"), (100, "AcDbDimAssoc"), (330, "A2"), (90, 3), (70, 0), (71, 0),
            (1, "AcDbOsnapPointRef"), (72, 6), (331, "A0"), (73, 0), (91, 0), (40, 0), (10, 40), (20, 40), (30, 0),
            (332, "A1"), (74, 0), (92, 0), (75, 0),
            (1, "AcDbOsnapPointRef"), (72, 1), (331, "A0"), (73, 0), (91, 0), (40, 1), (10, 90), (20, 90), (30, 0),
            (75, 0),
            (0, "ENDSEC"), (0, "EOF")]


class DimensionAssociativityInDwg(unittest.TestCase):
    def save_at_every_version(self, tmp, stem, *args):
        """Runs the program with the arguments and a save as each DWG version; the run's
        results and the files by year, each save having left nothing out."""
        cmds = list(args)
        dwgs = {year: os.path.join(tmp, f"{stem}_{year}.dwg") for year in YEARS}
        for year, path in dwgs.items():
            cmds += ["--cmd", "saveas " + json.dumps({"path": path, "version": year})]
        saved = cli_run.json_lines(cli_run.run(CLI, "run", *cmds, cwd=tmp))
        for path in dwgs.values():
            [result] = [r for r in saved if r.get("path") == path]
            self.assertNotIn("notSaved", result)
        return saved, dwgs

    def read(self, reader, path):
        """What the DWG reader found in the file, which it opened without a critical error."""
        read = subprocess.run(["node", reader, path], capture_output=True, text=True, timeout=120)
        self.assertEqual(read.returncode, 0, read.stderr)
        report = json.loads(read.stdout.strip().splitlines()[-1])
        self.assertLess(report["error"], 128, report)
        return report

    def test_every_version_keeps_both_dimassoc_objects(self):
        with tempfile.TemporaryDirectory() as tmp:
            saved, dwgs = self.save_at_every_version(
                tmp, "plan", "--cmd", 'line {"points": [[1900, 200], [1000, 1100]]}', "--script", SCRIPT)
            line = saved[0]["handles"][0]
            for year, path in dwgs.items():
                with self.subTest(year=year):
                    report = self.read(READER, path)
                    self.assertEqual(report["kinds"].get("DIMENSION"), 2, report)

                    back = os.path.join(tmp, f"back_{year}.dxf")
                    cli_run.run(CLI, "convert", path, back, cwd=tmp)
                    doc = ezdxf.readfile(back)
                    dims = {e.dxf.handle for e in doc.modelspace().query("DIMENSION")}
                    assocs = doc.objects.query("DIMASSOC")
                    self.assertEqual(len(assocs), 2)
                    for a in assocs:
                        tags = a.xtags.get_subclass("AcDbDimAssoc")
                        self.assertIn(tags.get_first_value(330), dims)
                        self.assertEqual(tags.get_first_value(90), 3)  # both measured points
                        self.assertEqual({t.value for t in tags if t.code == 331}, {line})

    def test_an_intersection_and_a_suppressed_title_and_header_reach_every_version(self):
        with tempfile.TemporaryDirectory() as tmp:
            source = os.path.join(tmp, "crossing.dxf")
            with open(source, "w") as f:
                f.write("".join(f"{code}\n{value}\n" for code, value in CROSSING))
            _, dwgs = self.save_at_every_version(
                tmp, "crossing", source, "--cmd", 'tablestyle {"name": "Bare", "title": false, "header": false}')
            for year, path in dwgs.items():
                with self.subTest(year=year):
                    [assoc] = self.read(ASSOC_READER, path)["assocs"]
                    self.assertEqual(assoc["flags"], 3)
                    self.assertEqual(assoc["refs"]["0"], {"snap": 6, "objects": [0xA0], "second": [0xA1], "lastPoint": 0})
                    self.assertEqual(assoc["refs"]["1"], {"snap": 1, "objects": [0xA0], "second": [], "lastPoint": 0})

                    back = os.path.join(tmp, f"back_{year}.dxf")
                    cli_run.run(CLI, "convert", path, back, cwd=tmp)
                    doc = ezdxf.readfile(back)
                    [a] = doc.objects.query("DIMASSOC")
                    tags = a.xtags.get_subclass("AcDbDimAssoc")
                    self.assertEqual([t.value for t in tags if t.code == 332], ["A1"])
                    head = doc.rootdict["ACAD_TABLESTYLE"]["Bare"].xtags.get_subclass("AcDbTableStyle")
                    self.assertEqual([(t.code, t.value) for t in head if t.code in (280, 281)], [(280, 1), (281, 1)])


if __name__ == "__main__":
    unittest.main()
