#!/usr/bin/python3
"""SVG files written here are converted by quodra-cli and checked against independent
programs: svgelements computes the geometry of each file, which must match the DXF that
ezdxf reads back; rsvg-convert renders each file, and quodra-cli's PNG of it must draw the
same picture within a tolerance.

Usage: svg_import_interop.py QUODRA_CLI
"""
import math
import os
import subprocess
import sys
import tempfile

import numpy as np
import ezdxf
from ezdxf import path as ezpath
from svgelements import SVG, Shape, Path, Move

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../../../../tests/support"))
import cli_run  # noqa: E402

# 200 x 100 user units on a 200 mm x 100 mm page: one unit is one millimetre.
HEAD = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100" width="200mm" height="100mm" '
        'fill="none" stroke="black" stroke-width="0.6">')

FILES = {
    "shapes": """
  <line x1="5" y1="5" x2="60" y2="20"/>
  <polyline points="5,30 20,45 35,30 50,45"/>
  <polygon points="70,10 90,10 95,30 65,30"/>
  <rect x="110" y="8" width="40" height="25"/>
  <circle cx="40" cy="75" r="18"/>
  <ellipse cx="120" cy="70" rx="30" ry="12"/>
  <path d="M165,10 h20 v20 h-20 z"/>""",
    "path_commands": """
  <path d="M10,10 L40,10 H60 V30 C60,50 30,50 20,40 S5,20 10,10 Z"/>
  <path d="M80,10 Q100,0 120,10 T160,10 T190,20"/>
  <path d="m10,60 l30,0 h10 v20 c0,10 -20,10 -25,5 s-10,-15 -15,-25 z"/>
  <path d="m80,60 q10,-10 20,0 t20,0 t20,5 a10,10 0 0,1 20,0"/>
  <path d="M170,60 170,90 190,90"/>""",
    "transforms": """
  <g transform="translate(20,20) rotate(30)"><rect width="30" height="10"/></g>
  <g transform="translate(80,25) scale(2,1)"><circle r="10"/></g>
  <g transform="matrix(0.8,0.3,-0.2,1.1,120,10)"><polygon points="0,0 30,0 15,20"/></g>
  <g transform="translate(20,60)"><g transform="skewX(25)"><rect width="30" height="20"/></g></g>
  <g transform="rotate(40 130 70)"><ellipse cx="130" cy="70" rx="25" ry="8"/></g>
  <g transform="translate(170,60) scale(0.5)"><path d="M0,0 C20,40 40,-20 60,40"/></g>""",
    "arcs": """
  <path d="M10,20 A10,10 0 0,0 30,20"/>
  <path d="M40,20 A10,10 0 0,1 60,20"/>
  <path d="M70,20 A10,10 0 1,0 80,10"/>
  <path d="M100,20 A10,10 0 1,1 110,10"/>
  <path d="M130,20 A5,5 0 0,1 150,20"/>
  <path d="M160,15 A20,8 30 0,1 190,25"/>
  <path d="M10,70 A25,10 -20 1,0 50,70"/>
  <path d="M60,70 a15,8 60 1,1 30,0"/>
  <g transform="rotate(15 120 70)"><path d="M100,70 A12,12 0 0,1 124,70"/></g>
  <g transform="translate(140,60) scale(1.5,0.7)"><path d="M0,10 A10,10 0 1,1 20,10"/></g>""",
}

# Chord heights: our flattened elliptical arcs stay within 0.05 units of their own group,
# which the arcs file scales by up to 1.5; the samples here stay within a few thousandths.
GEOMETRY_TOLERANCE = 0.1


def oracle_polylines(svg_file):
    """Each drawn segment of the file as sampled points, in millimetres with y up."""
    out = []
    for e in SVG.parse(svg_file).elements():
        if not isinstance(e, Shape):
            continue
        for seg in Path(e.segments(transformed=True)):
            if isinstance(seg, Move) or seg.start is None or seg.end is None:
                continue
            pts = [seg.point(t) for t in np.linspace(0.0, 1.0, 96)]
            out.append(np.array([[p.x * 25.4 / 96, 100.0 - p.y * 25.4 / 96] for p in pts]))
    return out


