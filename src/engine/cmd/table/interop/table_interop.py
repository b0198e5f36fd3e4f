#!/usr/bin/python3
"""Tables made and edited by the table calls of quodra-cli (argv[1]) are saved to DXF
and read back by an independent DXF reader: ezdxf loads the ACAD_TABLE and the block
that draws it and audits the file clean; its own tag loader reads the table's groups,
whose row heights, column widths, cell texts and merged ranges must be the grid the
calls were asked for (worked out here from the calls, not from our output).

Delimited text goes both ways through Python's csv module: a table exported to a file
reads back as its cells, and a file written by the csv module, linked into a table
and saved, gives the file's fields as the cells ezdxf reads."""
import csv
import json
import os
import sys
import tempfile
import unittest

import ezdxf
from ezdxf.lldxf.loader import load_dxf_structure
from ezdxf.lldxf.tagger import ascii_tags_loader, tag_compiler

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))


def run_cli(*args, cwd):
    return cli_run.run(CLI, *args, cwd=cwd).stdout


def cmd(name, args):
    return ["--cmd", f"{name} {json.dumps(args)}"]


def table_groups(path, handle):
    """The block name and the AcDbTable groups of the ACAD_TABLE with that handle, by
    ezdxf's tag loader (ezdxf keeps no table content on its ACAD_TABLE entity)."""
    with open(path, encoding="utf-8") as f:
        sections = load_dxf_structure(tag_compiler(iter(ascii_tags_loader(f))))
    for entity in sections["ENTITIES"]:
        if entity[0].value == "ACAD_TABLE" and any(t.code == 5 and t.value.upper() == handle for t in entity):
            at = [i for i, t in enumerate(entity) if t.code == 100 and t.value == "AcDbTable"][0]
            block = [t.value for t in entity[:at] if t.code == 2][0]
            return block, [(t.code, t.value) for t in entity[at + 1:] if t.code < 1000]
    raise AssertionError(f"no ACAD_TABLE {handle} in {path}")


def grid_of(groups):
    """Row heights, column widths, cell texts and merged ranges from the table groups."""
    counts = (next(v for c, v in groups if c == 91), next(v for c, v in groups if c == 92))
    heights = [v for c, v in groups if c == 141]
    widths = [v for c, v in groups if c == 142]
    cells, current = [], None
    for code, value in groups:
        if code == 171:
            current = {"text": "", "span": (1, 1), "merged": False}
            cells.append(current)
        elif current is None:
            continue
        elif code == 173:
            current["merged"] = value == 1
        elif code == 175:
            current["span"] = (current["span"][0], value)
        elif code == 176:
            current["span"] = (value, current["span"][1])
        elif code in (1, 2):
            current["text"] += value
    cols = len(widths)
    rows = [cells[i:i + cols] for i in range(0, len(cells), cols)]
    texts = [[c["text"] for c in row] for row in rows]
    # Every position of a merge carries the merged flag; its anchor carries the span, the
    # cells it covers a span of none.
    merges = {(r, c): cell["span"] for r, row in enumerate(rows) for c, cell in enumerate(row)
              if cell["merged"] and cell["span"] != (0, 0)}
    return counts, heights, widths, texts, merges


