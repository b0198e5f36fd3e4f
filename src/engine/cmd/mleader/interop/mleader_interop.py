#!/usr/bin/python3
"""Multileaders made and edited with quodra-cli (argv[1]), typed and by structured call,
are saved to DXF and read back by an independent library: their leader lines, landing,
text or block content and style are what the commands made; every saved file passes
ezdxf's audit and is printed by LibreCAD."""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
from dxf_audit import read_clean  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
TOL = 1e-9


def cmd(name, args):
    return ["--cmd=" + name + " " + json.dumps(args)]


def script(*lines):
    return ["--script", "\n".join(lines) + "\n"]


def mleaders(doc):
    return list(doc.modelspace().query("MULTILEADER"))


def xy(v):
    return (round(v.x, 9), round(v.y, 9))


def leader_lines(ml):
    """Each leader line as its vertices (x, y) followed by the landing it runs to."""
    return [[xy(v) for v in line.vertices] + [xy(leader.last_leader_point)]
            for leader in ml.context.leaders for line in leader.lines]


def style_name(doc, ml):
    # A multileader style's name is its entry in the style dictionary; the record's own
    # name group is left empty.
    styles = doc.rootdict["ACAD_MLEADERSTYLE"]
    for name, handle in styles.items():
        if (handle if isinstance(handle, str) else handle.dxf.handle) == ml.dxf.style_handle:
            return name
    return None


class MultileadersReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def save(self, name, *steps):
        out = os.path.join(self.dir, name + "_out.dxf")
        cli_run.run(CLI, "run", *steps, "--save", out, cwd=self.dir)
        return read_clean(self, out)

    def test_typed_and_called_multileaders_with_added_and_removed_leaders(self):
        doc = self.save("made",
                        *cmd("mleader", {"points": [[0, 0], [5, 5], [10, 5]], "text": "called"}),
                        *script("MLEADER", "0,20", "10,25", "typed text",
                                "MLEADEREDIT", "L", "20,10", "20,30", "R", "20,9", ""))
        called, typed = mleaders(doc)
        self.assertEqual(leader_lines(called), [[(0, 0), (5, 5), (10, 5)]])
        self.assertEqual(called.context.mtext.default_content, "called")
        self.assertEqual(leader_lines(typed), [[(0, 20), (10, 25)], [(20, 30), (10, 25)]])
        self.assertEqual(typed.context.mtext.default_content, "typed text")
        self.assertEqual(style_name(doc, typed), "Standard")

    def test_aligned_multileaders(self):
        doc = self.save("aligned",
                        *cmd("mleader", {"points": [[0, 0], [4, 9]], "text": "a"}),
                        *cmd("mleader", {"points": [[1, 0], [2, 3]], "text": "b"}),
                        *cmd("mleader", {"points": [[2, 0], [7, 1]], "text": "c"}),
                        *script("MLEADERALIGN", "ALL", "", "D", "20,0", "20,30"))
        landings = sorted(xy(m.context.leaders[0].last_leader_point)[::-1] for m in mleaders(doc))
        self.assertEqual(landings, [(0, 20), (15, 20), (30, 20)])
        for ml in mleaders(doc):
            landing = ml.context.leaders[0].last_leader_point
            self.assertGreater(ml.context.mtext.insert.x, landing.x)
            self.assertAlmostEqual(ml.context.mtext.insert.y, landing.y, delta=TOL)

    def test_collected_block_multileaders(self):
        line = cmd("line", {"points": [[0, 0], [2, 1]]})
        [made] = cli_run.json_lines(cli_run.run(CLI, "run", *line, cwd=self.dir))
        steps = line + cmd("block", {"name": "BOX", "base": [0, 0], "handles": made["handles"], "keep": "delete"})
        for x in (0, 10, 20):
            steps += cmd("mleader", {"points": [[x, 0], [x + 3, 4]], "block": "box"})
        doc = self.save("collected", *steps, *script("MLEADERCOLLECT", "ALL", "", "V", "50,50"))
        [ml] = mleaders(doc)
        self.assertEqual(ml.context.block.block_record_handle, doc.blocks.get("BOX").block_record.dxf.handle)
        self.assertEqual(len(leader_lines(ml)), 3)
        self.assertEqual({tuple(line[-1]) for line in leader_lines(ml)}, {(50, 50)})
        inserts = list(doc.modelspace().query("INSERT"))
        self.assertEqual([i.dxf.name for i in inserts], ["BOX", "BOX"])
        # A column hanging from the location: each block below the one before.
        self.assertGreater(inserts[0].dxf.insert.y, inserts[1].dxf.insert.y)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
