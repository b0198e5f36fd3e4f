# A sheet set up by structured calls through `quodra-cli run` and checked by independent
# programs: ezdxf reads the page setups (layout and named) and the viewport's scale and
# frozen layers back from the saved DXF; the sheet's PDF has the paper size pdfinfo
# reports and passes qpdf --check; pdftoppm's picture of the PDF matches our own PNG
# of the same sheet.
import json, os, subprocess, sys, tempfile, unittest

import ezdxf
import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
DPI = 50


def cmd(command, **args):
    return [f"--cmd={command} {json.dumps(args)}"]


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    # P5 header: magic, width, height, maxval, each separated by white space.
    parts, pos = [], 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        parts.append(data[start:pos])
    w, h = int(parts[1]), int(parts[2])
    return numpy.frombuffer(data[pos + 1:pos + 1 + w * h], dtype=numpy.uint8).reshape(h, w)


class SheetReadByIndependentPrograms(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        d = cls.tmp.name
        source = ezdxf.new("R2013")
        source.layers.add("Walls")
        source.layers.add("Notes")
        msp = source.modelspace()
        msp.add_lwpolyline([(0, 0), (4000, 0), (4000, 3000), (0, 3000)], close=True, dxfattribs={"layer": "Walls"})
        msp.add_line((0, 0), (4000, 3000), dxfattribs={"layer": "Notes"})
        sheet = source.layouts.get("Layout1")
        vp = sheet.add_viewport(center=(200, 140), size=(300, 200), view_center_point=(2000, 1500), view_height=4000)
        cls.vp = vp.dxf.handle
        cls.src = os.path.join(d, "in.dxf")
        source.saveas(cls.src)
        cls.out = os.path.join(d, "out.dxf")
        cls.pdf = os.path.join(d, "sheet.pdf")
        cls.png = os.path.join(d, "sheet.png")
        sheet_args = {"layout": "Layout1"}
        cls.results = cli_run.json_lines(cli_run.run(
            CLI, "run", cls.src,
            *cmd("pagesetup", layout="Layout1", paper="A3", landscape=True, margins=[0, 0, 0, 0]),
            *cmd("viewport.set", handle=cls.vp, scale="1:20", freeze=["Notes"]),
            *cmd("pagesetup.new", name="A3 sheet", **{"from": "Layout1"}),
            *cmd("plot", path=cls.pdf, **sheet_args),
            *cmd("plot", path=cls.png, output="png", resolution=DPI, **sheet_args),
            "--save", cls.out, cwd=d))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_page_setups_and_viewport_read_back(self):
        doc = ezdxf.readfile(self.out)
        layout = doc.layouts.get("Layout1").dxf_layout.dxf
        self.assertAlmostEqual(min(layout.paper_width, layout.paper_height), 297, places=3)
        self.assertAlmostEqual(max(layout.paper_width, layout.paper_height), 420, places=3)
        named = [o for o in doc.objects.query("PLOTSETTINGS") if o.dxf.page_setup_name == "A3 sheet"]
        self.assertEqual(len(named), 1)
        self.assertAlmostEqual(max(named[0].dxf.paper_width, named[0].dxf.paper_height), 420, places=3)
        vp = doc.entitydb[self.vp]
        self.assertAlmostEqual(vp.dxf.height / vp.dxf.view_height, 1 / 20)
        self.assertEqual([n.lower() for n in vp.frozen_layers], ["notes"])
        auditor = doc.audit()
        self.assertEqual(len(auditor.errors), 0, [e.message for e in auditor.errors])

    def test_pdf_page_is_the_paper(self):
        subprocess.run(["qpdf", "--check", self.pdf], check=True, capture_output=True)
        info = subprocess.run(["pdfinfo", self.pdf], check=True, capture_output=True, text=True).stdout
        size = next(line for line in info.splitlines() if line.startswith("Page size:")).split()
        w, h = float(size[2]), float(size[4])
        self.assertAlmostEqual(w, 420 / 25.4 * 72, delta=0.5)
        self.assertAlmostEqual(h, 297 / 25.4 * 72, delta=0.5)

    def test_pdf_and_png_show_the_same_sheet(self):
        base = os.path.join(self.tmp.name, "poppler")
        subprocess.run(["pdftoppm", "-r", str(DPI), "-gray", "-singlefile", self.pdf, base], check=True)
        ours = os.path.join(self.tmp.name, "ours.pgm")
        subprocess.run(["convert", self.png, "-colorspace", "gray", "-depth", "8", ours], check=True)
        a, b = read_pgm(base + ".pgm"), read_pgm(ours)
        self.assertLessEqual(abs(a.shape[0] - b.shape[0]), 1)
        self.assertLessEqual(abs(a.shape[1] - b.shape[1]), 1)
        h, w = min(a.shape[0], b.shape[0]), min(a.shape[1], b.shape[1])
        ink_a, ink_b = a[:h, :w] < 128, b[:h, :w] < 128
        self.assertGreater(ink_a.sum(), 100, "the PDF shows the viewport's drawing")
        # Lines one pixel apart after rounding still count as the same line.
        near_b = ink_b.copy()
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                near_b |= numpy.roll(numpy.roll(ink_b, dy, 0), dx, 1)
        self.assertGreater((ink_a & near_b).sum() / ink_a.sum(), 0.9)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
