# Dimension styles and overrides set through quodra-cli, read back by an independent
# DXF reader: the style table entries with their values, the current style, the
# override group of a dimension, and the text of each dimension's geometry block in
# the style's unit format.
import json, os, sys, tempfile, unittest

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests", "support"))
from cli_run import run  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))

# Decimal with four places and no options: each case changes only what it names.
PLAIN = {"DIMLUNIT": 2, "DIMDEC": 4, "DIMZIN": 0, "DIMDSEP": ".", "DIMPOST": "", "DIMLFAC": 1, "DIMRND": 0,
         "DIMTOL": 0, "DIMLIM": 0, "DIMALT": 0, "DIMFRAC": 0, "DIMTOLJ": 1}


def block_texts(doc, dim):
    block = doc.blocks.get(dim.dxf.geometry)
    assert block is not None, f"no geometry block {dim.dxf.geometry}"
    texts = [e.text if e.dxftype() == "MTEXT" else e.dxf.text for e in block if e.dxftype() in ("MTEXT", "TEXT")]
    # The file writes a caret as "^ " (its control-character notation); the reader keeps it.
    return [t.replace("^ ", "^") for t in texts]


class DimStylesReadByEzdxf(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        # A line 12.5 long measured by one linear dimension, written by the other reader.
        self.base = os.path.join(self.dir, "base.dxf")
        doc = ezdxf.new("R2018", setup=True)
        msp = doc.modelspace()
        msp.add_line((0, 0), (12.5, 0))
        dim = msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(12.5, 0), dimstyle="Standard")
        dim.render()
        self.dim_handle = dim.dimension.dxf.handle
        doc.saveas(self.base)

    def tearDown(self):
        self.tmp.cleanup()

    def cli(self, out, *calls):
        args = ["run", self.base]
        for c in calls:
            args.append("--cmd=" + c)
        run(CLI, *args, "--save", out, cwd=self.dir)
        return ezdxf.readfile(out)

    def the_dimension(self, doc):
        dims = [e for e in doc.modelspace() if e.dxftype() == "DIMENSION"]
        self.assertEqual(len(dims), 1)
        return dims[0]

    def test_styles_read_back_with_their_values(self):
        out = os.path.join(self.dir, "styles.dxf")
        doc = self.cli(out, 'dimstyle {"name":"Arch","DIMASZ":0.25,"textHeight":0.2,"DIMLUNIT":4,"DIMDEC":3}',
                       'dimstyle {"name":"Spare","current":false,"DIMGAP":0.05}',
                       'dimstyle.rename {"from":"Spare","to":"Kept"}')
        arch = doc.dimstyles.get("Arch")
        self.assertAlmostEqual(arch.dxf.dimasz, 0.25)
        self.assertAlmostEqual(arch.dxf.dimtxt, 0.2)
        self.assertEqual(arch.dxf.dimlunit, 4)
        self.assertEqual(arch.dxf.dimdec, 3)
        self.assertTrue(doc.dimstyles.has_entry("Kept"))
        self.assertFalse(doc.dimstyles.has_entry("Spare"))
        self.assertAlmostEqual(doc.dimstyles.get("Kept").dxf.dimgap, 0.05)
        self.assertEqual(doc.header["$DIMSTYLE"], "Arch")
        self.assertAlmostEqual(doc.header["$DIMASZ"], 0.25)

    def test_overrides_of_a_dimension_read_back(self):
        out = os.path.join(self.dir, "overrides.dxf")
        doc = self.cli(out, 'dimstyle.overrides {"DIMTXT":0.3,"DIMCLRD":"red"}',
                       '-dimstyle {"option":"apply","handles":["%s"]}' % self.dim_handle)
        dim = self.the_dimension(doc)
        overrides = dim.get_acad_dstyle(doc.dimstyles.get(dim.dxf.dimstyle))
        self.assertAlmostEqual(overrides["dimtxt"], 0.3)
        self.assertEqual(overrides["dimclrd"], 1)
        self.assertAlmostEqual(doc.header["$DIMTXT"], 0.3)

        # The dimension's settings saved as a style: the overrides go, the style has them.
        out2 = os.path.join(self.dir, "saved.dxf")
        doc = self.cli(out2, 'dimstyle.overrides {"DIMTXT":0.3}',
                       '-dimstyle {"option":"apply","handles":["%s"]}' % self.dim_handle,
                       'dimstyle.saveas {"handle":"%s","name":"Taken"}' % self.dim_handle)
        dim = self.the_dimension(doc)
        self.assertEqual(dim.dxf.dimstyle, "Taken")
        self.assertFalse(dim.get_acad_dstyle(doc.dimstyles.get("Taken")))
        self.assertAlmostEqual(doc.dimstyles.get("Taken").dxf.dimtxt, 0.3)

    def test_geometry_block_text_in_the_style_format(self):
        # (settings of the dimension's style, the text its geometry block shows)
        cases = [
            ({"DIMDEC": 4}, "12.5000"),
            ({"DIMDEC": 2}, "12.50"),
            ({"DIMLUNIT": 1, "DIMDEC": 2}, "1.25E+01"),
            ({"DIMLUNIT": 3, "DIMDEC": 2}, "1'-0.50\""),
            ({"DIMLUNIT": 4, "DIMDEC": 2}, "1'-\\S1/2;\""),
            ({"DIMLUNIT": 5, "DIMDEC": 2, "DIMFRAC": 2}, "12 1/2"),
            ({"DIMLUNIT": 6, "DIMDEC": 1}, "12.5"),
            ({"DIMDEC": 2, "DIMDSEP": ","}, "12,50"),
            ({"DIMDEC": 2, "DIMZIN": 8}, "12.5"),
            ({"DIMDEC": 1, "DIMLFAC": 2}, "25.0"),
            ({"DIMDEC": 1, "DIMPOST": "<> mm"}, "12.5 mm"),
            ({"DIMDEC": 1, "DIMTOL": 1, "DIMTP": 0.1, "DIMTM": 0.1, "DIMTDEC": 1}, "12.5%%p0.1"),
            ({"DIMDEC": 1, "DIMTOL": 1, "DIMTP": 0.2, "DIMTM": 0.1, "DIMTDEC": 1}, "12.5{\\H1.4286x;\\S+0.2^-0.1;}"),
            ({"DIMDEC": 1, "DIMLIM": 1, "DIMTP": 0.2, "DIMTM": 0.1}, "{\\H1.4286x;\\S12.7^12.4;}"),
            ({"DIMDEC": 1, "DIMALT": 1, "DIMALTF": 25.4, "DIMALTD": 1}, "12.5 [317.5]"),
        ]
        for i, (settings, text) in enumerate(cases):
            with self.subTest(settings=settings):
                out = os.path.join(self.dir, f"f{i}.dxf")
                doc = self.cli(out, "dimstyle " + json.dumps({"name": "Standard", **PLAIN, **settings}))
                dim = self.the_dimension(doc)
                texts = block_texts(doc, dim)
                self.assertIn(text, texts, f"block texts {texts}")


if __name__ == "__main__":
    unittest.main()
