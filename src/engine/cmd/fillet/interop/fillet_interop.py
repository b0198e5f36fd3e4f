# Fillets and chamfers made by `quodra-cli run --cmd`, read back by an independent DXF
# reader: every fillet arc has the asked radius and touches both pieces where they now
# end (a line at its foot, a circle at the right centre distance, an ellipse or spline
# at its nearest point), chamfer lines cut the asked distances from the corner, polyline
# corners become tangent arcs, and every saved file passes the reader's audit.
import json, math, os, sys, unittest

import ezdxf
from ezdxf.math import Vec2

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
TOL = 1e-6


def run_cli(*args, cwd):
    return cli_run.json_lines(cli_run.run(CLI, *args, cwd=cwd))


def line_distance(p, a, b):
    d = (b - a).normalize()
    return abs((p - a).det(d))


def nearest_on(points, p):
    return min(points, key=lambda q: (q - p).magnitude)


class FilletsReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def run_call(self, name, doc, command, args):
        src = os.path.join(self.dir, f"{name}-in.dxf")
        out = os.path.join(self.dir, f"{name}-out.dxf")
        doc.saveas(src)
        results = run_cli("run", src, "--cmd", f"{command} {json.dumps(args)}", "--save", out, cwd=self.dir)
        saved = ezdxf.readfile(out)
        auditor = saved.audit()
        self.assertFalse(auditor.has_errors, [str(e) for e in auditor.errors])
        return saved, results[-1]

    def touches(self, arc, entity):
        """The arc's end points, one of which lies on the entity, which it touches there."""
        c, r = Vec2(arc.dxf.center), arc.dxf.radius
        ends = [Vec2(p) for p in arc.vertices([arc.dxf.start_angle, arc.dxf.end_angle])]
        kind = entity.dxftype()
        if kind == "LINE":
            a, b = Vec2(entity.dxf.start), Vec2(entity.dxf.end)
            self.assertAlmostEqual(line_distance(c, a, b), r, delta=TOL)
            foot = a + (b - a).normalize() * (c - a).dot((b - a).normalize())
            self.assertTrue(any((e - foot).magnitude < TOL for e in ends), "the arc ends at the line's foot")
            self.assertTrue(any((foot - q).magnitude < TOL for q in (a, b)), "the line ends where the arc starts")
        elif kind in ("CIRCLE", "ARC"):
            d = (c - Vec2(entity.dxf.center)).magnitude
            R = entity.dxf.radius
            self.assertAlmostEqual(min(abs(d - (R + r)), abs(d - abs(R - r))), 0, delta=TOL)
        else:
            tool = entity.construction_tool()
            pts = [Vec2(p) for p in tool.flattening(1e-5)] if kind == "SPLINE" else [
                Vec2(p) for p in tool.vertices(tool.params(200000))]
            q = nearest_on(pts, c)
            self.assertAlmostEqual((q - c).magnitude, r, delta=1e-3)
            self.assertTrue(any((e - q).magnitude < 1e-3 for e in ends), "the arc ends on the curve")

    def test_fillet_arcs_touch_both_pieces(self):
        # (name, builder of the two objects, pick 1, pick 2, radius)
        cases = [
            ("lines", lambda m: (m.add_line((-10, 0), (0, 0)), m.add_line((0, 0), (3, 10))), (-5, 0), (1, 4), 2),
            ("lines-apart", lambda m: (m.add_line((-10, 1), (-3, 1)), m.add_line((2, 4), (2, 12))), (-5, 1), (2, 8),
             1.5),
            ("line-arc", lambda m: (m.add_line((-20, 12), (20, 12)), m.add_arc((0, 0), 10, 0, 180)), (-10, 12),
             (-7, 7), 1),
            ("line-circle", lambda m: (m.add_line((-20, 8), (20, 8)), m.add_circle((0, 0), 5)), (-10, 8), (-4, 3), 2),
            ("arc-arc", lambda m: (m.add_arc((0, 0), 5, 0, 180), m.add_arc((8, 0), 5, 0, 180)), (-3, 4), (11, 4), 1),
            ("line-ellipse", lambda m: (m.add_line((-20, 8), (20, 8)), m.add_ellipse((0, 0), (10, 0), 0.5)),
             (-10, 8), (-3, 4.9), 1.5),
            ("line-spline", lambda m: (m.add_line((12, -10), (12, 20)),
                                       m.add_open_spline([(0, 0), (5, 5), (10, 0), (15, 5)], degree=3)),
             (12, 15), (3, 2), 1),
        ]
        for name, build, p1, p2, radius in cases:
            with self.subTest(name):
                doc = ezdxf.new("R2018")
                a, b = build(doc.modelspace())
                args = {"h1": a.dxf.handle, "p1": p1, "h2": b.dxf.handle, "p2": p2, "radius": radius}
                saved, result = self.run_call(name, doc, "fillet", args)
                arc = saved.entitydb[result["arc"]]
                self.assertEqual(arc.dxftype(), "ARC")
                self.assertAlmostEqual(arc.dxf.radius, radius, delta=1e-12)
                for source in (a, b):
                    self.touches(arc, saved.entitydb[source.dxf.handle])

    def test_chamfer_distances_hold(self):
        # (name, line 1, line 2, picks, arguments, distances along line 1 and line 2)
        d30 = 2 * math.sin(math.radians(30)) / math.sin(math.radians(120))
        cases = [
            ("distances", ((-10, 0), (0, 0)), ((0, 0), (0, 10)), {"d1": 2, "d2": 3}, (2, 3)),
            ("slanted", ((-10, -10), (0, 0)), ((0, 0), (10, 0)), {"d1": 1.5}, (1.5, 1.5)),
            ("length-angle", ((-10, 0), (0, 0)), ((0, 0), (0, 10)), {"length": 2, "angle": 30}, (2, d30)),
        ]
        for name, l1, l2, extra, (want1, want2) in cases:
            with self.subTest(name):
                doc = ezdxf.new("R2018")
                m = doc.modelspace()
                a, b = m.add_line(*l1), m.add_line(*l2)
                corner = Vec2(0, 0)
                mid = lambda l: ((Vec2(l[0]) + Vec2(l[1])) * 0.5)
                args = {"h1": a.dxf.handle, "p1": tuple(mid(l1)), "h2": b.dxf.handle, "p2": tuple(mid(l2)), **extra}
                saved, result = self.run_call(name, doc, "chamfer", args)
                bevel = saved.entitydb[result["line"]]
                s, e = Vec2(bevel.dxf.start), Vec2(bevel.dxf.end)
                self.assertAlmostEqual((s - corner).magnitude, want1, delta=TOL)
                self.assertAlmostEqual((e - corner).magnitude, want2, delta=TOL)
                ends = [Vec2(saved.entitydb[h].dxf.end) for h in (a.dxf.handle, b.dxf.handle)]
                self.assertAlmostEqual((ends[0] - s).magnitude, 0, delta=TOL)
                self.assertAlmostEqual((ends[1] - e).magnitude, 0, delta=TOL)

    def test_polyline_corners(self):
        cases = [("fillet", {"radius": 1}), ("chamfer", {"d1": 2, "d2": 2})]
        for command, extra in cases:
            with self.subTest(command):
                doc = ezdxf.new("R2018")
                pl = doc.modelspace().add_lwpolyline([(0, 0), (10, 0), (14, 6), (0, 10)], close=True)
                saved, result = self.run_call(command, doc, command,
                                              {"handle": pl.dxf.handle, "polyline": True, **extra})
                self.assertEqual(result["filleted" if command == "fillet" else "chamfered"], 4)
                pieces = list(saved.entitydb[pl.dxf.handle].virtual_entities())
                self.assertEqual(len(pieces), 8)
                for i, piece in enumerate(pieces):
                    if command == "chamfer":
                        self.assertEqual(piece.dxftype(), "LINE")
                        continue
                    if piece.dxftype() != "ARC":
                        continue
                    self.assertAlmostEqual(piece.dxf.radius, 1, delta=TOL)
                    for neighbour in (pieces[i - 1], pieces[(i + 1) % len(pieces)]):
                        self.touches(piece, neighbour)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
