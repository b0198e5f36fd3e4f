#!/usr/bin/python3
"""Linetypes loaded with quodra-cli (argv[1]) from a .lin file and from the built-in
library, text styles and units set by call and by the typed dialogue, saved to DXF and read back by
an independent library: every loaded linetype's description and dash lengths are those
of the file, a reload replaces a definition in place, and the current linetype and the
unit settings travel in the header."""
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
TOL = 1e-9

# name -> (description, dash lengths); the text element of GAS stands in the second gap.
LIN = {
    "RAIL": ("Rail __ . __ . __", [0.75, -0.125, 0.0, -0.125]),
    "LONGDASH": ("Long dash ____  ____", [1.5, -0.375]),
    "GAS": ("Gas line ---GAS---", [0.5, -0.2, -0.25]),
}
LIN_TEXT = """;; a test library
*RAIL,Rail __ . __ . __
A,.75,-.125,0,-.125
*LONGDASH,Long dash ____  ____
A,1.5,-.375
*GAS,Gas line ---GAS---
A,.5,-.2,["GAS",STANDARD,S=.1,R=0.0,X=-0.1,Y=-.05],-.25
*BROKEN,missing its pattern line
"""


def cmd(name, args):
    return ["--cmd", f"{name} {json.dumps(args)}"]



class ReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def base(self):
        doc = ezdxf.new("R2018", setup=False)
        doc.header["$MEASUREMENT"] = 0
        path = os.path.join(self.dir, "base.dxf")
        doc.saveas(path)
        return path

    def test_file_linetypes_equal_the_saved_table(self):
        lin = os.path.join(self.dir, "test.lin")
        with open(lin, "w") as f:
            f.write(LIN_TEXT)
        out = os.path.join(self.dir, "loaded.dxf")
        results = cli_run.json_lines(cli_run.run(
            CLI, "run", self.base(),
            *cmd("linetype", {"file": lin, "load": "*"}),
            *cmd("linetype", {"text": "*rail,Rail changed\nA,2,-1\n", "reload": True}),
            *cmd("linetype", {"load": "hidden", "current": "Hidden"}),
            "--save", out, cwd=self.dir))
        self.assertEqual(results[0]["added"], ["RAIL", "LONGDASH", "GAS"])
        self.assertTrue(any(w.startswith("line ") for w in results[0]["warnings"]), results[0]["warnings"])
        self.assertEqual(results[1]["reloaded"], ["RAIL"])
        doc = read_clean(self, out)
        want = dict(LIN)
        want["RAIL"] = ("Rail changed", [2.0, -1.0])
        for name, (description, dashes) in want.items():
            ltype = doc.linetypes.get(name)
            self.assertIsNotNone(ltype, name)
            self.assertEqual(ltype.dxf.description, description)
            tags = ltype.pattern_tags.tags
            lengths = [t.value for t in tags if t.code == 49]
            self.assertEqual(len(lengths), len(dashes), name)
            for got, expected in zip(lengths, dashes):
                self.assertAlmostEqual(got, expected, delta=TOL, msg=name)
            total = [t.value for t in tags if t.code == 40]
            self.assertAlmostEqual(total[0], sum(abs(d) for d in dashes), delta=TOL, msg=name)
        gas_text = [t.value for t in doc.linetypes.get("GAS").pattern_tags.tags if t.code == 9]
        self.assertEqual(gas_text, ["GAS"])
        self.assertFalse(doc.linetypes.has_entry("BROKEN"))
        hidden = doc.linetypes.get("HIDDEN")
        self.assertIsNotNone(hidden)
        self.assertEqual(doc.header["$CELTYPE"], "Hidden")
        names = [lt.dxf.name for lt in doc.linetypes]
        self.assertLess(names.index("RAIL"), names.index("HIDDEN"))

    def test_units_travel_in_the_header(self):
        out = os.path.join(self.dir, "units.dxf")
        script = "\n".join(["-UNITS", "4", "32", "2", "3", "90", "Y"])
        results = cli_run.json_lines(cli_run.run(
            CLI, "run", self.base(), *cmd("units", {"insunits": 4, "luprec": 12}), "--script", script,
            "--save", out, cwd=self.dir))
        self.assertEqual(results[0]["luprec"], 8)
        doc = read_clean(self, out)
        header = {k: doc.header[k] for k in ("$LUNITS", "$LUPREC", "$AUNITS", "$AUPREC", "$INSUNITS", "$ANGDIR")}
        self.assertEqual(header, {"$LUNITS": 4, "$LUPREC": 5, "$AUNITS": 1, "$AUPREC": 3, "$INSUNITS": 4,
                                  "$ANGDIR": 1})
        self.assertAlmostEqual(doc.header["$ANGBASE"], 90, delta=1e-9)  # in degrees in the file

    def test_text_styles_travel_in_the_style_table(self):
        out = os.path.join(self.dir, "styles.dxf")
        cli_run.run(CLI, "run", self.base(),
                    *cmd("style", {"name": "Notes", "height": 0.25, "widthFactor": 0.8, "oblique": 15}),
                    *cmd("style", {"name": "Old", "current": False}),
                    *cmd("style.rename", {"from": "Old", "to": "Labels"}),
                    "--save", out, cwd=self.dir)
        doc = read_clean(self, out)
        notes = doc.styles.get("Notes")
        self.assertAlmostEqual(notes.dxf.height, 0.25, delta=TOL)
        self.assertAlmostEqual(notes.dxf.width, 0.8, delta=TOL)
        self.assertAlmostEqual(notes.dxf.oblique, 15, delta=1e-6)
        self.assertTrue(doc.styles.has_entry("Labels"))
        self.assertFalse(doc.styles.has_entry("Old"))
        self.assertEqual(doc.header["$TEXTSTYLE"], "Notes")


if __name__ == "__main__":
    unittest.main()
