#!/usr/bin/python3
"""A drawing of circles, arcs and ellipses, drawn plainly and through block references
that scale unevenly and mirror, is written by ezdxf, converted to SVG by quodra-cli and
read back to DXF. svgelements reads the curves of the SVG, which must lie on ezdxf's own
geometry of the drawing, layer by layer; rsvg-convert draws the SVG and the same drawing
written as polylines, which must give one picture; and the DXF read back, imported like
any other SVG, must hold the drawing's geometry at the page's scale on layers named from
the groups' labels.

Usage: svg_export_interop.py QUODRA_CLI
"""
import copy
import io
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import numpy as np
import ezdxf
from ezdxf import path as ezpath
from svgelements import SVG, Shape, Path, Move

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, "../../../../tests/support"))
sys.path.insert(0, os.path.join(HERE, "../../svg_import/interop"))
import cli_run  # noqa: E402
from svg_import_interop import point_to_polylines, ink_grid, dilate  # noqa: E402

NS = {"svg": "http://www.w3.org/2000/svg", "inkscape": "http://www.inkscape.org/namespaces/inkscape",
      "quodra": "urn:x-quodra:svg"}
LABEL = "{%s}label" % NS["inkscape"]
for _prefix, _uri in NS.items():
    ET.register_namespace("" if _prefix == "svg" else _prefix, _uri)
LAYERS = ["Walls", "Doors & 'frames'"]
# The layers an import makes of their groups' labels.
IMPORTED_LAYERS = {"Walls": "Walls", "Doors & 'frames'": "Doors____frames"}
# Written with six decimals on a drawing of about 200 units; flattened by ezdxf within 0.001.
TOLERANCE = 0.01


def write_drawing(path):
    doc = ezdxf.new("R2018", units=1)
    for name in LAYERS:
        doc.layers.add(name)
    msp = doc.modelspace()
    walls, doors = {"layer": LAYERS[0]}, {"layer": LAYERS[1]}
    msp.add_circle((10, 20), 5, dxfattribs=walls)
    msp.add_arc((40, 20), 8, 20, 150, dxfattribs=walls)
    msp.add_arc((65, 20), 6, 230, 200, dxfattribs=doors)  # through zero, most of a turn
    msp.add_ellipse((90, 20), major_axis=(10, 4), ratio=0.4, dxfattribs=doors)
    msp.add_ellipse((120, 20), major_axis=(0, 7), ratio=0.5, start_param=1.0, end_param=4.0, dxfattribs=doors)
    msp.add_line((0, 0), (150, 0), dxfattribs=walls)
    block = doc.blocks.new("B")
    block.add_circle((0, 0), 3)
    block.add_arc((0, 0), 4, 10, 100)
    block.add_ellipse((0, 0), major_axis=(5, 1), ratio=0.3, start_param=0.5, end_param=5.0)
    for at, xs, ys, rot, attribs in [((30, 60), 2, -1, 30, walls), ((80, 60), -1.5, 1.5, 0, doors),
                                     ((130, 60), 1, 3, -45, doors)]:
        msp.add_blockref("B", at, dxfattribs={**attribs, "xscale": xs, "yscale": ys, "rotation": rot})
    doc.saveas(path)


def reference_by_layer(dxf_file):
    """ezdxf's geometry of the drawing as polylines by layer; block content on layer 0
    takes its reference's layer."""
    out = {}
    for e in ezdxf.readfile(dxf_file).modelspace():
        pieces = [(v, e.dxf.layer if v.dxf.layer == "0" else v.dxf.layer) for v in e.virtual_entities()] \
            if e.dxftype() == "INSERT" else [(e, e.dxf.layer)]
        for piece, layer in pieces:
            pts = list(ezpath.make_path(piece).flattening(0.001))
            out.setdefault(layer, []).append(np.array([[p.x, p.y] for p in pts]))
    return out


def svg_by_layer(svg_file):
    """Each layer group of the file read by svgelements, as sampled points in drawing
    units: the root's own transform maps its user units back onto the drawing."""
    tree = ET.parse(svg_file)
    root = tree.getroot()
    matrix = [float(v) for v in re.findall(r"[-0-9.e]+", root.get("{%s}transform" % NS["quodra"]))]
    assert matrix[:4] == [1, 0, 0, -1], matrix
    left, top = matrix[4], matrix[5]
    # User units one to one, so that no fitting into a picture size moves them.
    view = root.get("viewBox").split()
    root.set("width", view[2])
    root.set("height", view[3])
    out = {}
    for group in root.findall("svg:g", NS):
        alone = copy.deepcopy(root)
        for child in list(alone):
            alone.remove(child)
        alone.append(group)
        lines = []
        for e in SVG.parse(_as_file(alone)).elements():
            if not isinstance(e, Shape):
                continue
            for seg in Path(e.segments(transformed=True)):
                if isinstance(seg, Move) or seg.start is None or seg.end is None:
                    continue
                pts = [seg.point(t) for t in np.linspace(0.0, 1.0, 256)]
                lines.append(np.array([[p.x + left, top - p.y] for p in pts]))
        out.setdefault(group.get(LABEL), []).extend(lines)
    return out


