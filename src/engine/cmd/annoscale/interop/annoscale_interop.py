#!/usr/bin/python3
"""Annotation scales edited with quodra-cli (argv[1]), typed and by structured call, are
saved to DXF and read back by an independent library: the scale records of the
drawing's list carry the names and units the commands gave, the annotative text's
scales travel with the file and come back when quodra-cli opens it again; every saved
file passes ezdxf's audit and is printed by LibreCAD."""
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


def cmd(name, args):
    return ["--cmd=" + name + " " + json.dumps(args)]


def script(*lines):
    return ["--script", "\n".join(lines) + "\n"]


def scale_records(doc):
    """(name, paper units, drawing units) of every SCALE object under ACAD_SCALELIST."""
    out = []
    for _, obj in doc.rootdict["ACAD_SCALELIST"].items():
        tags = {t.code: t.value for t in obj.xtags.get_subclass("AcDbScale")}
        out.append((tags[300], float(tags[140]), float(tags[141])))
    return out


def annotation_payload(doc):
    """The objects and their scale names that the file keeps for annotative objects."""
    xrec = doc.rootdict["VANTEL_ANNOTATION"]
    text = "".join(value for code, value in xrec.tags if code == 1)
    return json.loads(text)


class AnnotationScalesReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def test_scale_list_and_object_scales(self):
        out = os.path.join(self.dir, "scales_out.dxf")
        r = cli_run.run(CLI, "run",
                        *cmd("style", {"name": "Anno", "annotative": True}),
                        *cmd("text", {"at": [0, 0], "text": "note", "height": 2.5}),
                        *cmd("scalelistedit", {"add": {"name": "1:25", "ratio": "1:25"}}),
                        *script("SCALELISTEDIT", "A", "Detail", "2:3", "D", "1:16", ""),
                        "--save", out, cwd=self.dir)
        handle = [j["handle"] for j in cli_run.json_lines(r) if "handle" in j][0]
        out2 = os.path.join(self.dir, "objects_out.dxf")
        cli_run.run(CLI, "run", out,
                    *cmd("objectscale", {"handles": [handle], "add": ["1:25", "detail"]}),
                    *cmd("setvar", {"name": "CANNOSCALE", "value": "1:25"}),
                    "--save", out2, cwd=self.dir)

        doc = read_clean(self, out2)
        records = scale_records(doc)
        names = [n for n, _, _ in records]
        self.assertIn(("1:25", 1.0, 25.0), records)
        self.assertIn(("Detail", 2.0, 3.0), records)
        self.assertNotIn("1:16", names)
        self.assertEqual(len(names), len(set(names)))
        self.assertEqual(doc.header["$CANNOSCALE"], "1:25")
        payload = annotation_payload(doc)
        self.assertEqual(payload["cannoscale"], "1:25")
        obj = [o for o in payload["objects"] if o["handle"] == handle]
        self.assertEqual(len(obj), 1)
        self.assertEqual([s["name"] for s in obj[0]["scales"]], ["1:1", "1:25", "Detail"])
        self.assertEqual(doc.entitydb[handle].dxftype(), "TEXT")

        # Opened again, the text still carries its three scales.
        again = cli_run.json_lines(cli_run.run(CLI, "run", out2, *cmd("objectscale", {"handles": [handle]}),
                                               cwd=self.dir))
        self.assertEqual([o["scales"] for o in again[-1]["objects"]], [["1:1", "1:25", "Detail"]])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
