# Revision clouds, polygons, elliptical arcs, donuts, points and rays made by
# `quodra-cli run --cmd`, read back by an independent DXF reader: clouds are closed
# polylines whose arcs all bulge away from the area (or into it when reversed) with one
# arc per asked length, polygons have their corners on the circle and a level bottom
# edge, elliptical arcs end on the directions asked for, donuts are closed wide
# polylines of two half circles, points keep the drawing's point display
# settings, point markers are exported in the shapes PDMODE asks for at PDSIZE, and
# every saved file passes the reader's audit and prints.
import json, math, os, sys

import ezdxf
import svgelements
from ezdxf.math import Vec2, bulge_to_arc

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
TOL = 1e-9


def inside(ring, p):
    """Whether p lies inside the polygon ring (even-odd)."""
    hit = False
    for a, b in zip(ring, ring[1:] + ring[:1]):
        if (a.y > p.y) != (b.y > p.y) and p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y):
            hit = not hit
    return hit


class DrawnObjectsReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def run_calls(self, name, calls, src=None):
        out = os.path.join(self.dir, f"{name}-out.dxf")
        args = [src] if src else ["--imperial"]
        for command, params in calls:
            args += ["--cmd", f"{command} {json.dumps(params)}"]
        cli_run.run(CLI, "run", *args, "--save", out, cwd=self.dir)
        saved = ezdxf.readfile(out)
        auditor = saved.audit()
        self.assertFalse(auditor.has_errors, [str(e) for e in auditor.errors])
        return saved

    def test_clouds_bulge_outward_with_their_arc_counts(self):
        # (call, arguments, boundary ring, vertex count, bulge)
        cases = [
            ("revcloud", {"p1": [0, 0], "p2": [4, 2], "arcLength": 0.5}, [(0, 0), (4, 0), (4, 2), (0, 2)], 24, 0.5),
            ("revcloud", {"p1": [4, 2], "p2": [0, 0], "arcLength": 0.5, "reverse": True},
             [(0, 0), (4, 0), (4, 2), (0, 2)], 24, -0.5),
            ("revcloud.polygonal", {"points": [[0, 0], [0, 3], [4, 0]], "arcLength": 1}, [(0, 0), (4, 0), (0, 3)],
             12, 0.5),
            ("revcloud.freehand", {"freehand": [[0, 0], [10, 0], [10, 10], [0, 10]], "arcLength": 3},
             [(0, 0), (10, 0), (10, 10), (0, 10)], 13, 0.5),
        ]
        for i, (command, params, ring, count, bulge) in enumerate(cases):
            with self.subTest(command=command, params=params):
                doc = self.run_calls(f"cloud{i}", [(command, params)])
                (pl,) = doc.modelspace().query("LWPOLYLINE")
                self.assertTrue(pl.closed)
                pts = pl.get_points("xyb")
                self.assertEqual(len(pts), count)
                ring = [Vec2(p) for p in ring]
                for j, (x, y, b) in enumerate(pts):
                    self.assertEqual(b, bulge)
                    nx, ny, _ = pts[(j + 1) % len(pts)]
                    center, start, end, radius = bulge_to_arc((x, y), (nx, ny), b)
                    mid_angle = start + ((end - start) % math.tau) / 2
                    mid = Vec2(center) + Vec2.from_angle(mid_angle, radius)
                    # The ring runs counter-clockwise, so outward is right of each chord; arcs
                    # across a corner of a freehand ring may still dip inside the corner.
                    chord, off = Vec2(nx, ny) - Vec2(x, y), mid - Vec2(x, y)
                    self.assertEqual(chord.det(off) > 0, bulge < 0, f"arc {j} bulges the wrong way")
                    if command != "revcloud.freehand":
                        self.assertEqual(inside(ring, mid), bulge < 0, f"arc {j} bulges the wrong way")

    def test_a_cloud_replaces_the_object_it_marks(self):
        src = os.path.join(self.dir, "object-in.dxf")
        doc = ezdxf.new()
        doc.layers.add("REVISIONS")
        doc.modelspace().add_circle((5, 5), 10, dxfattribs={"layer": "REVISIONS", "color": 1})
        doc.saveas(src)
        handle = doc.modelspace().query("CIRCLE")[0].dxf.handle
        saved = self.run_calls("object", [("revcloud", {"handle": handle, "arcLength": 1})], src)
        msp = saved.modelspace()
        self.assertEqual(len(msp.query("CIRCLE")), 0)
        (pl,) = msp.query("LWPOLYLINE")
        self.assertEqual((pl.dxf.layer, pl.dxf.color), ("REVISIONS", 1))
        self.assertEqual(len(pl), round(2 * math.pi * 10))
        for x, y in pl.get_points("xy"):
            # The arc ends lie on the flattened circle, whose chords are at most 0.01 inside.
            self.assertAlmostEqual(math.hypot(x - 5, y - 5), 10, delta=0.0101)

    def test_divide_marks_carry_the_blocks_attributes(self):
        # A block with one attribute to fill and one constant one: each mark is a
        # reference with one attribute, its default placed and turned with the mark.
        src = os.path.join(self.dir, "marks-in.dxf")
        doc = ezdxf.new()
        block = doc.blocks.new("MARK")
        block.add_circle((0, 0), 0.5)
        block.add_attdef("NUM", (1, 0), "7")
        block.add_attdef("KIND", (0, 1), "pole", dxfattribs={"flags": 2})
        doc.modelspace().add_line((0, 9), (0, 0))
        doc.saveas(src)
        handle = doc.modelspace().query("LINE")[0].dxf.handle
        saved = self.run_calls("marks", [("divide", {"handle": handle, "segments": 3, "block": "MARK"})], src)
        marks = saved.modelspace().query("INSERT")
        self.assertEqual([(round(m.dxf.insert.x, 9), round(m.dxf.insert.y, 9)) for m in marks], [(0, 6), (0, 3)])
        for m in marks:
            self.assertAlmostEqual(m.dxf.rotation, 270, delta=1e-9)
            (attrib,) = m.attribs
            self.assertEqual((attrib.dxf.tag, attrib.dxf.text), ("NUM", "7"))
            self.assertAlmostEqual(attrib.dxf.insert.x, m.dxf.insert.x, delta=TOL)
            self.assertAlmostEqual(attrib.dxf.insert.y, m.dxf.insert.y - 1, delta=TOL)

    def test_polygons_and_donuts(self):
        doc = self.run_calls("polydonut", [
            ("polygon", {"sides": 6, "center": [1, 1], "radius": 2}),
            ("polygon", {"sides": 5, "edge": [[0, 0], [3, 0]]}),
            ("donut", {"center": [10, 5], "inside": 0.5, "outside": 1}),
            ("donut", {"center": [0, 0], "inside": 0, "outside": 2}),
        ])
        hexagon, pentagon, donut, dot = doc.modelspace().query("LWPOLYLINE")
        pts = [Vec2(p) for p in hexagon.get_points("xy")]
        self.assertTrue(hexagon.closed)
        self.assertEqual(len(pts), 6)
        for p in pts:
            self.assertAlmostEqual((p - Vec2(1, 1)).magnitude, 2, delta=TOL)
        low = sorted(pts, key=lambda p: p.y)[:2]
        self.assertAlmostEqual(low[0].y, low[1].y, delta=TOL)
        pts = [Vec2(p) for p in pentagon.get_points("xy")]
        self.assertEqual(len(pts), 5)
        for a, b in zip(pts, pts[1:] + pts[:1]):
            self.assertAlmostEqual((b - a).magnitude, 3, delta=TOL)
        self.assertTrue(all(p.y >= -TOL for p in pts), "the pentagon lies left of its first edge")
        for pl, width, x0, x1 in ((donut, 0.25, 9.625, 10.375), (dot, 1, -0.5, 0.5)):
            self.assertTrue(pl.closed)
            self.assertAlmostEqual(pl.dxf.const_width, width, delta=TOL)
            (ax, ay, ab), (bx, by, bb) = pl.get_points("xyb")
            self.assertEqual((ab, bb), (1, 1))
            self.assertAlmostEqual(ax, x0, delta=TOL)
            self.assertAlmostEqual(bx, x1, delta=TOL)

    def test_points_keep_the_display_settings_and_rays_their_direction(self):
        src = os.path.join(self.dir, "points-in.dxf")
        doc = ezdxf.new()
        doc.header["$PDMODE"] = 35
        doc.header["$PDSIZE"] = 0.5
        doc.saveas(src)
        saved = self.run_calls("points", [
            ("point", {"points": [[1, 2], [3, 4, 5]]}),
            ("ray", {"base": [1, 1], "through": [4, 5]}),
        ], src)
        self.assertEqual(saved.header["$PDMODE"], 35)
        self.assertEqual(saved.header["$PDSIZE"], 0.5)
        msp = saved.modelspace()
        self.assertEqual([tuple(p.dxf.location) for p in msp.query("POINT")], [(1, 2, 0), (3, 4, 5)])
        (ray,) = msp.query("RAY")
        self.assertEqual(tuple(ray.dxf.start), (1, 1, 0))
        self.assertAlmostEqual(Vec2(ray.dxf.unit_vector).angle, math.atan2(4, 3), delta=TOL)

    def test_elliptical_arcs_end_on_the_asked_directions(self):
        # (centre, major axis, start and end degrees from the major axis): the reader's end
        # points of the saved arc lie on those rays from the centre.
        cases = [((0, 0), (2, 0), 30, 45), ((0, 0), (2, 0), 90, -90), ((0, 0), (2, 0), 450, 30),
                 ((1, 1), (0, 3), 60, 200)]
        for i, (center, major, start, end) in enumerate(cases):
            with self.subTest(major=major, start=start, end=end):
                doc = self.run_calls(f"ellipse{i}", [("ellipse", {"center": list(center), "major": list(major),
                                                                  "ratio": 0.5, "start": start, "end": end})])
                (e,) = doc.modelspace().query("ELLIPSE")
                for param in (e.dxf.start_param, e.dxf.end_param):
                    self.assertGreaterEqual(param, 0)
                    self.assertLess(param, math.tau)
                axis = Vec2(major).angle
                for p, degrees in ((e.start_point, start), (e.end_point, end)):
                    direction = Vec2(p) - Vec2(center)
                    self.assertAlmostEqual(math.remainder(direction.angle - axis - math.radians(degrees), math.tau),
                                           0, delta=TOL)

    def test_point_markers_in_an_exported_svg(self):
        # (PDMODE, the lengths of the marker's strokes): a dot draws no stroke, a plus two
        # strokes of PDSIZE, a cross two diagonals, a circle its ring, a square its sides.
        cases = [(0, []), (1, []), (2, [2, 2]), (34, [2, 2, 2 * math.pi]), (99, [2 * math.sqrt(2)] * 2 + [2 * math.pi, 8]),
                 (68, [1, 8])]
        for mode, lengths in cases:
            with self.subTest(mode=mode):
                src = os.path.join(self.dir, f"marker{mode}.dxf")
                out = os.path.join(self.dir, f"marker{mode}.svg")
                doc = ezdxf.new()
                doc.header["$PDMODE"] = mode
                doc.header["$PDSIZE"] = 2
                doc.modelspace().add_point((5, 5))
                doc.modelspace().add_line((0, 0), (10, 0))  # gives the view its extent
                doc.saveas(src)
                cli_run.run(CLI, "run", src, "--export", out, cwd=self.dir)
                strokes = [e for e in svgelements.SVG.parse(out).elements() if isinstance(e, svgelements.Polyline)]
                got = sorted(e.length() for e in strokes)
                # The line entity is the longest stroke; the view's scale maps it back to 10.
                scale = 10 / got[-1]
                got = [g * scale for g in got[:-1]]
                self.assertEqual(len(got), len(lengths), got)
                for g, w in zip(got, sorted(lengths)):
                    self.assertAlmostEqual(g, w, delta=0.01 * w)


if __name__ == "__main__":
    import unittest
    unittest.main()
