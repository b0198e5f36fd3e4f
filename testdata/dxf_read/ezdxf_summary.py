#!/usr/bin/python3
"""Prints, as one JSON object keyed by path, what an independent DXF reader (ezdxf) sees in
each DXF file given on the command line: table record names, block names and, per layout, the
count of entities of each type. Old-style polylines are counted as the model holds them: 2D
ones as LWPOLYLINE, 3D ones and polyface meshes as POLYLINE, polygon meshes as their 3DFACEs."""
import json
import sys

import ezdxf
from ezdxf import recover


def entity_type(e, counts):
    t = e.dxftype()
    if t == "POLYLINE":
        mode = e.get_mode()
        if mode == "AcDbPolygonMesh":
            m, n = e.dxf.m_count, e.dxf.n_count
            if m >= 2 and n >= 2 and m * n <= len(e.vertices):
                counts["3DFACE"] = counts.get("3DFACE", 0) + (m - 1) * (n - 1)
            return
        t = "POLYLINE" if mode in ("AcDb3dPolyline", "AcDbPolyFaceMesh") else "LWPOLYLINE"
    counts[t] = counts.get(t, 0) + 1


def summary(path):
    try:
        doc = ezdxf.readfile(path)
    except ezdxf.DXFStructureError:
        doc, _ = recover.readfile(path)
    layouts = {}
    for layout in doc.layouts:
        counts = {}
        for e in layout:
            entity_type(e, counts)
        layouts[layout.name] = counts
    return {
        "layers": [l.dxf.name for l in doc.layers],
        "linetypes": [l.dxf.name for l in doc.linetypes],
        "styles": [s.dxf.name for s in doc.styles if s.dxf.name],
        "dimstyles": [s.dxf.name for s in doc.dimstyles],
        "blocks": [b.name for b in doc.blocks],
        "layouts": layouts,
    }


def main():
    out = {}
    for path in sys.argv[1:]:
        try:
            out[path] = summary(path)
        except Exception as exc:  # a file ezdxf cannot read is reported, not fatal
            out[path] = {"error": str(exc)}
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
