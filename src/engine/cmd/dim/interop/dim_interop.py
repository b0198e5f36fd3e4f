#!/usr/bin/python3
"""Dimensions made with quodra-cli (argv[1]) by a table of dimension scripts are saved to
DXF and read back by an independent library: each dimension measures what we measured,
its geometry block exists and its text shows the measurement in the style's decimal
format; after MOVE of a measured line the dimension measures the new distance; every
saved file passes ezdxf's audit and is printed by LibreCAD."""
import json
import math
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


def run_cli(*args, cwd):
    return cli_run.json_lines(cli_run.run(CLI, *args, cwd=cwd))


def cmd(name, args):
    return ["--cmd", name + " " + json.dumps(args)]


def formatted(dim, value):
    """The measurement as the dimension's style and overrides write it: DIMDEC
    decimals, trailing zeros dropped when DIMZIN asks for it."""
    style = dim.override()
    text = f"{value:.{style.get('dimdec', 4)}f}"
    if style.get("dimzin", 0) & 8 and "." in text:
        text = text.rstrip("0").rstrip(".")
    return text


def measured(dim):
    """ezdxf's measurement; for an ordinate dimension the coordinate it states. ezdxf
    projects an aligned dimension onto its rotation (group 50), which aligned
    dimensions do not carry: there the distance of the two origins it read."""
    if dim.dimtype == 1:
        return dim.dxf.defpoint2.distance(dim.dxf.defpoint3)
    m = dim.get_measurement()
    if not isinstance(m, float):
        m = m.x if dim.dxf.dimtype & 64 else m.y
    return m


def block_texts(doc, dim):
    block = doc.blocks.get(dim.dxf.geometry)
    assert block is not None, dim.dxf.geometry
    out = []
    for e in block:
        if e.dxftype() == "MTEXT":
            out.append(e.plain_text())
        elif e.dxftype() == "TEXT":
            out.append(e.dxf.text)
    return out


class ReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def test_table_of_dimension_scripts(self):
        # (script, measurement of each dimension it makes, in order)
        cases = [
            ("horizontal", cmd("dimlinear", {"p1": [0, 0], "p2": [10, 5], "at": [5, 8]}), [10]),
            ("vertical", cmd("dimlinear", {"p1": [0, 0], "p2": [10, 5], "at": [12, 2]}), [5]),
            ("rotated", cmd("dimlinear", {"p1": [0, 0], "p2": [10, 0], "at": [5, 8], "rotation": 30}),
             [10 * math.cos(math.radians(30))]),
            ("dim", cmd("dim", {"p1": [1, 1], "p2": [4.25, 1], "at": [2, 3]}), [3.25]),
            ("aligned", cmd("dimaligned", {"p1": [0, 0], "p2": [3, 4], "at": [-2, 4]}), [5]),
            ("ordinate", cmd("dimordinate", {"feature": [4, 7], "leader": [4, 9]}) +
             cmd("dimordinate", {"feature": [4, 7], "leader": [6, 7]}), [4, 7]),
            ("continue", cmd("dimlinear", {"p1": [0, 0], "p2": [10, 0], "at": [5, 5]}) +
             cmd("dimcontinue", {"points": [[20, 0], [35, 0]]}), [10, 10, 15]),
            ("baseline", cmd("dimlinear", {"p1": [0, 0], "p2": [10, 0], "at": [5, 5]}) +
             cmd("dimbaseline", {"points": [[20, 0], [35, 0]]}), [10, 20, 35]),
        ]
        for name, script, values in cases:
            with self.subTest(name):
                out = os.path.join(self.dir, f"dim_{name}_out.dxf")
                results = run_cli("run", *script, "--save", out, cwd=self.dir)
                handles = []
                for r in results:
                    handles += r["handles"] if "handles" in r else [r["handle"]]
                self.assertEqual(len(handles), len(values))
                doc = read_clean(self, out)
                for handle, value in zip(handles, values):
                    dim = doc.entitydb[handle]
                    self.assertEqual(dim.dxftype(), "DIMENSION")
                    self.assertAlmostEqual(measured(dim), value, delta=TOL)
                    self.assertAlmostEqual(dim.dxf.actual_measurement, value, delta=TOL)
                    self.assertIn(formatted(dim, value), block_texts(doc, dim), handle)

    def test_typed_script(self):
        out = os.path.join(self.dir, "typed_out.dxf")
        script = "\n".join(["DIMLINEAR", "0,0", "10,0", "5,5", "DIMCONTINUE", "20,0", "32.5,0", "",
                            "DIMALIGNED", "0,0", "3,4", "-2,4", "DIMORDINATE", "4,7", "X", "6,7", ""])
        r = cli_run.run(CLI, "run", "--script", script, "--save", out, cwd=self.dir)
        self.assertIn("Dimension text = 10", r.stdout + r.stderr)
        doc = read_clean(self, out)
        dims = list(doc.modelspace().query("DIMENSION"))
        self.assertEqual([round(measured(d), 6) for d in dims], [10, 10, 12.5, 5, 4])
        self.assertTrue(dims[-1].dxf.dimtype & 64)  # Xdatum chosen against the leader's direction
        for d in dims:
            self.assertIn(formatted(d, measured(d)), block_texts(doc, d))

    def test_moved_line_is_measured_again(self):
        doc = ezdxf.new("R2018")
        msp = doc.modelspace()
        a = msp.add_line((0, 0), (10, 0))
        b = msp.add_line((20, 0), (20, 10))
        base = os.path.join(self.dir, "move_base.dxf")
        out = os.path.join(self.dir, "move_out.dxf")
        doc.saveas(base)
        results = run_cli("run", base,
                          *cmd("dimlinear", {"p1": [10, 0], "p2": [20, 0], "at": [15, 5]}),
                          *cmd("dimlinear", {"object": a.dxf.handle, "at": [5, -5]}),
                          *cmd("move", {"handles": [b.dxf.handle], "delta": [5, 0]}),
                          *cmd("move", {"handles": [a.dxf.handle], "delta": [0, -2]}),
                          "--save", out, cwd=self.dir)
        between, on_a = results[0]["handle"], results[1]["handle"]
        got = read_clean(self, out)
        # Only the end on B moved: the distance grew by 5 (A's move is vertical).
        self.assertAlmostEqual(got.entitydb[between].get_measurement(), 15, delta=TOL)
        self.assertIn(formatted(got.entitydb[between], 15), block_texts(got, got.entitydb[between]))
        dim = got.entitydb[on_a]
        self.assertAlmostEqual(dim.get_measurement(), 10, delta=TOL)
        self.assertAlmostEqual(dim.dxf.defpoint2.y, -2, delta=TOL)
        self.assertAlmostEqual(dim.dxf.defpoint3.y, -2, delta=TOL)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
