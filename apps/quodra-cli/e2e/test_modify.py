"""The modify commands as a user types them in a script and as a caller passes them
with --cmd, checked by reading the saved drawing with ezdxf."""
import json
import os

import ezdxf

import cli_harness as h


def lines_of(path):
    doc = ezdxf.readfile(path)
    return sorted((round(e.dxf.start.x, 9), round(e.dxf.start.y, 9), round(e.dxf.end.x, 9), round(e.dxf.end.y, 9))
                  for e in doc.modelspace() if e.dxftype() == "LINE")


class ModifyTest(h.CliTest):
    def script(self, text, name="m.dxf"):
        out = self.path(name)
        self.run_ok("run", "--script", text, "--save", out)
        return out

    def test_typed_commands_edit_the_selection(self):
        draw = "line\\n1,0\\n2,0\\n\\n"
        cases = [
            ("move\\nall\\n\\n0,0\\n3,4", [(4, 4, 5, 4)]),
            ("move\\nall\\n\\n3,4\\n\\n", [(4, 4, 5, 4)]),
            ("copy\\nall\\n\\n0,0\\n0,1\\n0,2\\n\\n", [(1, 0, 2, 0), (1, 1, 2, 1), (1, 2, 2, 2)]),
            ("rotate\\nall\\n\\n0,0\\n90", [(0, 1, 0, 2)]),
            ("scale\\nall\\n\\n0,0\\n3", [(3, 0, 6, 0)]),
            ("scale\\nall\\n\\n1,0\\nr\\n2\\n6", [(1, 0, 4, 0)]),
            ("mirror\\nall\\n\\n0,0\\n0,1\\nn", [(-1, 0, -2, 0), (1, 0, 2, 0)]),
            ("erase\\nall\\n\\n", []),
        ]
        for text, want in cases:
            with self.subTest(text=text):
                got = lines_of(self.script(draw + text))
                self.assertEqual(got, sorted((float(a), float(b), float(c), float(d)) for a, b, c, d in want))

    def test_bad_answers_keep_the_drawing(self):
        # A zero factor is refused: the refusal fails the run, and nothing is saved.
        out = self.path("m.dxf")
        status, _, err = h.run("run", "--script", "line\\n1,0\\n2,0\\n\\nscale\\nall\\n\\n0,0\\n0\\n",
                               "--save", out)
        self.assertEqual(status, 1)
        self.assertIn("error: --script line 9: `0`: Requires a positive number.\n", err)
        self.assertFalse(os.path.exists(out))

    def test_structured_calls(self):
        out = self.path("c.dxf")
        stdout, _ = self.run_ok(
            "run", "--cmd", 'line {"points":[[0,0],[1,0]]}',
            "--cmd", 'move {"handles":["{last}"],"delta":[10,0,2]}',
            "--cmd", 'copy {"delta":[0,1],"count":2,"handles":[]}',
            "--save", out)
        results = [json.loads(l) for l in stdout.splitlines()]
        self.assertEqual(results[1], {"moved": 1})
        self.assertEqual(results[2], {"handles": []})
        doc = ezdxf.readfile(out)
        (line,) = [e for e in doc.modelspace() if e.dxftype() == "LINE"]
        self.assertEqual((line.dxf.start.x, line.dxf.start.z, line.dxf.end.x), (10.0, 2.0, 11.0))

        status, stdout, err = h.run("run", "--cmd", 'line {"points":[[0,0],[1,0]]}',
                                    "--cmd", 'scale {"handles":["{last}"],"base":[0,0],"factor":0}')
        self.assertEqual(status, 1)
        self.assertIn("factor must be positive", err)


if __name__ == "__main__":
    h.main()