class TableInterop(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def saved(self, name):
        path = os.path.join(self.dir, name)
        doc = ezdxf.readfile(path)
        auditor = doc.audit()
        self.assertFalse(auditor.has_errors, [str(e) for e in auditor.errors])
        return path, doc

    def check_table(self, path, doc, handle, heights, widths, texts, merges):
        table = doc.entitydb.get(handle)
        self.assertIsNotNone(table)
        self.assertEqual(table.dxftype(), "ACAD_TABLE")
        block_name, groups = table_groups(path, handle)
        block = doc.blocks.get(block_name)
        self.assertIsNotNone(block, block_name)
        self.assertTrue(len(block) > 0)
        counts, got_heights, got_widths, got_texts, got_merges = grid_of(groups)
        self.assertEqual(counts, (len(heights), len(widths)))
        for got, want in zip(got_heights, heights):
            if isinstance(want, tuple):  # (at least,): a row grown to hold a wrapped text
                self.assertGreater(got, want[0] + 1e-9)
            else:
                self.assertAlmostEqual(got, want, places=9)
        for got, want in zip(got_widths, widths):
            self.assertAlmostEqual(got, want, places=9)
        self.assertEqual(len(got_heights), len(heights))
        self.assertEqual(len(got_widths), len(widths))
        self.assertEqual(got_texts, texts)
        self.assertEqual(got_merges, merges)

    def test_made_and_edited_tables(self):
        made = os.path.join(self.dir, "made.dxf")
        cells = [["a", "b", "c"], ["d", "e", "f"], ["g", "h", "i"]]
        out = run_cli("run", "--imperial", *cmd("table", {"at": [1, 2], "cells": cells, "title": "Parts",
                                                          "header": ["A", "B", "C"], "rowHeight": 0.5,
                                                          "colWidth": 2}),
                      "--save", made, cwd=self.dir)
        handle = json.loads(out[out.index("{"):out.index("}") + 1])["handle"]
        path, doc = self.saved("made.dxf")
        title_height = 2 * 0.06 + 0.18 * 1.4 * 5 / 3
        self.check_table(path, doc, handle, [title_height, 0.5, 0.5, 0.5, 0.5], [2, 2, 2],
                         [["Parts", "", ""], ["A", "B", "C"], *cells], {(0, 0): (1, 3)})

        edited = os.path.join(self.dir, "edited.dxf")
        h = {"handle": handle}
        run_cli("run", made,
                *cmd("table.merge", {**h, "row": 2, "col": 0, "rows": 2, "cols": 2}),
                *cmd("table.insertcol", {**h, "col": 1, "width": 3.25}),
                *cmd("table.insertrow", {**h, "row": 3, "height": 0.75}),
                *cmd("table.set", {**h, "row": 5, "col": 3, "text": "last \"quoted\" " + "x" * 300}),
                *cmd("table.deleterow", {**h, "row": 1}),
                "--save", edited, cwd=self.dir)
        path, doc = self.saved("edited.dxf")
        # The merge joined a b d e into row 2's anchor; the new column went inside the
        # merged area, which grew; the new row went through it too; the header row went.
        # The long text wraps in its narrow cell, and its row grew to hold its lines.
        self.check_table(path, doc, handle, [title_height, 0.5, 0.75, 0.5, (0.5,)], [2, 3.25, 2, 2],
                         [["Parts", "", "", ""], ["a b d e", "", "", "c"], ["", "", "", ""], ["", "", "", "f"],
                          ["g", "", "h", "last \"quoted\" " + "x" * 300]],
                         {(0, 0): (1, 4), (1, 0): (3, 3)})

    # Fields that need quoting, quotes inside, a line break, non-ASCII text and an empty one.
    TRICKY = [["a,b", 'say "hi"', "two\nlines"], ["\u00e9t\u00e9 \u20ac", "", " padded "], ["1.5 m", "a;b", "x\ty"]]

    def made_table(self, title, rows, cols):
        made = os.path.join(self.dir, "made.dxf")
        out = run_cli("run", "--imperial", *cmd("table", {"at": [0, 0], "rows": rows, "cols": cols, "title": title}),
                      "--save", made, cwd=self.dir)
        return made, json.loads(out[out.index("{"):out.index("}") + 1])["handle"]

    def test_export_reads_back_with_the_csv_module(self):
        made, handle = self.made_table("T", 3, 3)
        sets = [a for r, row in enumerate(self.TRICKY) for c, text in enumerate(row)
                for a in cmd("table.set", {"handle": handle, "row": r + 1, "col": c, "text": text})]
        out_file = os.path.join(self.dir, "cells.csv")
        for separator, delimiter in ((",", ","), ("\t", "\t"), (";", ";")):
            run_cli("run", made, *sets, *cmd("tableexport", {"handle": handle, "path": out_file, "separator": separator}),
                    cwd=self.dir)
            with open(out_file, newline="", encoding="utf-8") as f:
                raw = f.read()
            rows = list(csv.reader(raw.splitlines(keepends=True), delimiter=delimiter))
            self.assertTrue(raw.endswith("\r\n"))
            self.assertFalse(raw.startswith("\ufeff"))
            self.assertEqual(rows, [["T", "", ""], *self.TRICKY], separator)

    def test_linked_csv_saved_and_read_by_ezdxf(self):
        source = os.path.join(self.dir, "parts.csv")
        fields = [["name", "qty", "note"], ["bolt, hex", '12 "long"', "\u00e9t\u00e9"], ["nut", "", " padded "]]
        with open(source, "w", newline="", encoding="utf-8") as f:
            csv.writer(f).writerows(fields)
        made, handle = self.made_table("Parts", 1, 1)
        saved = os.path.join(self.dir, "linked.dxf")
        run_cli("run", made, *cmd("datalink", {"handle": handle, "path": source}), "--save", saved, cwd=self.dir)
        path, doc = self.saved("linked.dxf")
        _, groups = table_groups(path, handle)
        counts, _, _, texts, merges = grid_of(groups)
        self.assertEqual(counts, (1 + len(fields), 3))
        self.assertEqual(texts, [["Parts", "", ""], *fields])
        self.assertEqual(merges, {(0, 0): (1, 3)})

if __name__ == "__main__":
    unittest.main()
