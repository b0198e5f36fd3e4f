# Attribute definitions and attribute edits made by `quodra-cli run`, read back by an
# independent DXF reader: tags, values, positions and the invisible and constant flags of
# the ATTDEFs and of the ATTRIBs that follow each INSERT, and every saved file passes the
# reader's audit.
import json, math, os, sys, unittest

import ezdxf
from ezdxf.math import Vec2

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
TOL = 1e-9


def block_drawing(with_new_definition=False):
    """Block B (PART, invisible SIZE, constant K) and two references with their values."""
    doc = ezdxf.new("R2010")
    b = doc.blocks.new("B", base_point=(0, 0))
    b.add_line((0, 0), (4, 0))
    b.add_attdef("PART", (0, -1), dxfattribs={"height": 0.5}).dxf.text = "p"
    b.add_attdef("SIZE", (0, -2), dxfattribs={"height": 0.5, "flags": 1}).dxf.text = "s"
    b.add_attdef("K", (0, -3), dxfattribs={"height": 0.5, "flags": 2}).dxf.text = "k"
    msp = doc.modelspace()
    refs = [msp.add_blockref("B", (0, 0)), msp.add_blockref("B", (10, 5), dxfattribs={"rotation": 90})]
    for ref, (part, size) in zip(refs, [("A1", "M8"), ("A2", "M10")]):
        ref.add_auto_attribs({"PART": part, "SIZE": size})
        ref.delete_attrib("K")  # constant definitions give references no attribute
    if with_new_definition:
        b.add_attdef("NEW", (0, -4), dxfattribs={"height": 0.5}).dxf.text = "fresh"
    return doc, [r.dxf.handle for r in refs]


class AttributesReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def run_cli(self, name, doc, *steps):
        src = os.path.join(self.dir, f"{name}-in.dxf")
        out = os.path.join(self.dir, f"{name}-out.dxf")
        doc.saveas(src)
        args = ["run", src]
        for kind, text in steps:
            if kind == "--script":  # a script file, so that lines may begin with '-'
                kind, path = "--script-file", os.path.join(self.dir, f"{name}.scr")
                with open(path, "w") as f:
                    f.write(text)
                text = path
            args.append(f"{kind}={text}")
        results = cli_run.json_lines(cli_run.run(CLI, *args, "--save", out, cwd=self.dir))
        saved = ezdxf.readfile(out)
        auditor = saved.audit()
        self.assertFalse(auditor.has_errors, [str(e) for e in auditor.errors])
        return saved, results

    def attribs(self, saved):
        return [[(a.dxf.tag, a.dxf.text, Vec2(a.dxf.insert), a.is_invisible, a.is_const) for a in ref.attribs]
                for ref in saved.modelspace().query("INSERT")]

    def test_attdef_calls_write_tags_flags_and_places(self):
        doc = ezdxf.new("R2010")
        cmds = [("--cmd", "attdef " + json.dumps(a)) for a in (
            {"tag": " part ", "at": [1, 2], "default": "P-1", "invisible": True},
            {"tag": "k", "at": [1, 0], "constant": True, "default": "fixed", "height": 2},
            {"tag": "below", "alignBelow": True},
        )]
        saved, results = self.run_cli("attdef", doc, *cmds)
        defs = {d.dxf.tag: d for d in saved.modelspace().query("ATTDEF")}
        self.assertEqual(sorted(defs), ["BELOW", "K", "PART"])
        self.assertTrue(defs["PART"].is_invisible)
        self.assertFalse(defs["PART"].is_const)
        self.assertEqual(defs["PART"].dxf.text, "P-1")
        self.assertTrue(defs["K"].is_const)
        self.assertEqual(Vec2(defs["PART"].dxf.insert), Vec2(1, 2))
        # one line (5/3 of the previous height) under the last definition
        self.assertTrue(Vec2(defs["BELOW"].dxf.insert).isclose(Vec2(1, -10 / 3), abs_tol=TOL))
        self.assertEqual(results[-1]["handle"], defs["BELOW"].dxf.handle)

    def test_attedit_and_global_replace_change_values_only(self):
        doc, (h1, h2) = block_drawing()
        before = self.attribs(doc)
        saved, results = self.run_cli(
            "attedit", doc,
            ("--cmd", "attedit " + json.dumps({"handle": h1, "values": {"part": "X1", "Extra": 1}})),
            ("--cmd", "-attedit " + json.dumps({"find": "M", "replace": "W"})),
        )
        self.assertEqual(results[0], {"changed": 1, "unknownTags": ["Extra"]})
        self.assertEqual(results[1], {"changed": 2})
        after = self.attribs(saved)
        self.assertEqual([[(t, v) for t, v, *_ in ref] for ref in after],
                         [[("PART", "X1"), ("SIZE", "W8")], [("PART", "A2"), ("SIZE", "W10")]])
        for old, new in zip(before, after):
            for a, b in zip(old, new):
                self.assertTrue(a[2].isclose(b[2], abs_tol=TOL))
                self.assertEqual(a[3:], b[3:])

    def test_attsync_rebuilds_references_from_the_definitions(self):
        doc, _ = block_drawing(with_new_definition=True)
        saved, results = self.run_cli("attsync", doc, ("--cmd", 'attsync {"name": "b"}'))
        self.assertEqual(results[-1], {"block": "B", "references": 2})
        refs = self.attribs(saved)
        self.assertEqual([[(t, v, inv, const) for t, v, _, inv, const in ref] for ref in refs],
                         [[("PART", "A1", False, False), ("SIZE", "M8", True, False), ("NEW", "fresh", False, False)],
                          [("PART", "A2", False, False), ("SIZE", "M10", True, False), ("NEW", "fresh", False, False)]])
        # the second reference is turned a quarter about (10, 5): block (0, -4) lands on (14, 5)
        self.assertTrue(refs[0][2][2].isclose(Vec2(0, -4), abs_tol=TOL))
        self.assertTrue(refs[1][2][2].isclose(Vec2(14, 5), abs_tol=TOL))

    def test_typed_attdef_and_attsync_in_a_script(self):
        doc, _ = block_drawing(with_new_definition=True)
        script = "\n".join(["attdef", "", "serial", "Serial number?", "S-0", "3,4", "0.5", "0",
                             "attsync", "N", "b"]) + "\n"
        saved, _ = self.run_cli("typed-attdef", doc, ("--script", script))
        (d,) = saved.modelspace().query("ATTDEF")
        self.assertEqual((d.dxf.tag, d.dxf.prompt, d.dxf.text), ("SERIAL", "Serial number?", "S-0"))
        self.assertEqual(Vec2(d.dxf.insert), Vec2(3, 4))
        self.assertAlmostEqual(d.dxf.height, 0.5)
        self.assertEqual([[t for t, *_ in ref] for ref in self.attribs(saved)], [["PART", "SIZE", "NEW"]] * 2)

    def test_typed_global_edit_in_a_script(self):
        doc, _ = block_drawing()
        script = "\n".join(["-attedit", "N", "N", "", "PART", "", "A", "Z"]) + "\n"
        saved, _ = self.run_cli("typed", doc, ("--script", script))
        self.assertEqual([[v for _, v, *_ in ref] for ref in self.attribs(saved)], [["Z1", "M8"], ["Z2", "M10"]])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
