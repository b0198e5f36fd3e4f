# Constraints added through `quodra-cli` travel with the drawing: the saved DXF is
# audit clean for an independent DXF reader, every stored constraint holds on the
# geometry that reader sees (re-evaluated with numpy), a parameter change moves the
# geometry where numpy computes it, and the constraints come back unchanged after a
# DWG save and open.
import json, os, sys, tempfile, unittest

import ezdxf
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
import dxf_audit  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))


def payload(doc):
    record = doc.rootdict["VANTEL_CONSTRAINTS"]
    return json.loads("".join(value for code, value in record.tags if code == 1))


def geometry(doc):
    """Unknown-style geometry by handle (decimal, as the payload names entities)."""
    out = {}
    for e in doc.modelspace():
        h = int(e.dxf.handle, 16)
        if e.dxftype() == "LINE":
            out[h] = ("line", np.array(e.dxf.start.vec2), np.array(e.dxf.end.vec2))
        elif e.dxftype() == "CIRCLE":
            out[h] = ("circle", np.array(e.dxf.center.vec2), e.dxf.radius)
    return out


def point(geo, ref):
    g, sub = geo[ref["handle"]], ref["sub"]["kind"]
    if g[0] == "line":
        return {"start": g[1], "end": g[2], "mid": (g[1] + g[2]) / 2}[sub]
    return g[1]


def residuals(c, geo, values):
    """The rows that are zero when the constraint holds, from the independent reader's geometry."""
    kind, refs = c["kind"], c["refs"]
    unit = lambda v: v / np.linalg.norm(v)
    cross = lambda a, b: a[0] * b[1] - a[1] * b[0]
    if kind == "fix":
        return []  # checked against the known fixed position after the change below
    if kind == "coincident":
        return list(point(geo, refs[0]) - point(geo, refs[1]))
    if kind in ("horizontal", "vertical"):
        _, a, b = geo[refs[0]["handle"]]
        return [a[1] - b[1]] if kind == "horizontal" else [a[0] - b[0]]
    if kind == "perpendicular":
        (_, a0, a1), (_, b0, b1) = geo[refs[0]["handle"]], geo[refs[1]["handle"]]
        return [np.dot(unit(a1 - a0), unit(b1 - b0))]
    if kind == "tangent":
        (_, p0, p1), (_, c0, r) = geo[refs[0]["handle"]], geo[refs[1]["handle"]]
        return [abs(cross(unit(p1 - p0), c0 - p0)) - r]
    if kind == {"distance": "aligned"}:
        _, a, b = geo[refs[0]["handle"]]
        return [np.linalg.norm(b - a) - values[c["name"]]]
    if kind == "radius":
        return [geo[refs[0]["handle"]][2] - values[c["name"]]]
    raise AssertionError(f"no check for {kind}")


class ConstraintsReadBack(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_cli(self, *args):
        return cli_run.json_lines(cli_run.run(CLI, *args, cwd=self.dir))

    def test_constraints_hold_move_and_survive_dwg(self):
        drawn = self.run_cli("run", "--cmd", 'line {"points":[[0,0],[9,0.5]]}', "--cmd", 'line {"points":[[9.2,0],[9,4]]}',
                             "--cmd", 'circle {"center":[4,2.5],"radius":1.5}', "--save", self.path("base.dxf"))
        a, b, c = (r["handles"][0] if "handles" in r else r["handle"] for r in drawn[:3])
        calls = [
            f'gcfix {{"h1":"{a}","p1":"start"}}',
            f'gchorizontal {{"h1":"{a}"}}',
            f'gccoincident {{"h1":"{a}","p1":"end","h2":"{b}","p2":"start"}}',
            f'gcperpendicular {{"h1":"{a}","h2":"{b}"}}',
            f'dimconstraint {{"h1":"{a}","value":10,"name":"width"}}',
            f'dimconstraint {{"h1":"{b}","expr":"width/2","name":"height"}}',
            f'gctangent {{"h1":"{a}","h2":"{c}"}}',
            f'dcradius {{"h1":"{c}","expr":"width/8","name":"r"}}',
        ]
        args = ["run", self.path("base.dxf")]
        for call in calls:
            args += ["--cmd", call]
        self.run_cli(*args, "--save", self.path("constrained.dxf"))
        self.run_cli("run", self.path("constrained.dxf"), "--cmd", 'parameters {"name":"width","value":16}',
                     "--save", self.path("changed.dxf"))
        self.run_cli("run", self.path("changed.dxf"), "--save", self.path("changed.dwg"))
        self.run_cli("run", self.path("changed.dwg"), "--save", self.path("reopened.dxf"))

        for name in ("constrained.dxf", "changed.dxf", "reopened.dxf"):
            doc = dxf_audit.read_clean(self, self.path(name))
            stored = payload(doc)
            self.assertEqual(len(stored["constraints"]), len(calls), name)
            width = float(next(k["expr"] for k in stored["constraints"] if k["name"] == "width"))
            values = {"width": width, "height": width / 2, "r": width / 8}
            geo = geometry(doc)
            scale = max(1.0, max(np.max(np.abs(np.concatenate([np.ravel(x) for x in g[1:]]))) for g in geo.values()))
            for k in stored["constraints"]:
                for row in residuals(k, geo, values):
                    self.assertLessEqual(abs(row), 1e-9 * scale, f"{name}: {k}")

        # After the change: the fixed start stays, the horizontal line is 16 long, the
        # perpendicular one rises from its end by 8, and the circle of radius 2 touches
        # the first line on the side where it started.
        geo = geometry(ezdxf.readfile(self.path("changed.dxf")))
        ha, hb, hc = int(a, 16), int(b, 16), int(c, 16)
        np.testing.assert_allclose(geo[ha][1], [0, 0], atol=1e-9)
        np.testing.assert_allclose(geo[ha][2], [16, 0], atol=1e-9)
        np.testing.assert_allclose(geo[hb][1], [16, 0], atol=1e-9)
        np.testing.assert_allclose(geo[hb][2], [16, 8], atol=1e-9)
        self.assertAlmostEqual(geo[hc][2], 2.0, delta=1e-9)
        self.assertAlmostEqual(geo[hc][1][1], 2.0, delta=1e-9)

        before_dwg = payload(ezdxf.readfile(self.path("changed.dxf")))
        after_dwg = payload(ezdxf.readfile(self.path("reopened.dxf")))
        self.assertEqual(before_dwg["constraints"], after_dwg["constraints"])


if __name__ == "__main__":
    unittest.main()