def our_polylines(dxf_file):
    out = []
    for e in ezdxf.readfile(dxf_file).modelspace():
        if e.dxftype() == "LINE":
            out.append(np.array([[e.dxf.start.x, e.dxf.start.y], [e.dxf.end.x, e.dxf.end.y]]))
        else:
            pts = list(ezpath.make_path(e).flattening(0.002))
            out.append(np.array([[p.x, p.y] for p in pts]))
    return out


def point_to_polylines(points, polylines):
    """The distance of each point to the nearest segment of any polyline."""
    a = np.concatenate([p[:-1] for p in polylines if len(p) > 1])
    b = np.concatenate([p[1:] for p in polylines if len(p) > 1])
    d = b - a
    best = np.full(len(points), np.inf)
    for i in range(0, len(points), 256):
        q = points[i:i + 256][:, None, :]
        t = np.clip(((q - a) * d).sum(-1) / np.maximum((d * d).sum(-1), 1e-300), 0.0, 1.0)
        near = a + t[..., None] * d
        best[i:i + 256] = np.sqrt(((q - near) ** 2).sum(-1)).min(axis=1)
    return best


def check_geometry(name, svg_file, dxf_file):
    ref = oracle_polylines(svg_file)
    ours = our_polylines(dxf_file)
    assert ref and ours, f"{name}: nothing to compare ({len(ref)} reference, {len(ours)} ours)"
    ref_points = np.concatenate(ref)
    our_points = np.concatenate(ours)
    away = point_to_polylines(ref_points, ours).max()
    extra = point_to_polylines(our_points, ref).max()
    assert away < GEOMETRY_TOLERANCE, f"{name}: the reference passes {away:.4f} mm from our geometry"
    assert extra < GEOMETRY_TOLERANCE, f"{name}: our geometry lies {extra:.4f} mm off the reference"
    return away, extra


def ink_grid(png_file, cells=120):
    """The drawn pixels of a picture on a grid over their own bounding box (one scale
    for both directions), so that pictures framed differently compare."""
    gray = subprocess.run(["convert", png_file, "-background", "white", "-alpha", "remove", "-colorspace", "gray",
                           "-depth", "8", "pgm:-"], capture_output=True, check=True).stdout
    header = gray.split(maxsplit=4)
    w, h = int(header[1]), int(header[2])
    img = np.frombuffer(header[4][-w * h:], dtype=np.uint8).reshape(h, w).astype(int)
    background = np.bincount(img.ravel()).argmax()
    ys, xs = np.nonzero(np.abs(img - background) > 40)
    assert len(xs) > 0, f"{png_file}: nothing drawn"
    x0, y0 = xs.min(), ys.min()
    size = max(xs.max() - x0, ys.max() - y0) + 1
    grid = np.zeros((cells, cells), dtype=bool)
    grid[((ys - y0) * cells // size), ((xs - x0) * cells // size)] = True
    return grid


def dilate(g):
    out = g.copy()
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            out |= np.roll(np.roll(g, dy, 0), dx, 1)
    return out


def check_picture(name, svg_file, png_file, work):
    ref_png = os.path.join(work, name + "_rsvg.png")
    subprocess.run(["rsvg-convert", "-w", "1200", "-b", "white", svg_file, "-o", ref_png], check=True)
    ref = ink_grid(ref_png)
    ours = ink_grid(png_file)
    missing = (ref & ~dilate(ours)).sum() / max(ref.sum(), 1)
    extra = (ours & ~dilate(ref)).sum() / max(ours.sum(), 1)
    assert missing < 0.03 and extra < 0.03, (
        f"{name}: the pictures differ: {missing:.1%} of rsvg's strokes not in ours, {extra:.1%} of ours not in rsvg's")
    return missing, extra


def main():
    cli = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        for name, body in FILES.items():
            svg_file = os.path.join(work, name + ".svg")
            with open(svg_file, "w") as f:
                f.write(HEAD + body + "\n</svg>\n")
            cli_run.run(cli, "convert", name + ".svg", name + ".dxf", cwd=work)
            cli_run.run(cli, "convert", name + ".svg", name + ".png", cwd=work)
            assert not ezdxf.readfile(os.path.join(work, name + ".dxf")).audit().has_errors, name
            away, extra = check_geometry(name, svg_file, os.path.join(work, name + ".dxf"))
            missing, more = check_picture(name, svg_file, os.path.join(work, name + ".png"), work)
            print(f"{name}: geometry within {max(away, extra):.4f} mm; picture {missing:.1%} / {more:.1%} apart")
    print("ok")


if __name__ == "__main__":
    main()
