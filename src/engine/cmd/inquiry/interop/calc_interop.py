# The calculator against Python's own arithmetic: each expression is evaluated by
# quodra-cli's `cal` and by Python's math module, and both must agree within 1e-12
# relative (points coordinate by coordinate); the unit conversions against the exact
# factors the units are defined by.
import json, math, os, sys, unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
REL = 1e-12
D = math.pi / 180


def ang(dx, dy):
    return math.degrees(math.atan2(dy, dx)) % 360


EXPRESSIONS = [
    ("(3+4)*2^2", 28),
    ("sqrt(2)*pi", math.sqrt(2) * math.pi),
    ("2^0.5^2", 2 ** (0.5 ** 2)),
    ("-3^2 + 10/4", -(3 ** 2) + 10 / 4),
    ("sin(30)+cos(60)+tan(45)", math.sin(30 * D) + math.cos(60 * D) + math.tan(45 * D)),
    ("asin(0.5)+acos(0.25)+atan(-2)", math.degrees(math.asin(0.5) + math.acos(0.25) + math.atan(-2))),
    ("atan(-1,-1)", math.degrees(math.atan2(-1, -1))),
    ("ln(10)*log(7)+exp(1.5)+exp10(2.5)", math.log(10) * math.log10(7) + math.exp(1.5) + 10 ** 2.5),
    ("pow(1.0001, 10000)", 1.0001 ** 10000),
    ("r2d(1)+d2r(180)", math.degrees(1) + math.pi),
    ("dist([1.5,-2],[4,7.25])", math.hypot(4 - 1.5, 7.25 + 2)),
    ("ang([1,1],[-2,-5])", ang(-3, -6)),
    ("ang([0,0],[1,2],[-3,1])", (ang(-3, 1) - ang(1, 2)) % 360),
    ("[3,4]*[-1,2.5] + [1,2]&[3,-4]", 3 * -1 + 4 * 2.5 + (1 * -4 - 2 * 3)),
    ("min(3,-7.5,2)*max(1,9,4)", -7.5 * 9),
    ("abs([-5,12])/sqr(2)", 13 / 4),
    ("rot([5,1],[1,1],30)", (1 + 4 * math.cos(30 * D), 1 + 4 * math.sin(30 * D))),
    ("pld([0,0],[3,4],2)", (1.2, 1.6)),
    ("[2<135] + vec([1,1],[4,5])", (2 * math.cos(135 * D) + 3, 2 * math.sin(135 * D) + 4)),
    ("ill([0,0],[4,2],[0,3],[3,0])", (2, 1)),
]

CONVERSIONS = [
    (1, "mi", "km", 1.609344),
    (2.5, "acre", "m2", 2.5 * 4046.8564224),
    (10, "galus", "l", 10 * 3.785411784),
    (90, "deg", "grad", 100),
    (1, "yd3", "ft3", 27),
]


def close(a, b):
    return abs(a - b) <= REL * max(abs(a), abs(b), 1e-300)


class CalculatorAgreesWithPython(unittest.TestCase):

    def test_expressions_and_conversions(self):
        steps = []
        for expr, _ in EXPRESSIONS:
            steps += ["--cmd", "cal " + json.dumps({"expr": expr})]
        for value, src, dst, _ in CONVERSIONS:
            steps += ["--cmd", "cal " + json.dumps({"convert": {"value": value, "from": src, "to": dst}})]
        results = cli_run.json_lines(cli_run.run(CLI, "run", *steps, cwd=os.getcwd()))
        self.assertEqual(len(results), len(EXPRESSIONS) + len(CONVERSIONS))
        for (expr, want), got in zip(EXPRESSIONS, results):
            with self.subTest(expr):
                if isinstance(want, tuple):
                    self.assertTrue(all(close(a, b) for a, b in zip(got["point"], want)), (got, want))
                else:
                    self.assertTrue(close(got["value"], want), (got, want))
        for (value, src, dst, want), got in zip(CONVERSIONS, results[len(EXPRESSIONS):]):
            with self.subTest(f"{value} {src} to {dst}"):
                self.assertTrue(close(got["value"], want), (got, want))


if __name__ == "__main__":
    unittest.main()
