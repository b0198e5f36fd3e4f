# Tiled viewport configurations made by structured calls through `quodra-cli run`,
# saved to DXF and read back by an independent DXF reader: one VPORT table entry per
# tile under the configuration's name, with the corners, centre and height we made,
# a clean audit, and the same configurations when the file is opened again.
import json, os, sys, tempfile, unittest

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))


def run_cli(*args, cwd):
    return cli_run.json_lines(cli_run.run(CLI, *args, cwd=cwd))


def cmd(command, **args):
    # One argument: "-vports …" would otherwise read as an option of its own.
    return [f"--cmd={command} {json.dumps(args)}"]


def corners(tiles):
    return [(tuple(t["min"]), tuple(t["max"])) for t in tiles]


class VportConfigurationsReadByEzdxf(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.out = os.path.join(self.dir, "tiles.dxf")
        results = run_cli(
            "run",
            *cmd("view.set", center=[50, 40], height=30),
            *cmd("-vports", option="3"),
            *cmd("-vports", option="save", name="Three"),
            *cmd("-vports", option="2", arrangement="horizontal"),
            *cmd("-vports", option="list"),
            "--save", self.out, cwd=self.dir)
        tilings = [r["tiles"] for r in results if isinstance(r, dict) and "tiles" in r]
        self.three, self.live = tilings[0], tilings[-1]

    def tearDown(self):
        self.tmp.cleanup()

    def test_configurations_are_vport_entries_with_our_geometry(self):
        doc = ezdxf.readfile(self.out)
        for name, tiles in (("Three", self.three), ("*Active", self.live)):
            with self.subTest(name=name):
                entries = doc.viewports.get_config(name)
                self.assertEqual(len(entries), len(tiles))
                for entry, tile in zip(entries, tiles):
                    self.assertAlmostEqual(entry.dxf.lower_left[0], tile["min"][0])
                    self.assertAlmostEqual(entry.dxf.lower_left[1], tile["min"][1])
                    self.assertAlmostEqual(entry.dxf.upper_right[0], tile["max"][0])
                    self.assertAlmostEqual(entry.dxf.upper_right[1], tile["max"][1])
                    self.assertAlmostEqual(entry.dxf.center[0], tile["center"][0])
                    self.assertAlmostEqual(entry.dxf.center[1], tile["center"][1])
                    self.assertAlmostEqual(entry.dxf.height, tile["height"])
        # Every tile shows the view that was set before dividing.
        self.assertEqual({(t["center"][0], t["center"][1], t["height"]) for t in self.three}, {(50, 40, 30)})
        auditor = doc.audit()
        self.assertEqual(len(auditor.errors), 0, [e.message for e in auditor.errors])
        self.assertEqual(len(auditor.fixes), 0, [f.message for f in auditor.fixes])

    def test_configurations_survive_reopening(self):
        results = run_cli("run", self.out, *cmd("-vports", option="list"),
                          *cmd("-vports", option="restore", name="three"), cwd=self.dir)
        listed, restored = [r for r in results if isinstance(r, dict)]
        self.assertEqual(listed["configurations"], [{"name": "Three", "viewports": 3}])
        self.assertEqual(corners(listed["tiles"]), corners(self.live))
        self.assertEqual(corners(restored["tiles"]), corners(self.three))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
