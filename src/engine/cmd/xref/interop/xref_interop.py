# External references read back by an independent DXF reader: a drawing attached by
# quodra-cli is saved as an xref block record carrying its path and type; after binding,
# the reference is an ordinary block whose dependent layers and linetypes carry their
# bound names, and the file passes the reader's audit.
import json, os, sys, tempfile, unittest

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))


def part_drawing(path):
    doc = ezdxf.new("R2010", setup=True)
    doc.layers.add("WALLS", linetype="DASHED", color=1)
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "WALLS"})
    msp.add_line((0, 0), (0, 10))
    doc.header["$INSBASE"] = (2, 3, 0)
    doc.saveas(path)


class XrefsReadByEzdxf(unittest.TestCase):

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        part_drawing(os.path.join(self.dir, "part.dxf"))
        ezdxf.new("R2010").saveas(os.path.join(self.dir, "host.dxf"))

    def tearDown(self):
        self.tmp.cleanup()

    def run_cli(self, out, *commands):
        args = ["run", "host.dxf"]
        for name, call in commands:
            args += ["--cmd", f"{name} {json.dumps(call)}"]
        cli_run.run(CLI, *args, "--save", out, cwd=self.dir)
        return ezdxf.readfile(os.path.join(self.dir, out))

    def test_attached_and_overlaid_xrefs_keep_their_paths(self):
        doc = self.run_cli("attached.dxf", ("xattach", {"path": "part.dxf", "at": [5, 5]}),
                           ("xattach", {"path": "part.dxf", "name": "over", "overlay": True}))
        part = doc.blocks.get("part")
        self.assertIsNotNone(part)
        self.assertTrue(part.block.dxf.flags & 4)
        self.assertFalse(part.block.dxf.flags & 8)
        self.assertEqual(part.block.dxf.xref_path, "part.dxf")
        over = doc.blocks.get("over")
        self.assertTrue(over.block.dxf.flags & 4 and over.block.dxf.flags & 8)
        names = sorted(e.dxf.name for e in doc.modelspace().query("INSERT"))
        self.assertEqual(names, ["over", "part"])
        ref = next(e for e in doc.modelspace().query("INSERT") if e.dxf.name == "part")
        self.assertEqual((ref.dxf.insert.x, ref.dxf.insert.y), (5, 5))

    def test_bound_xref_is_an_ordinary_block_with_bound_names(self):
        doc = self.run_cli("bound.dxf", ("xattach", {"path": "part.dxf"}), ("-xref", {"option": "bind"}))
        auditor = doc.audit()
        self.assertFalse(auditor.has_errors, [str(e) for e in auditor.errors])
        part = doc.blocks.get("part")
        self.assertFalse(part.block.dxf.flags & 4)
        self.assertEqual((part.block.dxf.base_point.x, part.block.dxf.base_point.y), (2, 3))
        self.assertIn("part$0$WALLS", doc.layers)
        self.assertEqual(doc.layers.get("part$0$WALLS").dxf.linetype, "part$0$DASHED")
        self.assertIn("part$0$DASHED", doc.linetypes)
        self.assertFalse([l.dxf.name for l in doc.layers if "|" in l.dxf.name])
        self.assertEqual(sorted(e.dxf.layer for e in part), ["0", "part$0$WALLS"])

    def test_insert_bind_merges_into_the_hosts_records(self):
        doc = self.run_cli("merged.dxf", ("xattach", {"path": "part.dxf"}),
                           ("-xref", {"option": "bind", "insert": True}))
        auditor = doc.audit()
        self.assertFalse(auditor.has_errors, [str(e) for e in auditor.errors])
        self.assertIn("WALLS", doc.layers)
        self.assertEqual(sorted(e.dxf.layer for e in doc.blocks.get("part")), ["0", "WALLS"])


if __name__ == "__main__":
    unittest.main()
