# Regions made from closed polylines, combined by SUBTRACT and UNION and measured by
# MASSPROP through quodra-cli: an independent geometry library measures the same loops
# (area, perimeter, centroid), the second moments are worked out again from the polygon
# formulas, and an independent DXF reader reads the saved region back (audit clean; a
# region is written as one outline polyline per loop, the first tagged with the
# region's extended data), all within 1e-9 relative.
import json, os, sys, unittest

import ezdxf
import numpy as np
from shapely.geometry import Polygon

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
REL = 1e-9

PLATE = [(0, 0), (12, 0), (12, 7), (0, 7)]
HOLE = [(2, 2), (5, 2), (5, 5), (2, 5)]
TAB = [(20, 1), (26.5, 1.5), (22, 6)]


def close(a, b, scale=None):
    return abs(a - b) <= REL * max(abs(a), abs(b), scale or 0, 1e-300)


def moments(pts):
    """∫y², ∫x², ∫xy over a simple polygon, its sign following the winding."""
    p = np.array(pts, dtype=float)
    x, y = p[:, 0], p[:, 1]
    xn, yn = np.roll(x, -1), np.roll(y, -1)
    c = x * yn - xn * y
    ixx = np.sum(c * (y * y + y * yn + yn * yn)) / 12
    iyy = np.sum(c * (x * x + x * xn + xn * xn)) / 12
    ixy = np.sum(c * (x * yn + 2 * x * y + 2 * xn * yn + xn * y)) / 24
    return np.array([ixx, iyy, ixy]) * np.sign(np.sum(c))


class RegionsAgree(librecad_print.PrintedFilesTestCase):

    def test_regions_combined_and_measured(self):
        doc = ezdxf.new()
        msp = doc.modelspace()
        plate, hole, tab = (msp.add_lwpolyline(p, close=True).dxf.handle for p in (PLATE, HOLE, TAB))
        src = os.path.join(self.dir, "in.dxf")
        out = os.path.join(self.dir, "out.dxf")
        doc.saveas(src)
        script = ["--cmd", "region " + json.dumps({"handles": [plate, hole, tab]}),
                  "--cmd", "subtract " + json.dumps({"from": [plate], "remove": [hole]}),
                  "--cmd", "massprop " + json.dumps({"handles": [plate, tab]}),
                  "--cmd", "union " + json.dumps({"handles": [plate, tab]}),
                  "--cmd", "massprop " + json.dumps({"handle": plate})]
        results = cli_run.json_lines(cli_run.run(CLI, "run", src, *script, "--save", out, cwd=self.dir))
        self.assertEqual(results[0]["message"], "3 Region(s) created.")
        self.assertEqual(results[1]["handle"].upper(), plate.upper())
        measured = {r["handle"].upper(): r for r in results[2]["regions"]}
        united = results[4]["regions"][0]

        holed = Polygon(PLATE, [HOLE])
        shapes = {plate: (holed, moments(PLATE) - moments(HOLE)), tab: (Polygon(TAB), moments(TAB))}
        whole = holed.union(Polygon(TAB))
        shapes_after = (whole, moments(PLATE) - moments(HOLE) + moments(TAB))
        for name, ours, (poly, m) in [("holed plate", measured[plate.upper()], shapes[plate]),
                                      ("triangle", measured[tab.upper()], shapes[tab]),
                                      ("united", united, shapes_after)]:
            with self.subTest(name):
                self.assertTrue(close(ours["area"], poly.area), (ours["area"], poly.area))
                self.assertTrue(close(ours["perimeter"], poly.length), (ours["perimeter"], poly.length))
                c = poly.centroid
                for got, want in zip(ours["centroid"], (c.x, c.y)):
                    self.assertTrue(close(got, want, 1.0), (ours["centroid"], c.wkt))
                got = [*ours["momentsOfInertia"], ours["productOfInertia"]]
                for g, w in zip(got, m):
                    self.assertTrue(close(g, w), (got, m.tolist()))

        saved = ezdxf.readfile(out)
        auditor = saved.audit()
        self.assertEqual(len(auditor.errors), 0, [str(e) for e in auditor.errors])
        outlines = list(saved.modelspace().query("LWPOLYLINE"))
        self.assertEqual(outlines[0].dxf.handle.upper(), plate.upper())
        self.assertTrue(outlines[0].has_xdata("VANTEL"))
        self.assertNotIn(tab.upper(), [o.dxf.handle.upper() for o in outlines])
        loops = [Polygon([tuple(p[:2]) for p in o.get_points()]) for o in outlines]
        self.assertEqual(len(loops), 3)
        # Loops inside an odd number of others are holes.
        area = sum(l.area * (-1 if sum(o.contains(l.representative_point()) for o in loops if o is not l) % 2 else 1)
                   for l in loops)
        self.assertTrue(close(area, whole.area), (area, whole.area))


if __name__ == "__main__":
    unittest.main()
