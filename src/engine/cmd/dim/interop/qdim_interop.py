#!/usr/bin/python3
"""Quick dimensions made with quodra-cli (argv[1]) over the lines and circles of a
drawing, by call in every mode and typed, saved to DXF and read back by an independent
library: each dimension measures what the run should, the saved files pass ezdxf's
audit and are printed by LibreCAD."""
import json
import os
import sys
import unittest

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
from dxf_audit import read_clean  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
TOL = 1e-6


def cmd(name, args):
    return ["--cmd", name + " " + json.dumps(args)]


def measured(dim):
    m = dim.get_measurement()
    if not isinstance(m, float):  # an ordinate: the coordinate it states
        m = m.x if dim.dxf.dimtype & 64 else m.y
    return m


class ReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def setUp(self):
        super().setUp()
        doc = ezdxf.new("R2018")
        msp = doc.modelspace()
        # End points at x = 0, 10, 25, 40; circles of radius 2 and 3.
        self.lines = [msp.add_line((0, 0), (10, 0)).dxf.handle, msp.add_line((10, 0), (25, 4)).dxf.handle,
                      msp.add_line((25, 4), (40, 0)).dxf.handle]
        self.circles = [msp.add_circle((50, 0), 2).dxf.handle, msp.add_circle((60, 0), 3).dxf.handle]
        self.base = os.path.join(self.dir, "qdim_base.dxf")
        doc.saveas(self.base)

    def test_modes_by_call(self):
        cases = [
            ("continuous", {"handles": self.lines, "at": [0, -5]}, [10, 15, 15]),
            ("staggered", {"handles": self.lines, "at": [0, -5], "mode": "staggered"}, [15, 40]),
            ("baseline", {"handles": self.lines, "at": [0, -5], "mode": "baseline"}, [10, 25, 40]),
            ("ordinate", {"handles": self.lines, "at": [0, -5], "mode": "ordinate"}, [0, 10, 25, 40]),
            ("radius", {"handles": self.circles, "at": [70, 10], "mode": "radius"}, [2, 3]),
            ("diameter", {"handles": self.circles, "at": [70, 10], "mode": "diameter"}, [4, 6]),
        ]
        for name, args, values in cases:
            with self.subTest(name):
                out = os.path.join(self.dir, f"qdim_{name}_out.dxf")
                results = cli_run.json_lines(cli_run.run(CLI, "run", self.base, *cmd("qdim", args), "--save", out,
                                                         cwd=self.dir))
                handles = results[-1]["handles"]
                doc = read_clean(self, out)
                self.assertEqual([round(measured(doc.entitydb[h]), 6) for h in handles], values)
                for h in handles:
                    self.assertAlmostEqual(doc.entitydb[h].dxf.actual_measurement, measured(doc.entitydb[h]),
                                           delta=TOL)

    def test_typed(self):
        out = os.path.join(self.dir, "qdim_typed_out.dxf")
        # A window round the first two lines, then a baseline run from the leftmost point.
        script = "\n".join(["QDIM", "-1,-1", "26,5", "", "Baseline", "0,-5"])
        r = cli_run.run(CLI, "run", self.base, "--script", script, "--save", out, cwd=self.dir)
        self.assertIn("2 dimension(s) created.", r.stdout + r.stderr)
        doc = read_clean(self, out)
        self.assertEqual(sorted(round(measured(d), 6) for d in doc.modelspace().query("DIMENSION")), [10, 25])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
