"""LISP routines run by `quodra-cli run`: scripts that mix commands and LISP, routines
loaded with LOAD and APPLOAD that draw with COMMAND and ENTMAKE and edit with ENTMOD,
read back from the saved DXF by ezdxf."""
import json
import os

import ezdxf

import cli_harness as h

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testdata", "lisp")


def fixture(name):
    return os.path.normpath(os.path.join(FIXTURES, name))


class Lisp(h.CliTest):
    def run_script(self, text, *extra):
        script = self.path("run.scr")
        with open(script, "w") as f:
            f.write(text)
        out, err = self.run_ok("run", "--script-file", script, *extra, "--save", self.path("out.dxf"))
        return out, err, ezdxf.readfile(self.path("out.dxf"))

    def test_routine_draws_through_command_and_entmake(self):
        _, _, doc = self.run_script('(load "%s")\ntitle\n' % fixture("draw.lsp"))
        msp = doc.modelspace()
        lines = msp.query("LINE")
        self.assertEqual(len(lines), 4)
        corners = sorted({(round(l.dxf.start.x, 6), round(l.dxf.start.y, 6)) for l in lines})
        self.assertEqual(corners, [(0, 0), (0, 15), (40, 0), (40, 15)])
        circles = sorted(msp.query("CIRCLE"), key=lambda c: c.dxf.center.x)
        self.assertEqual([(c.dxf.center.x, c.dxf.radius, c.dxf.layer, c.dxf.color) for c in circles],
                         [(10.0, 2.5, "HOLES", 1), (20.0, 2.5, "HOLES", 1), (30.0, 2.5, "HOLES", 1)])
        texts = msp.query("TEXT")
        self.assertEqual([t.dxf.text for t in texts], ["Plate 40x15"])
        self.assertEqual(texts[0].dxf.layer, "TEXT")
        self.assertIn("HOLES", [l.dxf.name for l in doc.layers])

    def test_routine_edits_through_entmod_and_entdel(self):
        script = '(load "%s")\n(load "%s")\n' % (fixture("draw.lsp"), fixture("edit.lsp"))
        _, err, doc = self.run_script(script)
        msp = doc.modelspace()
        circles = sorted(msp.query("CIRCLE"), key=lambda c: c.dxf.center.x)
        self.assertEqual([(c.dxf.center.x, c.dxf.radius, c.dxf.color) for c in circles],
                         [(10.0, 3.75, 5), (20.0, 3.75, 5)])
        starts = sorted((round(l.dxf.start.x, 6), round(l.dxf.start.y, 6)) for l in msp.query("LINE"))
        self.assertIn((0.0, 1.0), starts)
        self.assertNotIn((0.0, 0.0), starts)

    def test_lisp_meets_the_checks_of_typed_commands(self):
        # Names a layer may not have are refused: entmake and entmod answer nil, and
        # nothing of them reaches the file.
        script = ('(setq e (entmakex \'((0 . "LINE") (8 . "x*y?") (10 0.0 0.0 0.0) (11 1.0 1.0 0.0))))\n'
                  '(setq l (entmakex \'((0 . "LINE") (10 0.0 0.0 0.0) (11 2.0 2.0 0.0))))\n'
                  '(setq m (entmod (subst \'(8 . "a<b>c") (assoc 8 (entget l)) (entget l))))\n'
                  '(if (or e m) (command "circle" "0,0" "1"))\n')
        _, _, doc = self.run_script(script)
        self.assertEqual([(e.dxftype(), e.dxf.layer) for e in doc.modelspace()], [("LINE", "0")])
        self.assertFalse({"x*y?", "a<b>c"} & {l.dxf.name for l in doc.layers})
        # System variables: a read-only name and values out of range fail the run as they
        # do typed, and nothing is saved.
        for code, shown in [('(setvar "DATE" 1)', '"DATE" 1'), ('(setvar "POLYSIDES" 2)', '"POLYSIDES" 2'),
                            ('(setvar "CHAMFERA" -5.0)', '"CHAMFERA" -5.0')]:
            with self.subTest(code=code):
                status, _, err = h.run("run", "--script", code, "--save", self.path("never.dxf"))
                self.assertEqual(status, 1, err)
                self.assertIn("; error: variable setting rejected: " + shown, err)
                self.assertFalse(os.path.exists(self.path("never.dxf")))
        # A header variable the drawing does not have yet is made, and saved with it.
        _, _, doc = self.run_script('(setvar "myvar" 12)\n(setvar "MYVAR2" "abc")\n')
        self.assertEqual((doc.header["$MYVAR"], doc.header["$MYVAR2"]), (12, "abc"))

    def test_script_mixes_commands_and_lisp(self):
        script = ("(setq a '(2 3) b (list 8 (+ 1 2)))\n"
                  "line\n!a\n!b\n\n"
                  "(command \"circle\" b 1.5)\n"
                  "(setvar \"CLAYER\" \"0\")\n"
                  "(defun c:mark (/ p) (setq p (polar a (/ pi 2) 4)) (command \"point\" p))\n"
                  "mark\n")
        _, _, doc = self.run_script(script)
        msp = doc.modelspace()
        line = msp.query("LINE")[0]
        self.assertEqual((line.dxf.start.x, line.dxf.start.y, line.dxf.end.x, line.dxf.end.y), (2, 3, 8, 3))
        circle = msp.query("CIRCLE")[0]
        self.assertEqual((circle.dxf.center.x, circle.dxf.center.y, circle.dxf.radius), (8, 3, 1.5))
        point = msp.query("POINT")[0]
        self.assertAlmostEqual(point.dxf.location.x, 2)
        self.assertAlmostEqual(point.dxf.location.y, 7)

    def test_pause_takes_the_scripts_next_line(self):
        script = ("(defun c:edge () (command \"line\" pause '(9 4) \"\") (princ))\n"
                  "edge\n1,2\n")
        _, _, doc = self.run_script(script)
        lines = doc.modelspace().query("LINE")
        self.assertEqual(len(lines), 1)
        line = lines[0]
        self.assertEqual((line.dxf.start.x, line.dxf.start.y, line.dxf.end.x, line.dxf.end.y), (1, 2, 9, 4))

    def test_appload_call_and_bad_source(self):
        out, _ = self.run_ok("run", "--cmd", 'appload {"path":"%s"}' % fixture("draw.lsp"),
                             "--cmd", 'lisp {"code":"(sslength (ssget \\"X\\"))"}', "--save", self.path("a.dxf"))
        results = [json.loads(l) for l in out.splitlines()]
        self.assertEqual(results[0]["commands"], ["TITLE"])
        self.assertEqual(results[1]["value"], "7")
        doc = ezdxf.readfile(self.path("a.dxf"))
        self.assertEqual(len(doc.modelspace()), 7)
        # A source that does not read stops the run before anything is saved.
        status, out, err = h.run("run", "--cmd", 'lisp {"code":"(repeat"}', "--save", self.path("never.dxf"))
        self.assertEqual((status, out), (1, ""))
        self.assertIn("; error: malformed list on input", err)
        self.assertFalse(os.path.exists(self.path("never.dxf")))

    def test_only_a_closed_file_reaches_the_disk(self):
        # A file opened for writing is written at CLOSE; one the run leaves open is never
        # written, so the file keeps what it held, or what another handle closed there.
        cases = [
            ("opened, never written", '(open "u.txt" "w")', "u.txt", "keep\n"),
            ("written, never closed", '(setq f (open "u.txt" "w")) (write-line "new" f)', "u.txt", "keep\n"),
            ("another handle closed", '(setq a (open "w.txt" "W")) (setq b (open "w.txt" "w")) '
             '(write-line "L1" b) (write-line "L2" b) (close b)', "w.txt", "L1\nL2\n"),
        ]
        for label, code, name, expected in cases:
            with self.subTest(label):
                with open(self.path("u.txt"), "w") as f:
                    f.write("keep\n")
                self.run_ok("run", "--cmd", "lisp " + json.dumps({"code": code}), cwd=self.dir)
                with open(self.path(name)) as f:
                    self.assertEqual(f.read(), expected)


if __name__ == "__main__":
    h.main()
