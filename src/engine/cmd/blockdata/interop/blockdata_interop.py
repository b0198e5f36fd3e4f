# Block data read back by an independent DXF reader: the extraction file of a drawing
# equals an attribute census taken with ezdxf from the drawing we saved, references
# replaced by BLOCKREPLACE name the new block (the old one purged), and BURST leaves the
# attribute values as TEXT entities. Every saved file passes the reader's audit.
import collections, csv, io, json, os, sys, tempfile, unittest

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))


def source_drawing(path):
    doc = ezdxf.new("R2010")
    door = doc.blocks.new("DOOR")
    door.add_line((0, 0), (1, 0))
    door.add_attdef("W", (0, 1), dxfattribs={"height": 0.25})
    door.add_attdef("MAKER", (0, 2), text="ACME", dxfattribs={"flags": 2})
    window = doc.blocks.new("WINDOW")
    window.add_lwpolyline([(0, 0), (2, 0), (2, 1), (0, 1)], close=True)
    window.add_attdef("W", (0, 1), dxfattribs={"height": 0.25})
    window.add_attdef("H", (0, 2), text="1200", dxfattribs={"height": 0.25})
    msp = doc.modelspace()
    for x, w in [(0, "900"), (5, "900"), (10, 'wide, "double"')]:
        msp.add_blockref("DOOR", (x, 0)).add_auto_attribs({"W": w})
    msp.add_blockref("WINDOW", (0, 10)).add_auto_attribs({"W": "600", "H": "1500"})
    doc.layouts.get("Layout1").add_blockref("DOOR", (1, 1)).add_auto_attribs({"W": "800"})
    doc.saveas(path)


def read_audited(test, path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    test.assertFalse(auditor.has_errors, [str(e) for e in auditor.errors])
    return doc


def references(doc):
    """Every block reference of model space and the paper space layouts."""
    for layout in doc.layouts:
        for e in layout.query("INSERT"):
            yield e


def census(doc):
    """(block name, {tag: value}) counted, with constant definitions of the block."""
    counts = collections.Counter()
    for ref in references(doc):
        if ref.dxf.name.startswith("*"):
            continue
        values = {a.dxf.tag.upper(): a.dxf.text for a in ref.attribs}
        for d in doc.blocks.get(ref.dxf.name).query("ATTDEF"):
            if d.is_const and d.dxf.tag.upper() not in values:
                values[d.dxf.tag.upper()] = d.dxf.text
        # An empty value and a missing tag read the same in the grid.
        counts[(ref.dxf.name.upper(), tuple(sorted((t, v) for t, v in values.items() if v != "")))] += 1
    return counts


class BlockDataReadByEzdxf(unittest.TestCase):

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.src = os.path.join(self.dir, "blocks.dxf")
        source_drawing(self.src)

    def tearDown(self):
        self.tmp.cleanup()

    def run_cli(self, src, out, *commands):
        args = ["run", src]
        for name, call in commands:
            args += ["--cmd", f"{name} {json.dumps(call)}"]
        results = cli_run.json_lines(cli_run.run(CLI, *args, "--save", out, cwd=self.dir))
        return results, read_audited(self, out)

    def test_extraction_file_equals_the_census(self):
        csv_path = os.path.join(self.dir, "census.csv")
        out = os.path.join(self.dir, "saved.dxf")
        results, saved = self.run_cli(self.src, out, ("dataextraction", {"file": csv_path}),
                                      ("dataextraction", {"combine": False, "tags": "W"}))
        with open(csv_path, "rb") as f:
            raw = f.read()
        self.assertFalse(raw.startswith(b"\xef\xbb\xbf"))
        self.assertTrue(raw.endswith(b"\r\n"))
        rows = list(csv.reader(io.StringIO(raw.decode("utf-8"), newline="")))
        header, body = rows[0], rows[1:]
        self.assertEqual(header[:2], ["Count", "Name"])
        ours = collections.Counter()
        for row in body:
            values = tuple(sorted((tag, v) for tag, v in zip(header[2:], row[2:]) if v != ""))
            ours[(row[1].upper(), values)] += int(row[0])
        self.assertEqual(ours, census(saved))

        # One row per reference: handles and places are those ezdxf reads.
        per_ref = results[-1]
        by_handle = {r[1]: r for r in per_ref["rows"]}
        refs = list(references(saved))
        self.assertEqual(len(by_handle), len(refs))
        for ref in refs:
            row = by_handle[ref.dxf.handle.upper()]
            self.assertEqual(row[0], ref.dxf.name)
            self.assertAlmostEqual(row[3], ref.dxf.insert.x)
            self.assertAlmostEqual(row[4], ref.dxf.insert.y)
            self.assertEqual(row[6], ref.get_attrib_text("W"))

    def test_replaced_references_name_the_new_block(self):
        out = os.path.join(self.dir, "replaced.dxf")
        results, saved = self.run_cli(self.src, out, ("blockreplace", {"block": "door", "with": "window", "purge": True}))
        self.assertEqual(results[-1], {"block": "door", "purged": True, "replaced": 4, "with": "WINDOW"})
        self.assertNotIn("DOOR", saved.blocks)
        refs = list(references(saved))
        self.assertEqual(len(refs), 5)
        widths = sorted(r.get_attrib_text("W") for r in refs)
        self.assertEqual(widths, sorted(["900", "900", 'wide, "double"', "600", "800"]))
        for ref in refs:
            self.assertEqual(ref.dxf.name, "WINDOW")
            self.assertEqual(sorted(a.dxf.tag for a in ref.attribs), ["H", "W"])

    def test_burst_leaves_attribute_values_as_texts(self):
        listed = os.path.join(self.dir, "listed.dxf")
        results, _ = self.run_cli(self.src, listed, ("dataextraction", {"combine": False}))
        handles = [r[1] for r in results[-1]["rows"]]
        out = os.path.join(self.dir, "burst.dxf")
        results, saved = self.run_cli(listed, out, ("burst", {"handles": handles}))
        self.assertEqual(list(references(saved)), [])
        texts = collections.Counter()
        for layout in saved.layouts:
            for t in layout.query("TEXT"):
                if t.dxf.text:  # ezdxf gave the references an empty MAKER too
                    texts[t.dxf.text] += 1
        self.assertEqual(texts, collections.Counter({"900": 2, 'wide, "double"': 1, "800": 1, "600": 1, "1500": 1}))
        for layout in saved.layouts:
            self.assertEqual(len(layout.query("ATTDEF")), 0)


if __name__ == "__main__":
    unittest.main()
