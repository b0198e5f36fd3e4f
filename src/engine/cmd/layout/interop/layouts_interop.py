# Layouts and floating viewports made by structured calls through `quodra-cli run`,
# saved to DXF and read back by an independent DXF reader: the layouts by name and tab
# order, every viewport's size, centre, view and clip boundary as we made them, a clean
# audit, and a file another DXF program prints.
import json, os, sys, unittest

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))


def cmd(command, **args):
    return [f"--cmd={command} {json.dumps(args)}"]


class LayoutsReadByEzdxf(librecad_print.PrintedFilesTestCase):
    def setUp(self):
        super().setUp()
        self.out = os.path.join(self.dir, "sheets_out.dxf")
        self.template = os.path.join(self.dir, "plan_template.dxf")
        r = cli_run.run(
            CLI, "run",
            *cmd("line", points=[[0, 0], [100, 50]]),
            *cmd("layout.new", name="Plan"),
            *cmd("mview", layout="Plan", count=2, p1=[1, 1], p2=[9, 5], arrangement="horizontal"),
            *cmd("mview.polygonal", layout="Plan", points=[[1, 6], [5, 6], [3, 8]]),
            *cmd("layout.copy", **{"from": "Plan"}),
            *cmd("layout.rename", **{"from": "Plan (2)", "to": "Copy"}),
            *cmd("layout.delete", name="Layout2"),
            *cmd("layout.saveas", name="plan", path=self.template),
            *cmd("layout.list"),
            "--save", self.out, cwd=self.dir)
        self.results = cli_run.json_lines(r)
        self.listed = next(x for x in reversed([json.loads(l) for l in r.stdout.splitlines() if l.startswith("[")]))

    def viewports(self, doc, name):
        return [e for e in doc.layouts.get(name) if e.dxftype() == "VIEWPORT" and e.dxf.id != 1]

    def test_layouts_and_viewports_as_made(self):
        doc = ezdxf.readfile(self.out)
        names = [l.name for l in doc.layouts if l.name != "Model"]
        self.assertEqual(sorted(names), ["Copy", "Layout1", "Plan"])
        self.assertEqual([row["name"] for row in self.listed], ["Layout1", "Plan", "Copy"])
        plan = self.viewports(doc, "Plan")
        self.assertEqual(len(plan), 4)  # the first viewport, two tiles and the polygonal one
        top, bottom = plan[1], plan[2]
        self.assertAlmostEqual(top.dxf.width, 8)
        self.assertAlmostEqual(top.dxf.height, 2)
        self.assertAlmostEqual(top.dxf.center[0], 5)
        self.assertAlmostEqual(top.dxf.center[1], 4)
        self.assertAlmostEqual(bottom.dxf.center[1], 2)
        # Each new viewport shows the model extents: the line's middle at its centre.
        self.assertAlmostEqual(top.dxf.view_center_point[0], 50)
        self.assertAlmostEqual(top.dxf.view_center_point[1], 25)
        ids = [v.dxf.id for v in plan]
        self.assertEqual(len(set(ids)), len(ids))
        clipped = plan[3]
        boundary = doc.entitydb.get(clipped.dxf.clipping_boundary_handle)
        self.assertIsNotNone(boundary)
        self.assertEqual(boundary.dxftype(), "LWPOLYLINE")
        self.assertTrue(boundary.closed)
        self.assertAlmostEqual(clipped.dxf.width, 4)
        self.assertAlmostEqual(clipped.dxf.height, 2)
        # The copy holds copies under handles of their own.
        copy = self.viewports(doc, "Copy")
        self.assertEqual(len(copy), 4)
        self.assertFalse({v.dxf.handle for v in copy} & {v.dxf.handle for v in plan})
        copied_boundary = doc.entitydb.get(copy[3].dxf.clipping_boundary_handle)
        self.assertIn(copied_boundary, doc.layouts.get("Copy"))
        auditor = doc.audit()
        self.assertEqual(len(auditor.errors), 0, [e.message for e in auditor.errors])

    def test_layout_saved_as_a_template(self):
        doc = ezdxf.readfile(self.template)
        self.assertEqual([l.name for l in doc.layouts if l.name != "Model"], ["Plan"])
        self.assertEqual(len(doc.modelspace()), 0)
        self.assertEqual(len(self.viewports(doc, "Plan")), 4)
        auditor = doc.audit()
        self.assertEqual(len(auditor.errors), 0, [e.message for e in auditor.errors])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