def _as_file(element):
    return io.BytesIO(ET.tostring(element))


def compare(what, ref, ours, tolerance=TOLERANCE):
    assert sorted(ref) == sorted(ours), f"{what}: layers {sorted(ours)}, expected {sorted(ref)}"
    worst = 0.0
    for layer in ref:
        away = point_to_polylines(np.concatenate(ref[layer]), ours[layer]).max()
        extra = point_to_polylines(np.concatenate(ours[layer]), ref[layer]).max()
        assert away < tolerance and extra < tolerance, (
            f"{what}, layer {layer}: the drawing passes {away:.4f} from it, it lies {extra:.4f} off the drawing")
        worst = max(worst, away, extra)
    return worst


def polyline_svg(svg_text, ref):
    """The same file with the drawing written as polylines through ezdxf's points."""
    left, top = [float(v) for v in re.search(r'quodra:transform="matrix\(1 0 0 -1 (\S+) (\S+)\)"', svg_text).groups()]
    width = re.search(r'stroke-width="([^"]+)"', svg_text).group(1)
    head = svg_text[:svg_text.index('<g id="layer1"')]
    body = "".join(
        '<polyline fill="none" stroke="#000000" stroke-width="%s" points="%s"/>'
        % (width, " ".join(f"{x - left:.6f},{top - y:.6f}" for x, y in line))
        for lines in ref.values() for line in lines)
    return head + body + "</svg>"


def check_picture(work, svg_file, ref_svg):
    grids = []
    for f in (svg_file, ref_svg):
        png = f + ".png"
        subprocess.run(["rsvg-convert", "-w", "1600", "-b", "white", f, "-o", png], check=True)
        grids.append(ink_grid(png, cells=400))
    ours, theirs = grids
    missing = (theirs & ~dilate(ours)).sum() / max(theirs.sum(), 1)
    extra = (ours & ~dilate(theirs)).sum() / max(ours.sum(), 1)
    assert missing < 0.01 and extra < 0.01, (
        f"the pictures differ: {missing:.1%} of the polylines not drawn by the curves, {extra:.1%} the other way")
    return max(missing, extra)


def main():
    cli = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        dxf_file = os.path.join(work, "curves.dxf")
        write_drawing(dxf_file)
        cli_run.run(cli, "convert", "curves.dxf", "curves.svg", cwd=work)
        svg_file = os.path.join(work, "curves.svg")
        svg_text = open(svg_file, encoding="utf-8").read()
        # Curves stay curves: the only points the file holds are the line's two.
        assert re.findall(r'points="([^"]*)"', svg_text) == ["3.000000,71.847522 153.000000,71.847522 "], svg_text
        assert len(svg_text) < 8000, len(svg_text)

        ref = reference_by_layer(dxf_file)
        shapes = compare("svgelements of the SVG", ref, svg_by_layer(svg_file))
        ref_svg = os.path.join(work, "polylines.svg")
        with open(ref_svg, "w", encoding="utf-8") as f:
            f.write(polyline_svg(svg_text, ref))
        picture = check_picture(work, svg_file, ref_svg)

        cli_run.run(cli, "convert", "curves.svg", "back.dxf", cwd=work)
        back = ezdxf.readfile(os.path.join(work, "back.dxf"))
        assert not back.audit().has_errors
        assert back.header.get("$INSUNITS") == 4, back.header.get("$INSUNITS")
        # The page is 1600 pixels wide at 96 to the inch; the viewBox's bottom left lands
        # on the origin.
        left, top = [float(v) for v in re.search(r'quodra:transform="matrix\(1 0 0 -1 (\S+) (\S+)\)"', svg_text).groups()]
        view = [float(v) for v in re.search(r'viewBox="([^"]*)"', svg_text).group(1).split()]
        s = 1600 * 25.4 / 96 / view[2]
        expected = {IMPORTED_LAYERS[layer]: [np.column_stack((s * (line[:, 0] - left), s * (line[:, 1] - top + view[3])))
                                             for line in lines] for layer, lines in ref.items()}
        got = reference_by_layer(os.path.join(work, "back.dxf"))
        assert len(got.pop("0")) == 1, "only the white background lies outside the layer groups"
        # Elliptical arcs come back flattened, with chords about 0.05 user units high.
        read_back = compare("the SVG read back", expected, got, (TOLERANCE + 0.05) * s) / s
        print(f"curves within {shapes:.5f}, read back within {read_back:.5f}, pictures {picture:.2%} apart")
    print("ok")


if __name__ == "__main__":
    main()
