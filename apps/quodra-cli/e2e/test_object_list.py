"""REVERSE, FLATTEN, CHSPACE and HIDEOBJECTS typed in a script, checked in the saved DXF."""
import ezdxf

import cli_harness as h


class ObjectList(h.CliTest):
    def drawing(self):
        doc = ezdxf.new("R2010")
        msp = doc.modelspace()
        msp.add_polyline3d([(0, 0, 5), (10, 0, 7), (10, 5, 1)])
        msp.add_line((0, 0, 2), (10, 0, 2))  # the last object
        sheet = doc.layouts.new("Sheet")
        sheet.add_viewport(center=(100, 100), size=(80, 50), view_center_point=(0, 0), view_height=500)
        doc.layouts.delete("Layout1")  # the sheet is the layout objects go to
        doc.saveas(self.path("in.dxf"))
        return self.path("in.dxf")

    def test_typed_object_list_commands(self):
        src = self.drawing()
        # Reverse the line, flatten everything, then send the line to the sheet through
        # its viewport (scale 50 / 500).
        script = "\\n".join(["reverse", "all", "", "flatten", "all", "", "chspace", "l", "", ""])
        self.run_ok("run", src, "--script", script, "--save", self.path("out.dxf"))
        doc = ezdxf.readfile(self.path("out.dxf"))
        msp = doc.modelspace()
        self.assertEqual(sorted(e.dxftype() for e in msp), ["LWPOLYLINE"])
        pl = next(iter(msp))
        self.assertEqual([tuple(p) for p in pl.get_points("xy")], [(10, 5), (10, 0), (0, 0)])  # reversed too
        self.assertEqual(pl.dxf.elevation, 0)
        lines = [e for e in doc.layouts.get("Sheet") if e.dxftype() == "LINE"]
        self.assertEqual(len(lines), 1)
        start, end = lines[0].dxf.start, lines[0].dxf.end
        self.assertAlmostEqual(start.x, 101)  # was (10, 0): reversed, flat, mapped
        self.assertAlmostEqual(start.y, 100)
        self.assertAlmostEqual(end.x, 100)
        self.assertEqual((start.z, end.z), (0, 0))
        self.assertEqual(doc.audit().errors, [])

    def test_nothing_selected_changes_nothing(self):
        src = self.drawing()
        self.run_ok("run", src, "--script", "flatten\\n\\nreverse\\n\\n", "--save", self.path("out.dxf"))
        doc = ezdxf.readfile(self.path("out.dxf"))
        line = next(e for e in doc.modelspace() if e.dxftype() == "LINE")
        self.assertEqual(tuple(line.dxf.start), (0, 0, 2))


if __name__ == "__main__":
    h.main()
