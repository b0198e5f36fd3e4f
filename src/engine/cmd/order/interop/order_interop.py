#!/usr/bin/python3
"""Objects moved in the draw order and properties matched with quodra-cli (argv[1]),
saved to DXF and read back by an independent library: the order it reads the model
space in is the order asked for, whatever the handles; matched lines carry the
source's layer, colour and linetype; every saved file passes ezdxf's audit and is
printed by LibreCAD."""
import json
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


def cmd(name, args):
    return ["--cmd", name + " " + json.dumps(args)]


def redraw_order(doc):
    """The model space as drawn: by the sort table when there is one, else as stored."""
    sort = dict(doc.modelspace().get_redraw_order())
    entities = list(doc.modelspace())
    if not sort:
        return [e.dxf.handle for e in entities]
    return [e.dxf.handle for e in sorted(entities, key=lambda e: int(sort.get(e.dxf.handle, e.dxf.handle), 16))]


class ReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def base(self):
        doc = ezdxf.new("R2018")
        msp = doc.modelspace()
        handles = [msp.add_line((i, 0), (i, 5)).dxf.handle for i in range(6)]
        msp.add_text("note", dxfattribs={"insert": (0, 6)})
        hatch = msp.add_hatch(color=3)
        hatch.paths.add_polyline_path([(0, 0), (5, 0), (5, 5)], is_closed=True)
        path = os.path.join(self.dir, "base.dxf")
        doc.saveas(path)
        return path, handles, hatch.dxf.handle

    def test_draw_order(self):
        base, h, hatch = self.base()
        out = os.path.join(self.dir, "order_out.dxf")
        results = cli_run.json_lines(cli_run.run(
            CLI, "run", base,
            *cmd("draworder", {"order": "front", "handles": [h[4], h[1]]}),
            *cmd("draworder", {"order": "above", "handles": [h[5]], "reference": [h[0]]}),
            *cmd("draworder", {"order": "under", "handles": [h[2]], "reference": [h[3], h[0]]}),
            *cmd("hatchtoback", {}),
            *cmd("texttofront", {"objects": "text"}),
            "--save", out, cwd=self.dir))
        self.assertEqual([r.get("moved") for r in results if "moved" in r], [2, 1, 1, 1, 1])
        doc = read_clean(self, out)
        order = redraw_order(doc)
        text = doc.modelspace().query("TEXT")[0].dxf.handle
        want = [hatch, h[2], h[0], h[5], h[3], h[1], h[4], text]
        self.assertEqual(order, want)
        # The order travels in the sort table too: drawn by its sort handles, the model
        # space comes out the same, whatever order the entities stand in the file.
        self.assertTrue(doc.modelspace().get_redraw_order())
        self.assertEqual([e.dxf.handle for e in doc.modelspace().entities_in_redraw_order()], want)
        table = doc.block_records.get("*Model_Space").get_extension_dict()["ACAD_SORTENTS"]
        self.assertEqual(table.dxftype(), "SORTENTSTABLE")

    def test_matched_properties(self):
        doc = ezdxf.new("R2018")
        msp = doc.modelspace()
        doc.layers.add("Walls")
        src = msp.add_line((0, 0), (1, 0), dxfattribs={"layer": "Walls", "color": 1, "linetype": "DASHED"})
        a = msp.add_line((0, 1), (1, 1))
        b = msp.add_line((0, 2), (1, 2))
        base = os.path.join(self.dir, "match.dxf")
        doc.saveas(base)
        out = os.path.join(self.dir, "match_out.dxf")
        results = cli_run.json_lines(cli_run.run(
            CLI, "run", base,
            *cmd("matchprop", {"source": src.dxf.handle, "targets": [a.dxf.handle]}),
            *cmd("matchprop", {"source": src.dxf.handle, "targets": [b.dxf.handle], "properties": ["color"]}),
            "--save", out, cwd=self.dir))
        self.assertEqual([r["changed"] for r in results if "changed" in r], [1, 1])
        got = read_clean(self, out)
        ga, gb = got.entitydb[a.dxf.handle], got.entitydb[b.dxf.handle]
        self.assertEqual((ga.dxf.layer, ga.dxf.color, ga.dxf.linetype), ("Walls", 1, "DASHED"))
        self.assertEqual((gb.dxf.layer, gb.dxf.color), ("0", 1))
        self.assertNotEqual(gb.dxf.get("linetype", "BYLAYER").upper(), "DASHED")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
