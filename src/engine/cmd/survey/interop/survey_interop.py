#!/usr/bin/python3
"""Survey point files written here in every column order are imported by quodra-cli
(argv[1]) and saved to DXF; an independent DXF library reads the points, their labels and
their survey data back, and the ground surface drawn from them as 3D faces is compared
with the Delaunay triangulation of an independent geometry library (shapely's) of the
same points and with its hull area, and its volume to a level with the triangles' prisms
summed by numpy."""
import json
import os
import random
import sys
import tempfile
import unittest

import ezdxf
import numpy
from shapely.geometry import MultiPoint
from shapely.ops import triangulate

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
from dxf_audit import read_clean  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
ORDERS = ["PENZD", "PNEZD", "ENZ", "NEZ", "PENZ", "PNEZ", "ENZD", "NEZD"]
DELIMITERS = [",", "\t", ";", "   "]


def survey_points(n, seed):
    rng = random.Random(seed)
    return [(f"P{i}", round(500000 + rng.uniform(0, 200), 3), round(6000000 + rng.uniform(0, 150), 3),
             round(rng.uniform(20, 40), 3), f"code {i}, kerb") for i in range(n)]


def file_text(points, order, delimiter):
    lines = ["# written by the interop check", delimiter.join(order)]  # a heading row
    for number, e, n, z, d in points:
        cols = {"P": number, "E": repr(e), "N": repr(n), "Z": repr(z), "D": '"' + d + '"'}
        row = [cols[c] for c in order]
        if order.endswith("D") and delimiter.strip() == "":
            row[-1] = d.replace(",", "")  # runs of blanks: the description is the rest of the row
        lines.append(delimiter.join(row))
    return "\r\n".join(lines) + "\r\n"


class SurveyInterop(unittest.TestCase):

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def run_cli(self, *args):
        return cli_run.json_lines(cli_run.run(CLI, *args, cwd=self.dir))

    def test_every_column_order_imports_the_same_coordinates(self):
        points = survey_points(30, 1)
        for i, order in enumerate(ORDERS):
            delimiter = DELIMITERS[i % len(DELIMITERS)]
            path = os.path.join(self.dir, f"points_{order}.txt")
            with open(path, "w", newline="") as f:
                f.write(file_text(points, order, delimiter))
            out = os.path.join(self.dir, f"points_{order}.dxf")
            args = {"path": path, "order": order, "metres": True}
            [result] = self.run_cli("run", "--cmd", "surveyimport " + json.dumps(args), "--save", out)
            self.assertEqual((result["count"], result["skipped"], result["handles_count"]), (30, 0, 60), order)
            doc = read_clean(self, out)
            self.assertEqual(doc.header.get("$INSUNITS"), 6)
            got = [e for e in doc.modelspace().query("POINT") if e.dxf.layer == "SURVEY-POINTS"]
            self.assertEqual(len(got), 30, order)
            for p, e in zip(points, got):
                self.assertEqual(tuple(e.dxf.location), (p[1], p[2], p[3]), order)
                tags = [(t.code, t.value) for t in e.get_xdata("QUODRA_SURVEY")]
                number = p[0] if order.startswith("P") else ""
                description = (p[4] if delimiter.strip() else p[4].replace(",", "")) if order.endswith("D") else ""
                self.assertEqual(tags, [(1000, number), (1000, description)], order)
            labels = doc.modelspace().query("TEXT")
            self.assertEqual(len(labels), 30)
            self.assertIn(f"{points[0][3]:.3f}", labels[0].dxf.text)

    def test_ground_surface_matches_an_independent_triangulation(self):
        points = survey_points(400, 2)
        data = file_text(points, "PENZD", ",")
        imported = os.path.join(self.dir, "imported.dxf")
        self.run_cli("run", "--cmd", "surveyimport " + json.dumps({"data": data, "label": False}), "--save", imported)
        base = ezdxf.readfile(imported)
        handles = [e.dxf.handle for e in base.modelspace().query("POINT")]
        # A boundary around the whole survey, for a volume down to a level below all of it.
        fence = base.modelspace().add_lwpolyline([(499990, 5999990), (500210, 5999990), (500210, 6000160),
                                                  (499990, 6000160)], close=True)
        road = base.modelspace().add_line((500010, 6000075), (500190, 6000075))
        base.saveas(imported)
        out = os.path.join(self.dir, "surface.dxf")
        section = {"alignment": road.dxf.handle, "at": [500000, 5999000]}
        [tin, volume, long_section] = self.run_cli(
            "run", imported, "--cmd", "tincreate " + json.dumps({"handles": handles}),
            "--cmd", "surveyvolume " + json.dumps({"boundary": fence.dxf.handle, "level": 10}),
            "--cmd", "longsection " + json.dumps(section), "--save", out)
        doc = read_clean(self, out)
        faces = doc.modelspace().query("3DFACE")
        [ground] = doc.modelspace().query('LWPOLYLINE[layer=="SECTION-GROUND"]')
        self.assertEqual(len(doc.modelspace().query('TEXT[layer=="SECTION-TEXT"]')), 4 + 2 * long_section["stations"])
        self.assertGreater(len(ground), 2)
        self.assertEqual(len(faces), tin["triangles"])
        self.assertTrue(all(f.dxf.layer == "SURVEY-TIN" for f in faces))

        xy = [(p[1], p[2]) for p in points]
        level = {(p[1], p[2]): p[3] for p in points}
        local = MultiPoint([(x - 500000, y - 6000000) for x, y in xy])
        back = {(round(x - 500000, 6), round(y - 6000000, 6)): (x, y) for x, y in xy}
        expected = {frozenset(back[(round(x, 6), round(y, 6))] for x, y in t.exterior.coords[:3])
                    for t in triangulate(local)}
        drawn = set()
        area = 0.0
        prisms = []
        for f in faces:
            a, b, c = (f.dxf.vtx0, f.dxf.vtx1, f.dxf.vtx2)
            self.assertEqual(tuple(f.dxf.vtx3), tuple(c))
            for v in (a, b, c):
                self.assertEqual(v.z, level[(v.x, v.y)])
            cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)
            self.assertGreater(cross, 0)
            area += cross / 2
            prisms.append((cross / 2, (a.z + b.z + c.z) / 3 - 10))
            drawn.add(frozenset([(a.x, a.y), (b.x, b.y), (c.x, c.y)]))
        self.assertEqual(drawn, expected)
        hull = MultiPoint(xy).convex_hull.area
        self.assertAlmostEqual(area / hull, 1.0, delta=1e-9)
        # Each triangle's prism down to the level: its plan area times its mean height.
        prisms = numpy.array(prisms)
        self.assertAlmostEqual(volume["cut"] / float(numpy.dot(prisms[:, 0], prisms[:, 1])), 1.0, delta=1e-9)
        self.assertEqual(volume["fill"], 0)
        self.assertAlmostEqual(volume["covered"] / hull, 1.0, delta=1e-9)


if __name__ == "__main__":
    unittest.main()
