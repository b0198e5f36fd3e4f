#!/usr/bin/python3
"""Multilines drawn, styled and edited with quodra-cli (argv[1]), saved to DXF and read
back by an independent library: the style table holds what the calls gave, ezdxf's own
rendering of each multiline puts its element lines at the offsets the justification and
scale give and draws the caps the style asks for, edits leave the vertices and cut
stretches they should, typed MLINE keeps its settings in the header, every saved file
passes ezdxf's audit and is printed by LibreCAD."""
import json
import math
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
TOL = 1e-6


def cmd(name, args):
    return ["--cmd", f"{name} {json.dumps(args)}"]


def base_drawing(folder):
    """An imperial drawing with the usual linetypes, so that scales default to 1."""
    doc = ezdxf.new("R2018", setup=True, units=1)
    doc.header["$MEASUREMENT"] = 0
    path = os.path.join(folder, "base.dxf")
    doc.saveas(path)
    return path


def pieces(mline):
    lines, arcs = [], []
    for e in mline.virtual_entities():
        if e.dxftype() == "LINE":
            lines.append(((e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y), e.dxf.color))
        elif e.dxftype() == "ARC":
            arcs.append((e.dxf.center.x, e.dxf.center.y, e.dxf.radius))
    return lines, arcs


class ReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def test_styles_offsets_and_caps(self):
        wall = {"name": "Wall", "elements": [{"offset": 1}, {"offset": 0, "color": "red", "linetype": "DASHED"},
                                             {"offset": -1}],
                "startCaps": {"line": True, "outerArc": True}, "endCaps": {"outerArc": True},
                "fill": "blue", "joints": True, "current": False}
        # (style, justification, scale, element offsets as drawn, start arcs, end arcs, cap lines)
        cases = [("STANDARD", "zero", 1, [0.5, -0.5], 0, 0, 0),
                 ("STANDARD", "top", 3, [0, -3], 0, 0, 0),
                 ("Wall", "bottom", 2, [4, 2, 0], 1, 1, 1),
                 ("Wall", "zero", 0.5, [0.5, 0, -0.5], 1, 1, 1)]
        out = os.path.join(self.dir, "styles_out.dxf")
        args = cmd("mlstyle", wall)
        for k, (style, just, scale, *_rest) in enumerate(cases):
            y = 20 * k
            args += cmd("mline", {"points": [[0, y], [10, y]], "style": style, "justification": just,
                                  "scale": scale})
        results = cli_run.json_lines(cli_run.run(CLI, "run", base_drawing(self.dir), *args, "--save", out,
                                                 cwd=self.dir))
        self.assertEqual(results[0]["current"].upper(), "STANDARD")
        doc = read_clean(self, out)
        style = doc.mline_styles.get("Wall")
        self.assertEqual([round(e.offset, 9) for e in style.elements], [1, 0, -1])
        self.assertEqual(style.elements[1].linetype.upper(), "DASHED")
        self.assertEqual(style.elements[1].color, 1)
        for k, (name, just, scale, offsets, start_arcs, end_arcs, cap_lines) in enumerate(cases):
            y = 20 * k
            mline = doc.entitydb[results[k + 1]["handle"]]
            self.assertEqual(mline.dxf.style_name.upper(), name.upper())
            self.assertEqual(mline.dxf.justification, ["top", "zero", "bottom"].index(just))
            self.assertAlmostEqual(mline.dxf.scale_factor, scale, delta=TOL)
            lines, arcs = pieces(mline)
            along = sorted((round(a[1] - y, 6) + 0.0 for a, b, _ in lines
                            if abs(a[1] - b[1]) < TOL and abs(abs(b[0] - a[0]) - 10) < TOL), reverse=True)
            self.assertEqual(along, offsets, name)
            across = [(a, b) for a, b, _ in lines if abs(a[0] - b[0]) < TOL]
            width = max(offsets) - min(offsets)
            # ezdxf draws a cap line as two halves meeting in the middle.
            self.assertAlmostEqual(sum(abs(a[1] - b[1]) for a, b in across), width * cap_lines, delta=TOL)
            self.assertEqual(len(arcs), start_arcs + end_arcs, name)
            for cx, _cy, r in arcs:
                self.assertIn(round(cx, 6), (0, 10))
                self.assertAlmostEqual(r, width / 2, delta=TOL)

    def test_edits_and_typed_settings(self):
        out = os.path.join(self.dir, "edits_out.dxf")
        script = "\n".join(["MLINE", "J", "B", "S", "2", "0,40", "10,40", "10,50", "C"])
        made = cli_run.json_lines(cli_run.run(
            CLI, "run", base_drawing(self.dir),
            *cmd("mline", {"points": [[0, 0], [10, 0]], "justification": "zero", "scale": 1}),
            *cmd("mline", {"points": [[5, -5], [5, 5]], "justification": "zero", "scale": 1}),
            *cmd("mline", {"points": [[20, 0], [32, 0]], "justification": "zero", "scale": 1}),
            *cmd("mline", {"points": [[30, -2], [30, 10]], "justification": "zero", "scale": 1}),
            "--script", script, "--save", os.path.join(self.dir, "made.dxf"), cwd=self.dir))
        a, b, c, d = (r["handle"] for r in made)
        cli_run.run(CLI, "run", os.path.join(self.dir, "made.dxf"),
                    *cmd("mledit", {"tool": "cc", "first": a, "p1": [2, 0], "second": b, "p2": [5, 3]}),
                    *cmd("mledit", {"tool": "av", "handle": b, "point": [5, -3]}),
                    *cmd("mledit", {"tool": "cj", "first": c, "p1": [23, 0], "second": d, "p2": [30, 6]}),
                    "--save", out, cwd=self.dir)
        doc = read_clean(self, out)
        crossed = doc.entitydb[a]
        # Both elements of the first open from 4.5 to 5.5 along its first segment (each
        # element's parameters: its offset, then where the drawn pieces start and end, the
        # last end left out as it is the segment's end).
        params = [list(p) for p in crossed.vertices[0].line_params]
        self.assertEqual(len(params), 2)
        for offset, p in zip((0.5, -0.5), params):
            self.assertEqual(len(p), 4)
            for got, want in zip(p, (offset, 0, 4.5, 5.5)):
                self.assertAlmostEqual(got, want, delta=TOL)
        self.assertEqual([tuple(round(x, 6) for x in v.location)[:2] for v in doc.entitydb[b].vertices],
                         [(5, -5), (5, -3), (5, 5)])
        # The corner joint made one multiline of the two and removed the second.
        self.assertNotIn(d, doc.entitydb)
        self.assertEqual([tuple(round(x, 6) for x in v.location)[:2] for v in doc.entitydb[c].vertices],
                         [(20, 0), (30, 0), (30, 10)])
        typed = [m for m in doc.modelspace().query("MLINE") if m.dxf.handle not in (a, b, c)]
        self.assertEqual(len(typed), 1)
        self.assertTrue(typed[0].is_closed)
        self.assertEqual(typed[0].dxf.justification, 2)
        self.assertAlmostEqual(typed[0].dxf.scale_factor, 2, delta=TOL)
        self.assertEqual(len(typed[0].vertices), 3)
        self.assertEqual(doc.header.get("$CMLJUST"), 2)
        self.assertAlmostEqual(doc.header.get("$CMLSCALE"), 2, delta=TOL)


if __name__ == "__main__":
    unittest.main()
