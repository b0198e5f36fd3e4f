#!/usr/bin/python3
"""Blocks made with quodra-cli (argv[1]) read back by an independent library: a block
defined from objects holds them, a reference inserted with attribute values carries
its ATTRIBs where the reference's transform puts the definitions, a written block is a
drawing of its own; every saved file passes ezdxf's audit and is printed by LibreCAD."""
import json
import os
import subprocess
import sys
import unittest

import ezdxf
from ezdxf.math import Vec2

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
from dxf_audit import read_clean  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
DWG_READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                          "dwg-reader", "read_dwg.mjs")
TOL = 1e-6


def run_cli(*args, cwd):
    return cli_run.json_lines(cli_run.run(CLI, *args, cwd=cwd))


class ReadByEzdxf(librecad_print.PrintedFilesTestCase):
    printed = "*.dxf"

    def source(self):
        doc = ezdxf.new("R2018")
        door = doc.blocks.new("DOOR", base_point=(1, 0))
        door.add_line((1, 0), (3, 0))
        door.add_circle((2, 2), 0.5)
        door.add_attdef("TAG", insert=(2, 1), text="default", dxfattribs={"height": 0.25})
        door.add_attdef("MAKER", insert=(2, 1.5), text="acme", dxfattribs={"height": 0.25})
        msp = doc.modelspace()
        a = msp.add_line((0, 0), (10, 0))
        b = msp.add_line((0, 0), (0, 10))
        path = os.path.join(self.dir, "blocks_base.dxf")
        doc.saveas(path)
        return path, a.dxf.handle, b.dxf.handle

    def test_insert_block_and_wblock(self):
        base, a, b = self.source()
        out = os.path.join(self.dir, "blocks_out.dxf")
        written = os.path.join(self.dir, "door_written.dxf")
        results = run_cli(
            "run", base,
            "--cmd", "insert " + json.dumps({"name": "door", "at": [10, 5], "scale": 2, "rotation": 30,
                                             "attribs": {"tag": "W-1"}}),
            "--cmd", "block " + json.dumps({"name": "Frame", "base": [0, 0], "handles": [a, b]}),
            "--cmd", "insert " + json.dumps({"name": "Frame", "at": [50, 50], "scale": [2, 3]}),
            "--cmd", "wblock " + json.dumps({"path": written, "name": "DOOR"}),
            "--cmd", "minsert " + json.dumps({"name": "DOOR", "at": [100, 0], "rows": 3, "columns": 2,
                                              "rowSpacing": 4, "columnSpacing": 6}),
            "--save", out, cwd=self.dir)
        door_ref, frame, frame_ref, wb, grid = results
        result = read_clean(self, out)
        msp = result.modelspace()
        refs = {e.dxf.handle: e for e in msp.query("INSERT")}
        self.assertEqual(set(refs), {door_ref["handle"], frame["insert"], frame_ref["handle"], grid["handle"]})
        arrayed = refs[grid["handle"]]
        self.assertEqual((arrayed.dxf.row_count, arrayed.dxf.column_count), (3, 2))
        self.assertEqual((arrayed.dxf.row_spacing, arrayed.dxf.column_spacing), (4, 6))
        self.assertEqual(len(list(arrayed.multi_insert())), 6)

        door = refs[door_ref["handle"]]
        self.assertEqual(door.dxf.name, "DOOR")
        self.assertAlmostEqual(door.dxf.rotation, 30, places=9)
        values = {att.dxf.tag: att.dxf.text for att in door.attribs}
        self.assertEqual(values, {"TAG": "W-1", "MAKER": "acme"})
        # Each ATTRIB lies where the reference's own transform puts its definition.
        m = door.matrix44()
        defs = {d.dxf.tag: d for d in result.blocks["DOOR"].query("ATTDEF")}
        for att in door.attribs:
            expected = Vec2(m.transform(defs[att.dxf.tag].dxf.insert))
            self.assertTrue(Vec2(att.dxf.insert).isclose(expected, abs_tol=TOL), att.dxf.tag)
            self.assertAlmostEqual(att.dxf.height, 0.5, places=9)

        self.assertNotIn(a, result.entitydb)
        frame_block = result.blocks["Frame"]
        self.assertEqual(sorted(e.dxftype() for e in frame_block), ["LINE", "LINE"])
        big = refs[frame_ref["handle"]]
        self.assertEqual((big.dxf.xscale, big.dxf.yscale), (2, 3))
        # The virtual entities of the reference land where its scale puts them.
        ends = sorted((round(e.dxf.end.x, 9), round(e.dxf.end.y, 9)) for e in big.virtual_entities())
        self.assertEqual(ends, [(50, 80), (70, 50)])

        self.assertEqual(wb["entities"], 4)
        alone = read_clean(self, written)
        kinds = sorted(e.dxftype() for e in alone.modelspace())
        self.assertEqual(kinds, ["ATTDEF", "ATTDEF", "CIRCLE", "LINE"])
        line = alone.modelspace().query("LINE").first
        self.assertTrue(Vec2(line.dxf.start).isclose((0, 0)) and Vec2(line.dxf.end).isclose((2, 0)))
        self.assertIn("DOOR", alone.blocks)

    def test_wblock_to_dwg(self):
        base, _, _ = self.source()
        written = os.path.join(self.dir, "door.dwg")
        [wb] = run_cli("run", base, "--cmd", "wblock " + json.dumps({"path": written, "name": "DOOR"}), cwd=self.dir)
        self.assertEqual(wb["entities"], 4)
        r = subprocess.run(["node", DWG_READER, written], capture_output=True, text=True, timeout=120)
        read = json.loads(r.stdout.strip().splitlines()[-1])
        self.assertLess(read["error"], 128, read)
        kinds = read["kinds"]
        self.assertEqual((kinds.get("LINE"), kinds.get("CIRCLE"), kinds.get("ATTDEF")), (1, 1, 2), kinds)

    def test_drawing_file_inserted_as_block(self):
        base, _, _ = self.source()
        out = os.path.join(self.dir, "file_out.dxf")
        results = run_cli("run", "--cmd", "insert " + json.dumps({"file": base, "at": [0, 0], "rotation": 90}),
                          "--save", out, cwd=self.dir)
        result = read_clean(self, out)
        ref = result.entitydb[results[0]["handle"]]
        self.assertEqual(ref.dxf.name, "blocks_base")
        inner = result.blocks["blocks_base"]
        self.assertEqual(sorted(e.dxftype() for e in inner), ["LINE", "LINE"])
        self.assertIn("DOOR", result.blocks)
        # The file's units (ezdxf: metres) scale the reference into the drawing's.
        metres = {1: 0.0254, 2: 0.3048, 4: 0.001, 5: 0.01, 6: 1.0}
        f = metres[ezdxf.readfile(base).header["$INSUNITS"]] / metres[result.header["$INSUNITS"]]
        self.assertAlmostEqual(ref.dxf.xscale, f, places=12)
        ends = sorted((round(e.dxf.end.x / f, 9) + 0.0, round(e.dxf.end.y / f, 9) + 0.0)
                      for e in ref.virtual_entities())
        self.assertEqual(ends, [(-10, 0), (0, 10)])


if __name__ == "__main__":
    unittest.main()
