#!/usr/bin/python3
"""Radius, diameter, jogged radius, angular and arc length dimensions made with
quodra-cli (argv[1]), by structured call and by typed command, are saved to DXF and
read back by an independent library: each has its kind, its graphics block, and the
measurement that library computes from the stored points equals the one we stored;
the dimensions follow a rotated line and a scaled circle and arc; every saved file passes ezdxf's
audit and is printed by LibreCAD."""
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
# ezdxf's dimension types
RADIUS, DIAMETER, ANGULAR_2L, ANGULAR_3P = 4, 3, 2, 5
# A jogged radius goes in the record other programs write for it, of its own type.
JOGGED_RADIUS = 9


def run_cli(*args, cwd):
    return cli_run.json_lines(cli_run.run(CLI, *args, cwd=cwd))


def base_drawing(folder):
    """A circle, an arc and two lines meeting at (40, 0); their handles by name."""
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    made = {"circle": msp.add_circle((0, 0), 5), "arc": msp.add_arc((20, 0), 4, 0, 90),
            "line1": msp.add_line((40, 0), (50, 0)), "line2": msp.add_line((40, 0), (40, 10))}
    path = os.path.join(folder, "dims_base.dxf")
    doc.saveas(path)
    return path, {k: e.dxf.handle for k, e in made.items()}


def ours(dim):
    """Our stored measurement, angles in degrees as ezdxf gives them."""
    value = dim.dxf.actual_measurement
    return math.degrees(value) if dim.dimtype in (ANGULAR_2L, ANGULAR_3P) and dim.dxftype() == "DIMENSION" else value


def theirs(dim, arc_radius=None):
    """ezdxf's measurement; an arc length dimension's angle times its radius; a jogged
    radius, which ezdxf does not measure, from the centre (group 10) to the point on the
    arc (group 15, which ezdxf calls jog_point)."""
    if dim.dimtype == JOGGED_RADIUS:
        return dim.dxf.defpoint.distance(dim.dxf.jog_point)
    value = dim.get_measurement()
    return math.radians(value) * arc_radius if dim.dxftype() == "ARC_DIMENSION" else value


class ReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def check(self, doc, handle, dxftype, dimtype, expected, arc_radius=None):
        dim = doc.entitydb[handle]
        self.assertEqual(dim.dxftype(), dxftype, handle)
        self.assertEqual(dim.dimtype, dimtype, handle)
        self.assertIn(dim.dxf.geometry, doc.blocks, handle)
        self.assertGreater(len(doc.blocks.get(dim.dxf.geometry)), 0, handle)
        self.assertAlmostEqual(ours(dim), expected, delta=TOL, msg=handle)
        self.assertAlmostEqual(theirs(dim, arc_radius), expected, delta=TOL, msg=handle)

    def test_structured_calls(self):
        base, h = base_drawing(self.dir)
        # (command, arguments, DXF type, dimension type, measurement: degrees for angles)
        cases = [
            ("dimradius", {"handle": h["circle"], "at": [10, 0]}, "DIMENSION", RADIUS, 5),
            ("dimradius", {"center": [0, 0], "point": [3, 4]}, "DIMENSION", RADIUS, 5),
            ("dimdiameter", {"handle": h["circle"]}, "DIMENSION", DIAMETER, 10),
            ("dimjogged", {"handle": h["circle"], "centerOverride": [20, 20], "at": [10, 5]}, "LARGE_RADIAL_DIMENSION",
             JOGGED_RADIUS, 5),
            ("dimangular", {"arc": h["arc"], "at": [26, 6]}, "DIMENSION", ANGULAR_3P, 90),
            ("dimangular", {"vertex": [60, 0], "p1": [70, 0], "p2": [65, 5], "at": [68, 2]}, "DIMENSION", ANGULAR_3P,
             45),
            ("dimangular", {"lines": [h["line1"], h["line2"]], "at": [45, 5]}, "DIMENSION", ANGULAR_2L, 90),
            ("dimangular", {"lines": [h["line2"], h["line1"]], "at": [45, 5]}, "DIMENSION", ANGULAR_2L, 90),
            ("dimarc", {"handle": h["arc"], "at": [26, 6]}, "ARC_DIMENSION", 5, 2 * math.pi),
        ]
        out = os.path.join(self.dir, "dims_out.dxf")
        args = ["run", base]
        for name, params, *_ in cases:
            args += ["--cmd", f"{name} {json.dumps(params)}"]
        results = run_cli(*args, "--save", out, cwd=self.dir)
        self.assertEqual(len(results), len(cases))
        doc = read_clean(self, out)
        for (name, params, dxftype, dimtype, expected), result in zip(cases, results):
            with self.subTest(name=name, params=params):
                self.check(doc, result["handle"], dxftype, dimtype, expected, arc_radius=4)

    def test_typed_commands(self):
        base, _ = base_drawing(self.dir)
        # (script, DXF type, dimension type, measurement)
        cases = [
            ("dimradius\n5,0\nt\n<> mm\n10,0\n", "DIMENSION", RADIUS, 5),
            ("dimdiameter\n0,-5\n-10,0\n", "DIMENSION", DIAMETER, 10),
            ("dimjogged\n0,5\n20,20\n0,10\n3,12\n", "LARGE_RADIAL_DIMENSION", JOGGED_RADIUS, 5),
            ("dimangular\n45,0\n40,5\n45,5\n", "DIMENSION", ANGULAR_2L, 90),
            ("dimangular\n\n60,0\n70,0\n60,10\n65,5\n", "DIMENSION", ANGULAR_3P, 90),
            ("dimarc\n24,0\n27,3\n", "ARC_DIMENSION", 5, 2 * math.pi),
            # Partial: from 45° to the arc's end at 90°
            ("dimarc\n24,0\np\n%r,%r\n20,8\n27,3\n" % (20 + 2 * math.sqrt(2), 2 * math.sqrt(2)), "ARC_DIMENSION", 5,
             math.pi),
        ]
        for i, (script, dxftype, dimtype, expected) in enumerate(cases):
            with self.subTest(script=script):
                out = os.path.join(self.dir, f"typed_out_{i}.dxf")
                run_cli("run", base, "--script", script, "--save", out, cwd=self.dir)
                doc = read_clean(self, out)
                kinds = ("DIMENSION", "ARC_DIMENSION", "LARGE_RADIAL_DIMENSION")
                [dim] = [e for e in doc.modelspace() if e.dxftype() in kinds]
                self.check(doc, dim.dxf.handle, dxftype, dimtype, expected, arc_radius=4)
                if i == 0:
                    self.assertEqual(dim.dxf.text, "<> mm")

    def test_dimensions_follow_their_objects(self):
        base, h = base_drawing(self.dir)
        out = os.path.join(self.dir, "moved_out.dxf")
        results = run_cli("run", base,
                          "--cmd", "dimangular " + json.dumps({"lines": [h["line1"], h["line2"]], "at": [45, 5]}),
                          "--cmd", "dimradius " + json.dumps({"handle": h["circle"], "at": [10, 0]}),
                          "--cmd", "dimdiameter " + json.dumps({"handle": h["circle"]}),
                          "--cmd", "dimarc " + json.dumps({"handle": h["arc"], "at": [26, 6]}),
                          "--cmd", "rotate " + json.dumps({"handles": [h["line2"]], "base": [40, 0], "angle": -45}),
                          "--cmd", "scale " + json.dumps({"handles": [h["circle"], h["arc"]], "base": [0, 0],
                                                          "factor": 2}),
                          "--save", out, cwd=self.dir)
        doc = read_clean(self, out)
        self.check(doc, results[0]["handle"], "DIMENSION", ANGULAR_2L, 45)
        self.check(doc, results[1]["handle"], "DIMENSION", RADIUS, 10)
        self.check(doc, results[2]["handle"], "DIMENSION", DIAMETER, 20)
        self.check(doc, results[3]["handle"], "ARC_DIMENSION", 5, 4 * math.pi, arc_radius=8)

if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
