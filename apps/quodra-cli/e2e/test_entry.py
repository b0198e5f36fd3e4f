"""Entry, help, version, refusals and the standard-output rules of quodra-cli."""
import re
import subprocess

import cli_harness as h


class Entry(h.CliTest):
    def test_version_line(self):
        status, out, err = h.run("--version")
        self.assertEqual(status, 0)
        self.assertRegex(out, r"^quodra-cli 1\.0\.12 \([0-9a-f]{40}\)\n$")
        self.assertEqual(h.run("-V")[1], out)

    def test_no_arguments_show_help_on_stderr(self):
        status, out, err = h.run()
        self.assertEqual((status, out), (2, ""))
        self.assertIn("Usage: quodra-cli <COMMAND>", err)

    def test_argument_errors_and_help_retry(self):
        cases = [
            (["run", "--version"], 2, "stderr", "unexpected argument '--version'"),
            (["info", "a.dxf", "b.dxf", "-h"], 0, "stdout", "Usage: quodra-cli info"),
            (["run", "--nonsense", "-h"], 0, "stdout", "--cmd chaining:"),
            (["frobnicate", "-h"], 2, "stderr", "unrecognized subcommand 'frobnicate'"),
            (["run", "--", "-h"], 1, "stderr", "-h: No such file or directory"),
            (["help", "convert"], 0, "stdout", "Image output (png 2400x1600, svg, pdf)"),
            (["sample", "Bracket", "x.dxf"], 2, "stderr", "possible values: bracket, floorplan"),
            (["run", "--window", "0,0,1,1"], 2, "stderr", "--export <OUT.png>"),
            (["run", "--export", "x.dxf", "--window", "0,0,1,1"], 2, "stderr",
             "--window only applies to image output (png, svg, pdf), not `x.dxf`"),
            (["convert", "a.dxf", "b.png", "--window", "1,2,3"], 2, "stderr", "expected four numbers x0,y0,x1,y1"),
            (["convert", "a.dxf", "b.png", "--window", "0,0,inf,1"], 2, "stderr", "x1 must be a finite number, got `inf`"),
            (["convert", "a.dxf", "b.png", "--window", "5,0,1,1"], 2, "stderr", "need x0 < x1 and y0 < y1"),
            (["convert", "a.dxf", "b.png", "--window", "-10,0,10,5"], 2, "stderr", "a value is required"),
            (["convert", "a.dxf", "b.png", "--view", "extents", "--window=0,0,1,1"], 2, "stderr", "cannot be used with"),
            (["mcp", "--lazy"], 2, "stderr", "--connect <HOST:PORT>"),
            (["mcp", "--connect", "host:70000"], 2, "stderr", "expected HOST:PORT"),
            (["run", "--cmd", " zoom"], 2, "stderr", "expected a command id, then optionally its JSON parameters"),
            (["run", "--cmd", "line {\"a\":"], 2, "stderr", "at line 1 column"),
        ]
        for args, status, stream, text in cases:
            with self.subTest(args=args):
                got, out, err = h.run(*args)
                self.assertEqual(got, status, err)
                self.assertIn(text, out if stream == "stdout" else err)
                if status == 2:
                    self.assertEqual(out, "")
                    self.assertTrue(err.startswith("error: "), err)

    def test_closed_pipe_is_silent(self):
        p = subprocess.Popen([h.PROGRAM, "commands"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        p.stdout.read(1)
        p.stdout.close()
        err = p.stderr.read()
        p.stderr.close()
        self.assertEqual(p.wait(timeout=60), 0)
        self.assertEqual(err, b"")

    def test_full_stdout_is_reported_once(self):
        with open("/dev/full", "w") as full:
            p = subprocess.run([h.PROGRAM, "commands"], stdout=full, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(p.returncode, 1)
        lines = p.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1)
        self.assertTrue(lines[0].startswith("quodra-cli: can't write to stdout: "), lines)


if __name__ == "__main__":
    h.main()
