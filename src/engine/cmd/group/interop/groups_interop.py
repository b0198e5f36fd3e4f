#!/usr/bin/python3
"""Groups made and edited with quodra-cli (argv[1]) are saved to DXF and read back by an
independent library: names, descriptions, members (ezdxf keeps no member order, so the
order is checked in our own listing), the selectable and unnamed flags, and a member erased after grouping is gone from its group; every saved
file passes ezdxf's audit. Saved as DWG or DXF and opened again, the groups are as made;
the groups of corpus drawings are read as ezdxf reads them and saved again unchanged."""
import json
import os
import sys
import unittest

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
import corpus_dir  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))


def cmd(name, args):
    # One argument, so that an id beginning with '-' is not read as an option.
    return ["--cmd=" + name + " " + json.dumps(args)]


def members(group):
    return {e.dxf.handle for e in group}


class GroupsReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def test_groups(self):
        out = os.path.join(self.dir, "groups.dxf")
        steps = []
        for i in range(5):
            steps += cmd("line", {"points": [[i, 0], [i, 10]]})
        results = cli_run.json_lines(cli_run.run(CLI, "run", *steps, cwd=self.dir))
        h = [r["handles"][0] for r in results]
        steps += cmd("group", {"name": "Doors", "description": "front doors", "handles": [h[0], h[1], h[2]]})
        steps += cmd("group", {"handles": [h[3]]})
        steps += cmd("group", {"name": "Fixed", "handles": [h[4], h[0]], "selectable": False})
        steps += cmd("-group", {"option": "order", "name": "doors", "from": 2, "to": 0})
        steps += cmd("erase", {"handles": [h[1]]})
        steps += cmd("groups.list", {})
        results = cli_run.json_lines(cli_run.run(CLI, "run", *steps, "--save", out, cwd=self.dir))
        listed = {g["name"]: g for g in results[-1]["groups"]}
        self.assertEqual(set(listed), {"Doors", "*A1", "Fixed"})

        doc = ezdxf.readfile(out)
        auditor = doc.audit()
        self.assertEqual([str(e.message) for e in auditor.errors], [], out)
        by_name = {name.upper(): g for name, g in doc.groups}
        self.assertEqual(set(by_name), {"DOORS", "*A1", "FIXED"})

        doors = by_name["DOORS"]
        self.assertEqual(members(doors), {h[2], h[0]})
        self.assertEqual(listed["Doors"]["members"], [h[2], h[0]])
        self.assertEqual(doors.dxf.description, "front doors")
        self.assertEqual(doors.dxf.selectable, 1)
        self.assertEqual(doors.dxf.unnamed, 0)

        anonymous = by_name["*A1"]
        self.assertEqual(anonymous.dxf.unnamed, 1)
        self.assertEqual(members(anonymous), {h[3]})

        fixed = by_name["FIXED"]
        self.assertEqual(fixed.dxf.selectable, 0)
        self.assertEqual(members(fixed), {h[4], h[0]})

    def test_groups_survive_dwg_and_dxf_reopened(self):
        steps = []
        for i in range(3):
            steps += cmd("line", {"points": [[i, 0], [i, 10]]})
        h = [r["handles"][0] for r in cli_run.json_lines(cli_run.run(CLI, "run", *steps, cwd=self.dir))]
        steps += cmd("group", {"name": "Doors", "description": "d", "handles": [h[2], h[0]], "selectable": False})
        steps += cmd("group", {"handles": [h[1]]})
        steps += cmd("groups.list", {})
        for ext in ("dwg", "dxf"):
            out = os.path.join(self.dir, "groups." + ext)
            made = cli_run.json_lines(cli_run.run(CLI, "run", *steps, "--save", out, cwd=self.dir))[-1]
            reopened = cli_run.json_lines(cli_run.run(CLI, "run", out, *cmd("groups.list", {}), cwd=self.dir))[-1]
            self.assertEqual(reopened, made, ext)

    def test_corpus_groups_read_as_ezdxf_reads_them(self):
        corpus = corpus_dir.corpus_dir()
        if not corpus:
            if corpus_dir.required():
                self.fail(corpus_dir.missing_message())
            self.skipTest(corpus_dir.missing_message())
        files = [f for f in corpus_dir.files_with_extension(corpus, ".dxf") if has_groups(f)][:12]
        self.assertTrue(files, "no corpus drawing holds groups")
        for path in files:
            with self.subTest(path=os.path.relpath(path, corpus)):
                try:
                    original = ezdxf.readfile(path)
                except ezdxf.DXFError:
                    continue
                want = {name.upper(): (members(g), bool(g.dxf.selectable)) for name, g in original.groups if len(g)}
                out = os.path.join(self.dir, "resaved.dxf")
                [listed] = cli_run.json_lines(cli_run.run(CLI, "run", path, *cmd("groups.list", {}), "--save", out,
                                                          cwd=self.dir))
                got = {g["name"].upper(): (set(g["members"]), g["selectable"]) for g in listed["groups"] if g["members"]}
                self.assertEqual(got, want)
                resaved = ezdxf.readfile(out)
                self.assertEqual([str(e.message) for e in resaved.audit().errors], [])
                self.assertEqual({name.upper(): (members(g), bool(g.dxf.selectable)) for name, g in resaved.groups},
                                 want)


def has_groups(path):
    with open(path, "rb") as f:
        return b"AcDbGroup" in f.read()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
