# Associative dimensions saved as DWG of every version written, checked by independent
# programs: the DWG reader (LibreDWG built for WebAssembly, under Node) opens each file
# without a critical error and finds both dimensions, and the DWG converted back to DXF
# holds both DIMASSOC objects for ezdxf, each naming its dimension and the wall line its
# points snap to. The save says nothing was left out.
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
READER = os.path.join(HERE, "..", "..", "..", "tests", "dwg-reader", "read_dwg.mjs")
YEARS = [2000, 2004, 2007, 2010, 2013, 2018]
# A wall line, dimensioned twice with the endpoint snap on: an aligned dimension along
# it and a linear one across its width.
SCRIPT = ("OSMODE\n1\nDIMALIGNED\n1900,200\n1000,1100\n2050,1250\n"
          "DIMLINEAR\n1900,200\n1000,1100\n1450,1500\n")


class DimensionAssociativityInDwg(unittest.TestCase):
    def test_every_version_keeps_both_dimassoc_objects(self):
        with tempfile.TemporaryDirectory() as tmp:
            cmds = ["--cmd", 'line {"points": [[1900, 200], [1000, 1100]]}', "--script", SCRIPT]
            dwgs = {year: os.path.join(tmp, f"plan_{year}.dwg") for year in YEARS}
            for year, path in dwgs.items():
                cmds += ["--cmd", "saveas " + json.dumps({"path": path, "version": year})]
            saved = cli_run.json_lines(cli_run.run(CLI, "run", *cmds, cwd=tmp))
            line = saved[0]["handles"][0]
            for year, path in dwgs.items():
                with self.subTest(year=year):
                    [result] = [r for r in saved if r.get("path") == path]
                    self.assertNotIn("notSaved", result)
                    read = subprocess.run(["node", READER, path], capture_output=True, text=True, timeout=120)
                    self.assertEqual(read.returncode, 0, read.stderr)
                    report = json.loads(read.stdout.strip().splitlines()[-1])
                    self.assertLess(report["error"], 128, report)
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


if __name__ == "__main__":
    unittest.main()
