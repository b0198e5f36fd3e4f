# Curve edits made through `quodra-cli run` and read back by an independent DXF reader:
# the copies of straight outlines match the mitred buffer an independent geometry
# library makes of the source, every copy of a curve lies at the offset distance from
# it, and lengthened curves have the length the reader's own geometry measures.
import math, os, sys, tempfile, unittest

import ezdxf
from ezdxf.math import Vec2
from shapely.geometry import LineString, Point, Polygon

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
REL = 1e-9


def run_cli(*args, cwd):
    return cli_run.run(CLI, *args, cwd=cwd)


def flat_points(e, distance):
    """Points of a copy read by ezdxf, flattened finely enough for the check at hand."""
    if e.dxftype() == "LWPOLYLINE":
        with e.points("xy") as pts:
            return [tuple(p) for p in pts], e.closed
    if e.dxftype() == "LINE":
        return [tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]], False
    return [(v.x, v.y) for v in e.flattening(distance * 1e-7)], False


class OffsetsLieAtTheDistance(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def offset(self, build, args):
        """Adds one source entity with ezdxf, offsets it, returns (source, the copies)."""
        doc = ezdxf.new("R2018")
        msp = doc.modelspace()
        src = build(msp)
        base = os.path.join(self.dir, "src.dxf")
        doc.saveas(base)
        out = os.path.join(self.dir, "out.dxf")
        call = '{"handle":"%s",%s}' % (src.dxf.handle, args)
        run_cli("run", base, "--cmd", "offset " + call, "--save", out, cwd=self.dir)
        copies = [e for e in ezdxf.readfile(out).modelspace() if e.dxf.handle != src.dxf.handle]
        self.assertTrue(copies, call)
        return src, copies

    def test_straight_outlines_match_the_mitred_buffer(self):
        outline = [(0, 0), (40, 0), (40, 25), (22, 10), (0, 30)]
        size = 40.0
        # (distance, side point, growth of the buffer: outwards or inwards)
        for d, side, grow in [(3.0, [100, 100], 3.0), (2.0, [5, 5], -2.0)]:
            with self.subTest(d=d, side=side):
                src, copies = self.offset(lambda m: m.add_lwpolyline(outline, close=True),
                                          '"distance":%r,"side":%s' % (d, side))
                self.assertEqual(len(copies), 1)
                pts, closed = flat_points(copies[0], d)
                self.assertTrue(closed)
                want = Polygon(outline).buffer(grow, join_style=2, mitre_limit=1e6).exterior
                # Compared as open chains: rings give no reliable distance in this library.
                got = LineString(list(Polygon(pts).exterior.coords))
                self.assertLessEqual(got.hausdorff_distance(LineString(list(want.coords))), REL * size, (pts, list(want.coords)))

    def test_every_curve_copy_lies_at_the_distance(self):
        # (builder, source as shapely geometry, offset arguments, distance, tolerance)
        cases = [
            (lambda m: m.add_line((1, 2), (31, 17)), LineString([(1, 2), (31, 17)]), '"distance":2.5,"side":[0,10]',
             2.5, REL),
            (lambda m: m.add_lwpolyline([(0, 0), (10, 0), (10, 10)]), LineString([(0, 0), (10, 0), (10, 10)]),
             '"distance":1.5,"side":[5,5]', 1.5, REL),
            (lambda m: m.add_circle((5, 5), 4), Point(5, 5).buffer(4, 4096).exterior, '"through":[5,12]', 3.0, 1e-6),
            (lambda m: m.add_arc((0, 0), 10, 10, 80), None, '"distance":2,"side":[0,0]', 2.0, 1e-6),
            (lambda m: m.add_ellipse((0, 0), (8, 0), 0.5), None, '"distance":1,"side":[0,20]', 1.0, 1e-4),
            (lambda m: m.add_open_spline([(0, 0), (5, 6), (12, -2), (20, 4)]), None, '"distance":0.75,"side":[5,20]', 0.75,
             1e-4),
        ]
        for build, shape, args, d, tol in cases:
            with self.subTest(args=args):
                src, copies = self.offset(build, args)
                if shape is None:
                    shape = LineString([(v.x, v.y) for v in src.flattening(d * 1e-7)])
                for copy in copies:
                    pts, _ = flat_points(copy, d)
                    for p in pts:
                        self.assertAlmostEqual(shape.distance(Point(p)), d, delta=tol * d)


def measured_length(e):
    """The length of an entity by the reader's own geometry."""
    kind = e.dxftype()
    if kind == "LINE":
        return Vec2(e.dxf.start).distance(Vec2(e.dxf.end))
    if kind == "ARC":
        sweep = (e.dxf.end_angle - e.dxf.start_angle) % 360.0 or 360.0
        return math.radians(sweep) * e.dxf.radius
    if kind == "LWPOLYLINE":
        with e.points("xy") as pts:
            return sum(Vec2(a).distance(Vec2(b)) for a, b in zip(pts, pts[1:]))
    pts = [Vec2(v) for v in e.flattening(1e-7)]
    return sum(a.distance(b) for a, b in zip(pts, pts[1:]))


class LengthsAfterLengthen(unittest.TestCase):
    def test_new_lengths_agree_with_the_reader(self):
        # (builder, lengthen arguments besides the handle, how the length changes, tolerance)
        cases = [
            (lambda m: m.add_line((1, 1), (7, 9)), '"delta":2.5', lambda l: l + 2.5, 1e-12),
            (lambda m: m.add_line((1, 1), (7, 9)), '"percent":40,"pick":[1,1]', lambda l: l * 0.4, 1e-12),
            (lambda m: m.add_arc((0, 0), 3, 10, 100), '"deltaAngle":30', lambda l: l + math.radians(30) * 3, 1e-12),
            (lambda m: m.add_arc((0, 0), 3, 10, 100), '"total":6', lambda l: 6.0, 1e-12),
            (lambda m: m.add_lwpolyline([(0, 0), (3, 0), (3, 4), (8, 4)]), '"total":14', lambda l: 14.0, 1e-12),
            (lambda m: m.add_ellipse((0, 0), (6, 0), 0.5, 0.3, 2.0), '"delta":1.25', lambda l: l + 1.25, 1e-6),
            (lambda m: m.add_open_spline([(0, 0), (4, 5), (9, -1), (14, 3)]), '"delta":-3', lambda l: l - 3, 1e-6),
            (lambda m: m.add_open_spline([(0, 0), (4, 5), (9, -1), (14, 3)]), '"delta":2,"pick":[0,0]', lambda l: l + 2,
             1e-6),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            for i, (build, args, change, tol) in enumerate(cases):
                with self.subTest(args=args):
                    doc = ezdxf.new("R2018")
                    src = build(doc.modelspace())
                    before = measured_length(src)
                    base, out = os.path.join(tmp, f"s{i}.dxf"), os.path.join(tmp, f"o{i}.dxf")
                    doc.saveas(base)
                    call = '{"handle":"%s",%s}' % (src.dxf.handle, args)
                    run_cli("run", base, "--cmd", "lengthen " + call, "--save", out, cwd=tmp)
                    after = ezdxf.readfile(out).entitydb[src.dxf.handle]
                    self.assertAlmostEqual(measured_length(after), change(before), delta=tol * before)


if __name__ == "__main__":
    unittest.main()
