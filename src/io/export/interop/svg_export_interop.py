#!/usr/bin/python3
"""A drawing of circles, arcs and ellipses, drawn plainly and through block references
that scale unevenly and mirror, is written by ezdxf, converted to SVG by quodra-cli and
read back to DXF. The SVG holds only the writer's elements (the white background and
one polyline per stroke, with no groups and nothing on the root beyond its size);
svgelements reads its strokes, which must lie on ezdxf's own geometry of the drawing;
rsvg-convert draws the SVG and the same drawing written as polylines through ezdxf's
points, which must give one picture; and the DXF read back, imported like any other SVG,
must hold the drawing's geometry at the page's scale.

Usage: svg_export_interop.py QUODRA_CLI
"""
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
from svgelements import SVG, Shape, Path

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, "../../../../tests/support"))
sys.path.insert(0, os.path.join(HERE, "../../svg_import/interop"))
import cli_run  # noqa: E402
from svg_import_interop import point_to_polylines, ink_grid, dilate  # noqa: E402

SVG_NS = "http://www.w3.org/2000/svg"
ET.register_namespace("", SVG_NS)
LAYERS = ["Walls", "Doors & 'frames'"]
# Written with six decimals on a drawing of about 200 units; flattened by ezdxf within 0.001.
TOLERANCE = 0.01
# What every stroke of a view export says besides its colour, width and points.
STROKE = {"fill": "none", "stroke-linecap": "round", "stroke-linejoin": "round"}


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


def reference_lines(dxf_file):
    """ezdxf's geometry of the drawing's model space as polylines."""
    out = []
    for e in ezdxf.readfile(dxf_file).modelspace():
        pieces = list(e.virtual_entities()) if e.dxftype() == "INSERT" else [e]
        for piece in pieces:
            pts = list(ezpath.make_path(piece).flattening(0.001))
            out.append(np.array([[p.x, p.y] for p in pts]))
    return out


def frame_of(lines):
    """The view of an export of everything: the extents with a margin of 2% of the
    larger side; its left and top edges, width and height."""
    pts = np.concatenate(lines)
    (x0, y0), (x1, y1) = pts.min(axis=0), pts.max(axis=0)
    m = 0.02 * max(x1 - x0, y1 - y0)
    return x0 - m, y1 + m, x1 - x0 + 2 * m, y1 - y0 + 2 * m


def check_document(svg_file):
    """The root holds only the namespace and the size, its children the background and
    polylines in the writer's form."""
    root = ET.parse(svg_file).getroot()
    assert root.tag == "{%s}svg" % SVG_NS, root.tag
    assert sorted(root.attrib) == ["height", "viewBox", "width"], root.attrib
    raw = open(svg_file, encoding="utf-8").read()
    assert raw.count("xmlns") == 1 and "\n" not in raw, raw[:300]
    children = list(root)
    assert children[0].tag == "{%s}rect" % SVG_NS and children[0].get("fill") == "white"
    for c in children[1:]:
        assert c.tag == "{%s}polyline" % SVG_NS, c.tag
        assert {k: c.get(k) for k in STROKE} == STROKE, c.attrib
    return root, len(children) - 1


def svg_lines(svg_file, left, top):
    """The strokes of the file read by svgelements, as sampled points in drawing units."""
    root = ET.parse(svg_file).getroot()
    # User units one to one, so that no fitting into a picture size moves them.
    view = root.get("viewBox").split()
    root.set("width", view[2])
    root.set("height", view[3])
    root.remove(list(root)[0])  # the background
    lines = []
    for e in SVG.parse(io.BytesIO(ET.tostring(root))).elements():
        if not isinstance(e, Shape):
            continue
        pts = [(seg.end.x, seg.end.y) for seg in Path(e.segments(transformed=True)) if seg.end is not None]
        lines.append(np.array([[x + left, top - y] for x, y in pts]))
    return lines


def compare(what, ref, ours, tolerance=TOLERANCE):
    away = point_to_polylines(np.concatenate(ref), ours).max()
    extra = point_to_polylines(np.concatenate(ours), ref).max()
    assert away < tolerance and extra < tolerance, (
        f"{what}: the drawing passes {away:.4f} from it, it lies {extra:.4f} off the drawing")
    return max(away, extra)


def polyline_svg(svg_text, ref, left, top):
    """The same file with the drawing written as polylines through ezdxf's points."""
    width = re.search(r'stroke-width="([^"]+)"', svg_text).group(1)
    head = svg_text[:svg_text.index("<polyline")]
    body = "".join(
        '<polyline fill="none" stroke="#000000" stroke-width="%s" points="%s"/>'
        % (width, " ".join(f"{x - left:.6f},{top - y:.6f}" for x, y in line))
        for line in ref)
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
        f"the pictures differ: {missing:.1%} of ezdxf's polylines not drawn by ours, {extra:.1%} the other way")
    return max(missing, extra)


def main():
    cli = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        dxf_file = os.path.join(work, "curves.dxf")
        write_drawing(dxf_file)
        cli_run.run(cli, "convert", "curves.dxf", "curves.svg", cwd=work)
        svg_file = os.path.join(work, "curves.svg")
        svg_text = open(svg_file, encoding="utf-8").read()
        ref = reference_lines(dxf_file)
        root, strokes = check_document(svg_file)
        # Five curves and a line, and the three blocks' three curves each.
        assert strokes == 15, strokes
        left, top, w, h = frame_of(ref)
        view = [float(v) for v in root.get("viewBox").split()]
        assert abs(view[2] - w) < 0.002 and abs(view[3] - h) < 0.002, (view, w, h)

        shapes = compare("svgelements of the SVG", ref, svg_lines(svg_file, left, top))
        ref_svg = os.path.join(work, "polylines.svg")
        with open(ref_svg, "w", encoding="utf-8") as f:
            f.write(polyline_svg(svg_text, ref, left, top))
        picture = check_picture(work, svg_file, ref_svg)

        cli_run.run(cli, "convert", "curves.svg", "back.dxf", cwd=work)
        back = ezdxf.readfile(os.path.join(work, "back.dxf"))
        assert not back.audit().has_errors
        assert back.header.get("$INSUNITS") == 4, back.header.get("$INSUNITS")
        # The page is 1600 pixels wide at 96 to the inch; the viewBox's bottom left lands
        # on the origin.
        s = 1600 * 25.4 / 96 / view[2]
        expected = [np.column_stack((s * (line[:, 0] - left), s * (line[:, 1] - top + view[3]))) for line in ref]
        got = reference_lines(os.path.join(work, "back.dxf"))
        assert len(got) == strokes + 1, "the strokes and the white background"
        read_back = compare("the SVG read back", expected, got[1:], TOLERANCE * s) / s
        print(f"strokes within {shapes:.5f}, read back within {read_back:.5f}, pictures {picture:.2%} apart")
    print("ok")


if __name__ == "__main__":
    main()
