# Plot style tables written by the plot style manager through quodra-cli are read by
# ezdxf's acadctb add-on with the values we wrote, and a table ezdxf writes is read by
# the manager with the values ezdxf wrote.
import json, os, subprocess, sys, tempfile, unittest

from ezdxf.addons import acadctb

CLI = os.path.abspath(sys.argv.pop(1))


def cmd(**args):
    return f"--cmd=stylesmanager {json.dumps(args)}"


class PlotStyleTablesReadByEzdxf(unittest.TestCase):
    def run_cli(self, d, *commands):
        env = dict(os.environ, VANTEL_CONFIG_DIR=os.path.join(d, "config"))
        r = subprocess.run([CLI, "run", *commands], cwd=d, env=env, capture_output=True, text=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        return [json.loads(line) for line in r.stdout.splitlines() if line.startswith("{")]

    def test_our_tables_in_ezdxf(self):
        with tempfile.TemporaryDirectory() as d:
            mono, named, copy = (os.path.join(d, n) for n in ("mono.ctb", "named.stb", "copy.ctb"))
            self.run_cli(d, cmd(action="save", name="monochrome.ctb", path=mono),
                         cmd(action="save", name="default.stb", path=named),
                         cmd(action="new", **{"from": "grayscale.ctb"}, name="Shop", description="Shop floor"),
                         cmd(action="save", name="shop.ctb", path=copy))
            ctb = acadctb.load(mono)
            self.assertIsInstance(ctb, acadctb.ColorDependentPlotStyles)
            self.assertEqual(ctb.description, "Every colour prints black")
            for aci in (1, 7, 255):
                self.assertEqual(ctb[aci].color, (0, 0, 0))
                self.assertEqual(ctb[aci].screen, 100)
            stb = acadctb.load(named)
            self.assertIsInstance(stb, acadctb.NamedPlotStyles)
            self.assertEqual(list(stb), ["Normal", "Black", "Screened 50%", "Thick"])
            self.assertEqual(stb["Black"].color, (0, 0, 0))
            self.assertEqual(stb["Screened 50%"].screen, 50)
            self.assertAlmostEqual(stb.lineweights[stb["Thick"].lineweight], 0.5)
            shop = acadctb.load(copy)
            self.assertEqual(shop.description, "Shop floor")
            self.assertTrue(shop[3].grayscale)

    def test_ezdxf_table_in_the_manager(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "pens.ctb")
            ctb = acadctb.new_ctb()
            ctb.description = "Pens from elsewhere"
            ctb[1].color = (200, 10, 20)
            ctb[1].screen = 40
            ctb[2].lineweight = 13  # index into the table's lineweights: 0.50 mm
            ctb.save(path)
            [loaded, table] = self.run_cli(d, cmd(action="load", path=path), cmd(action="get", name="pens.ctb"))
            self.assertEqual(loaded["name"], "pens.ctb")
            self.assertEqual(table["description"], "Pens from elsewhere")
            self.assertEqual(table["styles"][0]["color"], "#c80a14")
            self.assertEqual(table["styles"][0]["screening"], 40)
            self.assertEqual(table["styles"][1]["lineweight"], 50)


if __name__ == "__main__":
    unittest.main(verbosity=2)
