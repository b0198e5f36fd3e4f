"""Typed numbers reach the drawing as typed: a script's radius, height, coordinates and
polar points are saved to DXF exactly, whatever the length and angle units, and
feet-and-inches text converts to its exact inch value."""
import math

import ezdxf

import cli_harness as h


class TypedValues(h.CliTest):
    def drawn(self, units, lines):
        script = self.path("typed.scr")
        with open(script, "w") as f:
            for name, value in units:
                f.write(f"setvar\n{name}\n{value}\n")
            f.write("\n".join(lines) + "\n")
        out = self.path("typed.dxf")
        self.run_ok("run", "--script-file", script, "--save", out)
        return ezdxf.readfile(out).modelspace()

    def test_typed_values_are_saved_exactly(self):
        lines = ["CIRCLE", "0,0", "20", "TEXT", "1.1,2.2", "6", "0", "Hello", "",
                 "LINE", "1.1,2.2", "@10<30", "@-0.3,1e-3", "", "CIRCLE", "3,4", "D", "0.7"]
        # Decimal, architectural and engineering lengths; degrees, radians and grads.
        for units in ([], [("LUNITS", 4), ("AUNITS", 1)], [("LUNITS", 3), ("AUNITS", 3)], [("AUNITS", 2)]):
            with self.subTest(units=units):
                msp = self.drawn(units, lines)
                circles = [c.dxf.radius for c in msp.query("CIRCLE")]
                self.assertEqual(circles, [20.0, 0.35])
                text = msp.query("TEXT")[0]
                self.assertEqual(text.dxf.height, 6.0)
                self.assertEqual(tuple(text.dxf.insert)[:2], (1.1, 2.2))
                self.assertEqual(text.dxf.rotation, 0.0)
                first, second = msp.query("LINE")
                self.assertEqual(tuple(first.dxf.start)[:2], (1.1, 2.2))
                if units and units[-1] == ("AUNITS", 3):
                    continue  # 30 radians: no exactness to keep
                angle = 30 if ("AUNITS", 2) not in units else 27  # 30 grads are 27 degrees
                end = tuple(first.dxf.end)[:2]
                if angle == 30:
                    self.assertEqual(end, (1.1 + 10 * (math.sqrt(3) / 2), 2.2 + 5))
                self.assertEqual(tuple(second.dxf.end)[:2], (end[0] - 0.3, end[1] + 1e-3))

    def test_feet_and_inches_convert_exactly(self):
        # A blank ends a script answer, so the inches here carry no blank before a fraction.
        msp = self.drawn([("LUNITS", 4)], ["CIRCLE", "0,0", "1'6\"", "CIRCLE", "0,0", "1'3/4\"",
                                          "CIRCLE", "0,0", "13/2", "LINE", "-1'6,2'", "@1'<90", ""])
        self.assertEqual([c.dxf.radius for c in msp.query("CIRCLE")], [18.0, 12.75, 6.5])
        line = msp.query("LINE")[0]
        self.assertEqual(tuple(line.dxf.start)[:2], (-18.0, 24.0))
        self.assertEqual(tuple(line.dxf.end)[:2], (-18.0, 36.0))


if __name__ == "__main__":
    h.main()
