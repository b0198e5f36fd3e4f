# Layers set by typed -LAYER scripts through `quodra-cli run`, read back by an
# independent DXF reader (flags, colours, true colour, linetype, lineweight,
# transparency, plot flag, the kept layer states), and a drawing with a frozen layer
# printed by an independent CAD program: none of that layer's pixels may show.
import json, os, subprocess, sys, tempfile, unittest

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))


def run_cli(*args, cwd):
    return cli_run.run(CLI, *args, cwd=cwd)


def layer_by_name(doc, name):
    for layer in doc.layers:
        if layer.dxf.name == name:
            return layer
    raise AssertionError(f"no layer {name}")


class LayersReadByEzdxf(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        # A drawing of the independent writer, with its standard linetypes.
        self.base = os.path.join(self.dir, "base.dxf")
        ezdxf.new("R2018", setup=True).saveas(self.base)

    def tearDown(self):
        self.tmp.cleanup()

    def test_layer_properties_set_by_typed_scripts(self):
        # (script after "-layer\nnew\nA\n", property read back, expected value)
        cases = [
            ("on\nA\n", lambda l: l.is_on(), True),
            ("off\nA\n", lambda l: l.is_off(), True),
            ("freeze\nA\n", lambda l: l.is_frozen(), True),
            ("freeze\nA\nthaw\nA\n", lambda l: l.is_frozen(), False),
            ("lock\nA\n", lambda l: l.is_locked(), True),
            ("lock\nA\nunlock\nA\n", lambda l: l.is_locked(), False),
            ("color\n1\nA\n", lambda l: l.dxf.color, 1),
            ("color\n200\nA\n", lambda l: l.dxf.color, 200),
            ("color\nt\n10,20,30\nA\n", lambda l: l.rgb, (10, 20, 30)),
            ("ltype\ndashed\nA\n", lambda l: l.dxf.linetype.upper(), "DASHED"),
            ("lweight\n0.35\nA\n", lambda l: l.dxf.lineweight, 35),
            ("lweight\n0.27mm\nA\n", lambda l: l.dxf.lineweight, 25),
            ("tr\n40\nA\n", lambda l: round(l.transparency, 2), 0.40),
            ("p\nn\nA\n", lambda l: l.dxf.plot, 0),
            ("p\np\nA\n", lambda l: l.dxf.plot, 1),
            ("d\nExterior walls\nA\n", lambda l: l.description, "Exterior walls"),
            ("rename\nA\nOuter\n", lambda l: l.dxf.name, "Outer"),
        ]
        for i, (script, read, expected) in enumerate(cases):
            with self.subTest(script=script):
                out = os.path.join(self.dir, f"l{i}.dxf")
                run_cli("run", self.base, "--script=" + ("-layer\nnew\nA\n" + script + "\n").replace("\n", "\\n"),
                        "--save", out, cwd=self.dir)
                doc = ezdxf.readfile(out)
                name = "Outer" if "rename" in script else "A"
                self.assertEqual(read(layer_by_name(doc, name)), expected)

    def test_layer_states_travel_in_the_drawing(self):
        out = os.path.join(self.dir, "states.dxf")
        run_cli("run", "--script=-layer\\nnew\\nWalls\\ncolor\\n3\\nWalls\\n\\n",
                "--cmd", 'layerstate.save {"name":"Plan"}',
                "--cmd", 'layer.set {"name":"Walls","on":false}',
                "--cmd", 'layerstate.save {"name":"Walls off"}', "--save", out, cwd=self.dir)
        doc = ezdxf.readfile(out)
        record = doc.rootdict["VANTEL_LAYERSTATES"]
        text = "".join(value for code, value in record.tags if code == 1)
        payload = json.loads(text)
        self.assertEqual([s["name"] for s in payload["states"]], ["Plan", "Walls off"])
        walls = [{l["name"]: l for l in s["layers"]}["Walls"] for s in payload["states"]]
        self.assertEqual([w["on"] for w in walls], [True, False])
        self.assertFalse(layer_by_name(doc, "Walls").is_on())

    def test_frozen_layer_prints_no_pixel(self):
        out = os.path.join(self.dir, "frozen.dxf")
        # A red filled square on the frozen layer beside a blue one on a thawed layer.
        run_cli("run",
                "--cmd", 'layer.new {"name":"Red","color":1}', "--cmd", 'layer.new {"name":"Blue","color":5}',
                "--cmd", 'layer.current {"name":"Red"}', "--cmd", 'rectang {"p1":[0,0],"p2":[50,50]}',
                "--cmd", 'hatch {"handles":["{last}"],"pattern":"SOLID"}',
                "--cmd", 'layer.current {"name":"Blue"}', "--cmd", 'rectang {"p1":[100,0],"p2":[150,50]}',
                "--cmd", 'hatch {"handles":["{last}"],"pattern":"SOLID"}',
                "--script=-layer\\nfreeze\\nRed\\n\\n", "--save", out, cwd=self.dir)
        red, blue = self.printed_pixels("frozen.dxf")
        self.assertGreater(blue, 50, "the thawed layer should print")
        self.assertEqual(red, 0, "the frozen layer printed")
        # The same drawing with the layer thawed again prints it: the check can see red.
        run_cli("run", out, "--script=-layer\\nthaw\\nRed\\n\\n", "--save", os.path.join(self.dir, "thawed.dxf"),
                cwd=self.dir)
        self.assertGreater(self.printed_pixels("thawed.dxf")[0], 50)

    def printed_pixels(self, name):
        """(red, blue) pixel counts of the independent program's PDF of the drawing."""
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=self.dir)
        r = subprocess.run(["librecad", "dxf2pdf", "-a", name], cwd=self.dir, env=env,
                           capture_output=True, text=True, timeout=120)
        stem = os.path.splitext(name)[0]
        pdf = os.path.join(self.dir, stem + ".pdf")
        self.assertTrue(os.path.exists(pdf), r.stdout + r.stderr)
        subprocess.run(["pdftoppm", "-r", "30", "-singlefile", pdf, os.path.join(self.dir, stem)], check=True)
        data = open(os.path.join(self.dir, stem + ".ppm"), "rb").read()
        header_end = 0  # binary PPM: three header lines, then RGB bytes
        for _ in range(3):
            header_end = data.index(b"\n", header_end) + 1
        pixels = data[header_end:]
        red = blue = 0
        for i in range(0, len(pixels) - 2, 3):
            r_, g_, b_ = pixels[i], pixels[i + 1], pixels[i + 2]
            red += r_ > 180 and g_ < 90 and b_ < 90
            blue += b_ > 180 and r_ < 90 and g_ < 90
        return red, blue

if __name__ == "__main__":
    unittest.main()
