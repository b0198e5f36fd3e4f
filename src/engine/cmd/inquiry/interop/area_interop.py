# Areas, perimeters and centroids of `shapes` and `area` checked by an independent
# geometry library: the shapes are read back from the file quodra-cli saved, by an
# independent DXF reader, and measured again; both must agree within 1e-9 relative.
import json, os, sys, unittest

import ezdxf
from shapely.geometry import Polygon

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
REL = 1e-9

SHAPES = {
    "square": [(0, 0), (10, 0), (10, 10), (0, 10)],
    "clockwise L": [(20, 0), (20, 8), (23, 8), (23, 3), (27, 3), (27, 0)],
    "triangle": [(-5.5, 1.25), (-1.125, 2.0), (-3.0, 7.75)],
    "far away": [(1e6, 1e6), (1e6 + 0.5, 1e6), (1e6 + 0.5, 1e6 + 0.25), (1e6, 1e6 + 0.25)],
}
HATCH_OUTER = [(40, 0), (50, 0), (50, 10), (40, 10)]
HATCH_HOLE = [(44, 4), (46, 4), (46, 6), (44, 6)]


def close(a, b):
    return abs(a - b) <= REL * max(abs(a), abs(b), 1e-300)


class AreasAgreeWithShapely(librecad_print.PrintedFilesTestCase):

    def test_shapes_and_area_agree(self):
        doc = ezdxf.new()
        msp = doc.modelspace()
        handles = {}
        for name, pts in SHAPES.items():
            handles[name] = msp.add_lwpolyline(pts, close=True).dxf.handle
        hatch = msp.add_hatch()
        hatch.paths.add_polyline_path(HATCH_OUTER, is_closed=True)
        hatch.paths.add_polyline_path(HATCH_HOLE, is_closed=True)
        src = os.path.join(self.dir, "in.dxf")
        out = os.path.join(self.dir, "out.dxf")
        doc.saveas(src)
        script = ["--cmd", "shapes {}"]
        for h in [*handles.values(), hatch.dxf.handle]:
            script += ["--cmd", "area " + json.dumps({"handle": h})]
        results = cli_run.json_lines(cli_run.run(CLI, "run", src, *script, "--save", out, cwd=self.dir))
        shapes = {s["handle"]: s for s in results[0]["shapes"]}
        areas = results[1:]

        saved = ezdxf.readfile(out)
        for (name, h), ours in zip(handles.items(), areas):
            with self.subTest(name):
                pl = saved.entitydb[h]
                self.assertEqual(pl.dxftype(), "LWPOLYLINE")
                poly = Polygon([tuple(p[:2]) for p in pl.get_points()])
                record = shapes[h]
                for value in (record["area"], ours["area"]):
                    self.assertTrue(close(value, poly.area), (value, poly.area))
                for value in (record["perimeter"], ours["perimeter"]):
                    self.assertTrue(close(value, poly.length), (value, poly.length))
                c = poly.centroid
                self.assertTrue(close(record["centroid"][0], c.x) and close(record["centroid"][1], c.y),
                                (record["centroid"], c.wkt))
                self.assertEqual(record["winding"], "ccw" if poly.exterior.is_ccw else "cw")

        with self.subTest("hatch with a hole"):
            saved_hatch = next(iter(saved.modelspace().query("HATCH")))
            loops = [[(v[0], v[1]) for v in path.vertices] for path in saved_hatch.paths]
            outer = max(loops, key=lambda l: Polygon(l).area)
            holes = [l for l in loops if l is not outer]
            poly = Polygon(outer, holes)
            self.assertTrue(close(areas[-1]["area"], poly.area), (areas[-1]["area"], poly.area))
            self.assertTrue(close(areas[-1]["perimeter"], poly.length), (areas[-1]["perimeter"], poly.length))


if __name__ == "__main__":
    unittest.main()
