"""The run subcommand: opens, steps in order, JSON lines, {last} chaining, save and export."""
import json
import os

import ezdxf

import cli_harness as h


def catalog_ids():
    status, out, _ = h.run("commands", "--compact")
    return {e["id"] for e in json.loads(out)} if status == 0 else set()


class Run(h.CliTest):
    @classmethod
    def setUpClass(cls):
        cls.ids = catalog_ids()

    def need(self, *ids):
        missing = [i for i in ids if i not in self.ids]
        if missing:
            self.skipTest(f"the catalog has no {missing} in this build")

    def test_commands_print_json_lines_and_chain_handles(self):
        self.need("line", "circle", "select")
        out, err = self.run_ok(
            "run", "--cmd", 'line {"points":[[0,0],[10,10]]}', "--cmd", 'circle {"center":[5,5],"radius":2}',
            "--cmd", 'select {"handles":["{last}"]}', "--save", self.path("r.dxf"))
        lines = out.splitlines()
        self.assertGreaterEqual(len(lines), 2)
        results = [json.loads(l) for l in lines]
        circle_handle = results[1]["handle"]
        self.assertNotIn(" ", lines[0])
        self.assertIn(f"wrote {self.path('r.dxf')}", err)
        doc = ezdxf.readfile(self.path("r.dxf"))
        self.assertEqual(sorted(e.dxftype() for e in doc.modelspace()), ["CIRCLE", "LINE"])
        self.assertTrue(any(e.dxf.handle.upper() == circle_handle for e in doc.modelspace()))

    def test_failures_stop_the_run(self):
        with open(self.path("bad.scr"), "w") as f:
            f.write("circle 0,0 2\nfrobnicate\ncircle 5,5 1\n")
        cases = [
            (["--cmd", 'nosuchcommand {"a":1}'], "error: unknown command"),
            # A script line whose command fails gives that command's error as it stands.
            (["--script", "frobnicate"], "error: unknown command `frobnicate`\n"),
            (["--script-file", "bad.scr", "--cmd", "nosuch"], "error: unknown command `frobnicate`\n"),
            (["--cmd", 'anything {"handle":"{last}"}'],
             "error: --cmd anything: `{last}` needs an earlier --cmd in this run to have returned a handle\n"),
            (["--script-file", "/nonexistent/x.scr"], "error: /nonexistent/x.scr: No such file or directory\n"),
            (["--view", "current", "--export", "x.png", "--cmd", "nosuch"], "error: unknown command"),
        ]
        for args, text in cases:
            with self.subTest(args=args):
                status, out, err = h.run("run", *args, "--save", self.path("never.dxf"), cwd=self.dir)
                self.assertEqual((status, out), (1, ""))
                self.assertTrue(err.endswith(text) if text.endswith("\n") else text in err, err)
        self.assertFalse(any(p.endswith("never.dxf") for p in __import__("os").listdir(self.dir)))

    def test_an_open_reference_edit_is_not_saved(self):
        self.need("block", "insert", "refedit")
        status, _, err = h.run(
            "run", "--cmd", 'line {"points":[[0,0],[1,1]]}', "--cmd", 'block {"name":"B","handles":["{last}"],"base":[0,0]}',
            "--cmd", 'insert {"name":"B","at":[5,5]}', "--cmd", 'refedit {"handle":"{last}"}',
            "--save", self.path("never.dxf"))
        self.assertEqual(status, 1)
        self.assertIn("finish with REFCLOSE (Save or Discard) before saving.", err)
        self.assertFalse(os.path.exists(self.path("never.dxf")))

    def test_scripts_and_defaults(self):
        self.need("setvar")
        # No drawing options: one new metric drawing, saved and exported in that order.
        script = self.path("s.scr")
        with open(script, "w") as f:
            f.write("; a comment\nsetvar\nLTSCALE\n2\n")
        out, err = self.run_ok("run", "--script", "setvar\\nCLAYER\\n0", "--script-file", script,
                               "--save", self.path("s.dxf"), "--export", self.path("s.png"))
        self.assertEqual(out, "")
        self.assertLess(err.index("s.dxf"), err.index("s.png"))
        doc = ezdxf.readfile(self.path("s.dxf"))
        self.assertEqual(doc.header["$MEASUREMENT"], 1)
        self.assertEqual(doc.header["$LTSCALE"], 2.0)
        self.assertEqual(h.png_size(self.path("s.png")), (2400, 1600))

    def test_compare_with_a_file(self):
        self.run_ok("sample", "floorplan", self.path("fp.dxf"))
        other = ezdxf.readfile(self.path("fp.dxf"))
        next(e for e in other.modelspace() if e.dxftype() == "CIRCLE").dxf.color = 1
        other.saveas(self.path("fp2.dxf"))
        out, _ = self.run_ok("run", self.path("fp.dxf"), "--cmd", 'compare {"path":"%s"}' % self.path("fp2.dxf"))
        result = json.loads(out)
        self.assertEqual(result["counts"], {"added": 0, "changed": 1, "common": 15, "removed": 0})
        self.assertEqual(result["changed"][0]["what"], "properties")
        self.assertEqual(len(result["regions"]), 1)
        # A typed path is named after its last component, a backslash counting as a separator.
        typed = self.path("old\\fp2.dxf")
        other.saveas(typed)
        out, err = self.run_ok("run", self.path("fp.dxf"), "--script", "compare\\n\u00a0\"%s\"\u00a0" % typed)
        self.assertIn("Compared with fp2.dxf: 0 only in this drawing", out + err)

    def test_opens_in_order(self):
        self.run_ok("sample", "floorplan", self.path("fp.dxf"))
        self.run_ok("run", self.path("fp.dxf"), "--imperial", "--save", self.path("last.dxf"))
        self.assertEqual(len(ezdxf.readfile(self.path("last.dxf")).modelspace()), 0)
        self.run_ok("run", "--imperial", self.path("fp.dxf"), "--save", self.path("fp2.dxf"))
        self.assertEqual(len(ezdxf.readfile(self.path("fp2.dxf")).modelspace()), 16)
        self.run_ok("run", "--sample", "--export", self.path("b.png"), "--view", "extents")
        status, _, err = h.run("run", self.path("fp.dxf"), "--save", self.path("fp.dxf"))
        self.assertEqual(status, 2)
        self.assertIn("pass --in-place", err)

    def test_refused_input_and_lisp_errors_fail_the_run(self):
        self.need("circle", "lisp")
        script = self.path("bad.scr")
        with open(script, "w") as f:
            f.write("; a comment\ncircle 0,0 3\ncircle 0,0 abc\n")
        radius = "Requires numeric distance or second point."
        lisp = "; error: bad argument type: consp: 1"
        cases = [
            (["--script", "circle 0,0 abc"], f"error: --script line 1: `circle 0,0 abc`: {radius}\n"),
            (["--script-file", script], f"error: {script} line 3: `circle 0,0 abc`: {radius}\n"),
            (["--script", "circle 0,0 2\\n(car 1)"], f"error: --script line 2: `(car 1)`: {lisp}\n"),
            (["--cmd", 'lisp {"code":"(car 1)"}'], f"error: --cmd lisp: {lisp}\n"),
            # A command left waiting when the script ends would be dropped unsaid.
            (["--script", "circle 3,3 1\ncircle 0,0"],
             "error: --script line 2: `circle 0,0`: the script ended while CIRCLE was waiting for "
             "Specify radius of circle or [Diameter] <1>\n"),
        ]
        for args, text in cases:
            with self.subTest(args=args):
                status, _, err = h.run("run", *args, "--save", self.path("never.dxf"))
                self.assertEqual(status, 1, err)
                self.assertTrue(err.endswith(text), err)
                self.assertFalse(os.path.exists(self.path("never.dxf")))

    def test_refusals_echoed_by_commands_and_unreadable_lisp_fail_the_run(self):
        self.need("xattach", "insert", "script", "setvar", "layer", "fillet")
        cases = [
            ("(progn (setq a 1", "; error: malformed list on input"),
            ('(princ "abc', "; error: malformed string on input"),
            ("(progn " * 5000 + "1" + ")" * 5000, "; error: too deeply nested input"),
            ("XATTACH nosuch.dxf", "nosuch.dxf can't be attached: nosuch.dxf: file not found"),
            ("-INSERT nosuch.dxf 0,0 1 1 0", "nosuch.dxf: No such file or directory"),
            ("SCRIPT nosuch.scr", "nosuch.scr: No such file or directory"),
            ("OSMODE abc", "invalid value for OSMODE"),
            ("-LAYER M a<b>c\n\n", "invalid layer name"),
            ("CHAMFERA -5\nCHAMFER", "invalid value for CHAMFERA (a number of at least 0)"),
            ("POLYSIDES 2", "invalid value for POLYSIDES (3 to 1024)"),
            ("SETVAR NOSUCH 1", "Unknown variable NOSUCH."),
        ]
        for script, text in cases:
            with self.subTest(script=script[:40]):
                status, _, err = h.run("run", "--script", script, "--save", self.path("never.dxf"), cwd=self.dir)
                self.assertEqual(status, 1, err)
                self.assertIn("error: --script line 1: ", err)
                self.assertIn(text, err)
                self.assertFalse(os.path.exists(self.path("never.dxf")))

    def test_commands_that_find_nothing_fail_the_run(self):
        self.need("line", "trim", "fillet", "boundary")
        lines = "LINE 0,0 10,0\n\nLINE 0,5 0,10\n\n"
        cases = [
            (lines + "TRIM\nF\n50,50\n60,60\n\n", "line 9: ``: No objects found."),
            (lines + "FILLETRAD 100\nFILLET 5,0 0,7\n", "line 6: `FILLET 5,0 0,7`: Radius is too large."),
            ("BOUNDARY\n50,50\n\n", "line 2: `50,50`: Valid hatch boundary not found."),
        ]
        for script, text in cases:
            with self.subTest(script=script):
                status, _, err = h.run("run", "--script", script, "--save", self.path("never.dxf"))
                self.assertEqual(status, 1, err)
                self.assertIn(f"error: --script {text}", err)
                self.assertFalse(os.path.exists(self.path("never.dxf")))

    def test_typed_file_commands_are_the_structured_calls(self):
        self.need("open", "saveas", "qsave", "export", "import", "wblock")
        one, two = self.path("one.dxf"), self.path("two.dxf")
        self.run_ok("run", "--script", "LINE 0,0 10,0\n\nSAVEAS " + json.dumps({"path": one}) + "\nCIRCLE 0,0 2\nQSAVE\n"
                    "EXPORT " + json.dumps({"path": two}) + "\n")
        self.assertEqual(sorted(e.dxftype() for e in ezdxf.readfile(one).modelspace()), ["CIRCLE", "LINE"])
        self.assertEqual(len(ezdxf.readfile(two).modelspace()), 2)
        spaced = self.path("with blank.dxf")
        self.run_ok("run", "--cmd", 'line {"points": [[0,0],[1,1]]}', "--cmd", "wblock " + json.dumps({"path": spaced, "handles": ["100"]}))
        self.assertEqual(len(ezdxf.readfile(spaced).modelspace()), 1)
        self.run_ok("run", "--script", "OPEN " + json.dumps({"path": one}) + "\nIMPORT " + json.dumps({"path": spaced}) + "\nQSAVE\n")
        self.assertEqual(len(ezdxf.readfile(one).modelspace()), 3)
        # The word alone asks for nothing: it is the call without arguments, and the script stops there.
        cases = [
            ("OPEN\nLINE 0,0 1,1\n\n", "`path` or `data` (base64) is required"),
            ("SAVEAS\n", "`path` is required"),
            ("QSAVE\n", "drawing has no file name yet"),
            ("OPEN " + json.dumps({"path": "x.dwg"}) + "\n", "x.dwg: No such file or directory"),
        ]
        for script, text in cases:
            with self.subTest(script=script):
                status, _, err = h.run("run", "--script", script, "--save", self.path("never.dxf"), cwd=self.dir)
                self.assertEqual(status, 1, err)
                self.assertIn(text, err)
                self.assertFalse(os.path.exists(self.path("never.dxf")))

if __name__ == "__main__":
    h.main()
