#!/usr/bin/python3
"""Moves, rotates, scales and mirrors every model-space object of corpus drawings with
quodra-cli (argv[1]) and checks the saved result against ezdxf, which applies
DXFGraphic.transform with the same matrix to the original drawing.

The objects are matched by handle. Each kind is compared by its geometric values: the
defining points in world coordinates, lengths, and angles taken as directions. Curves
whose parametrisation may legitimately differ (ellipses, hatch boundaries) are compared
by points along them. The saved drawing must also pass ezdxf's audit without errors.
Objects on locked layers, and of the kinds kept only as read, must stay where they are. A mirrored text keeps reading left to
right (ezdxf writes it mirrored), so text directions are compared under the other
transforms only. Kinds that ezdxf cannot transform are reported and left out."""
import json
import math
import os
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf.math import Matrix44, Vec3
from ezdxf import bbox as ezbbox
from ezdxf import path as ezpath

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import corpus_dir  # noqa: E402

FILES = [
    "acadsharp/sample_AC1032_ascii.dxf",
    "dxf-ezdxf/hatches_1.dxf",
    "dxf-ezdxf/text_alignments.dxf",
    "dxf-ezdxf/3dface.dxf",
    "dxf-ezdxf/multi_insert_with_attribs.dxf",
    "dxf-ezdxf/wipeout_door.dxf",
    "dxf-ezdxf/images.dxf",
]

U = Vec3(1, 2, 0).normalize()

# Kinds this program keeps only as they were read: it cannot transform them, says so on
# the command line, and leaves them where they are.
KEPT_AS_READ = {"MESH", "SHAPE", "PDFUNDERLAY"}


def reflection():
    c, s = U.x * U.x - U.y * U.y, 2 * U.x * U.y
    return Matrix44([c, s, 0, 0, s, -c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])


# (name, --cmd arguments without handles, the same transform as an ezdxf matrix)
OPS = [
    ("move", {"delta": [12.5, -7.25]}, Matrix44.translate(12.5, -7.25, 0)),
    ("rotate", {"base": [3, 4], "angle": 30},
     Matrix44.chain(Matrix44.translate(-3, -4, 0), Matrix44.z_rotate(math.radians(30)), Matrix44.translate(3, 4, 0))),
    ("scale", {"base": [3, 4, 0], "factor": 2.5},
     Matrix44.chain(Matrix44.translate(-3, -4, 0), Matrix44.scale(2.5), Matrix44.translate(3, 4, 0))),
    ("mirror", {"p1": [0, 0], "p2": [1, 2], "erase": True}, reflection()),
]

POINTS = {
    "LINE": ["start", "end"], "POINT": ["location"], "CIRCLE": ["center"], "ARC": ["center"],
    "TEXT": ["insert"], "ATTDEF": ["insert"], "MTEXT": ["insert"], "INSERT": ["insert"],
    "SOLID": ["vtx0", "vtx1", "vtx2", "vtx3"], "TRACE": ["vtx0", "vtx1", "vtx2", "vtx3"],
    "3DFACE": ["vtx0", "vtx1", "vtx2", "vtx3"], "RAY": ["start"], "XLINE": ["start"],
    "IMAGE": ["insert"], "TOLERANCE": ["insert"],
    "DIMENSION": ["defpoint", "defpoint2", "defpoint3", "defpoint4", "defpoint5", "text_midpoint"],
    "ARC_DIMENSION": ["defpoint", "defpoint2", "defpoint3", "defpoint4", "defpoint5"],
    "LARGE_RADIAL_DIMENSION": ["defpoint", "defpoint2", "defpoint3", "defpoint4", "defpoint5"],
}
# Vectors whose length means something (a pixel's size), and axes that give a direction only.
VECTORS = {"IMAGE": ["u_pixel", "v_pixel"]}
AXES = {"RAY": ["unit_vector"], "XLINE": ["unit_vector"], "TOLERANCE": ["x_axis_vector"]}
# Points that DXF keeps in the object's own coordinate system.
OCS_POINTS = {"DIMENSION": ["defpoint5", "text_midpoint"], "ARC_DIMENSION": ["text_midpoint"],
              "LARGE_RADIAL_DIMENSION": ["text_midpoint"]}
LENGTHS = {"CIRCLE": ["radius"], "ARC": ["radius"], "TEXT": ["height"], "ATTDEF": ["height"],
           "MTEXT": ["char_height"]}


class Checker:
    def __init__(self, scale):
        self.tol = 1e-6 * max(1.0, scale)
        self.step = 1e-3 * max(1.0, scale)
        self.failures = []

    def fail(self, where, text):
        if len(self.failures) < 60:
            self.failures.append(f"{where}: {text}")

    def point(self, where, a, b):
        if (Vec3(a) - Vec3(b)).magnitude > self.tol:
            self.fail(where, f"{Vec3(a)} != ezdxf {Vec3(b)}")

    def length(self, where, a, b):
        if abs(a - b) > self.tol:
            self.fail(where, f"{a} != ezdxf {b}")

    def direction(self, where, a, b, with_length=False):
        a, b = Vec3(a), Vec3(b)
        if a.magnitude == 0 or b.magnitude == 0 or (a.normalize() - b.normalize()).magnitude > 1e-6:
            self.fail(where, f"direction {a} != ezdxf {b}")
        elif with_length and abs(a.magnitude - b.magnitude) > 1e-6 * max(1.0, b.magnitude):
            self.fail(where, f"length of {a} != ezdxf {b}")

    def polyline(self, where, ours, theirs):
        if len(ours) != len(theirs):
            self.fail(where, f"{len(ours)} vertices != ezdxf {len(theirs)}")
            return
        for i, (a, b) in enumerate(zip(ours, theirs)):
            self.point(f"{where} vertex {i}", a, b)

    def samples(self, where, ours, theirs):
        """Points along two curves agree when each lies near the other's polyline."""
        def near(p, pts):
            return min((Vec3(p) - Vec3(q)).magnitude for q in pts) if pts else math.inf
        ours, theirs = list(ours), list(theirs)
        worst = max([near(p, theirs) for p in ours] + [near(p, ours) for p in theirs] + [0])
        if worst > max(self.tol, self.step):
            self.fail(where, f"curves differ by {worst}")


def wcs_points(e, names):
    ocs = e.ocs()
    out = []
    for n in names:
        if not e.dxf.hasattr(n):
            continue
        p = e.dxf.get(n)
        # Text, circle, arc and solid points are stored in the object's own system.
        if e.dxftype() in ("TEXT", "ATTDEF", "CIRCLE", "ARC", "SOLID", "TRACE", "INSERT") or \
                n in OCS_POINTS.get(e.dxftype(), []):
            p = ocs.to_wcs(p)
        out.append((n, p))
    return out


def flattened(e, step):
    try:
        return list(ezpath.make_path(e).flattening(step))
    except Exception:
        return None


def justified(e):
    """A text placed by its alignment point: its first point is where each program's own
    font puts the start, and a mirrored text that keeps reading left to right (as here,
    where ezdxf writes it mirrored) starts at the other end."""
    return bool(e.dxf.get("halign", 0) or e.dxf.get("valign", 0)) and e.dxf.hasattr("align_point")


def compare(ck, ours, theirs, where, mirrored):
    kind = theirs.dxftype()
    if isinstance(theirs, Placed):
        ck.point(f"{where} insert", ours.dxf.insert, theirs.insert)
        return
    names = POINTS.get(kind, [])
    if mirrored and kind in ("TEXT", "ATTDEF") and justified(theirs):
        names = ["align_point"]
    if "DIMENSION" in kind and not theirs.dxf.get("dimtype", 0) & 128:
        # A text the program places itself is placed anew from the moved points.
        names = [n for n in names if n != "text_midpoint"]
    for (n, a), (_, b) in zip(wcs_points(ours, names), wcs_points(theirs, names)):
        ck.point(f"{where} {n}", a, b)
    for n in VECTORS.get(kind, []):
        if theirs.dxf.hasattr(n):
            ck.direction(f"{where} {n}", ours.dxf.get(n), theirs.dxf.get(n), with_length=True)
    for n in AXES.get(kind, []):
        if theirs.dxf.hasattr(n) and not (mirrored and kind == "TOLERANCE"):
            ck.direction(f"{where} {n}", ours.dxf.get(n), theirs.dxf.get(n))
    for n in LENGTHS.get(kind, []):
        if theirs.dxf.hasattr(n):
            ck.length(f"{where} {n}", ours.dxf.get(n), theirs.dxf.get(n))
    # A mirrored text keeps reading left to right here, where ezdxf writes it mirrored:
    # its direction is compared only under the other transforms.
    if kind in ("TEXT", "ATTDEF", "MTEXT", "INSERT") and not (mirrored and kind != "INSERT"):
        # The direction of the text or block's x axis in world coordinates.
        def x_axis(e):
            if kind == "MTEXT":
                return e.get_text_direction() if hasattr(e, "get_text_direction") else Vec3(1, 0, 0)
            return e.ocs().to_wcs(Vec3.from_deg_angle(e.dxf.get("rotation", 0))) - e.ocs().to_wcs(Vec3())
        ck.direction(f"{where} x axis", x_axis(ours), x_axis(theirs))
    if kind == "INSERT":
        for n in ("xscale", "yscale", "zscale"):
            ck.length(f"{where} |{n}|", abs(ours.dxf.get(n, 1)), abs(theirs.dxf.get(n, 1)))
        for a, b in zip(ours.attribs, theirs.attribs):
            n = "align_point" if mirrored and justified(b) else "insert"
            ck.point(f"{where} attribute {b.dxf.tag} {n}", a.ocs().to_wcs(a.dxf.get(n)), b.ocs().to_wcs(b.dxf.get(n)))
    if kind == "LWPOLYLINE":
        def pts(e):
            ocs = e.ocs()
            return [ocs.to_wcs(Vec3(x, y, e.dxf.elevation)) for x, y, *_ in e.get_points("xy")]
        ck.polyline(where, pts(ours), pts(theirs))
    if kind == "POLYLINE":
        ck.polyline(where, [v.dxf.location for v in ours.vertices], [v.dxf.location for v in theirs.vertices])
    if kind == "SPLINE":
        ck.polyline(f"{where} control", list(ours.control_points), list(theirs.control_points))
        ck.polyline(f"{where} fit", list(ours.fit_points), list(theirs.fit_points))
    if kind == "LEADER" or kind == "MESH":
        ck.polyline(where, list(ours.vertices), list(theirs.vertices))
    if kind == "MLINE":
        ck.polyline(where, [v.location for v in ours.vertices], [v.location for v in theirs.vertices])
    if kind == "MULTILEADER":
        def leader_points(e):
            return [p for leader in e.context.leaders for line in leader.lines for p in line.vertices]
        # The content base point is written as the dogleg's end on the landing's line, not
        # kept from the file, so only what is drawn from stored points is compared.
        ck.polyline(f"{where} leader", leader_points(ours), leader_points(theirs))
    if kind in ("ARC", "ELLIPSE", "CIRCLE", "LWPOLYLINE"):
        a, b = flattened(ours, ck.step), flattened(theirs, ck.step)
        if a is not None and b is not None:
            ck.samples(f"{where} outline", a, b)
    if kind == "WIPEOUT":
        # The frame may be stored differently; the clipped outline is what is drawn.
        ck.samples(f"{where} outline", list(ours.boundary_path_wcs()), list(theirs.boundary_path_wcs()))
    if kind == "HATCH":
        a = [list(p.flattening(ck.step)) for p in ezpath.from_hatch(ours)]
        b = [list(p.flattening(ck.step)) for p in ezpath.from_hatch(theirs)]
        if len(a) != len(b):
            ck.fail(where, f"{len(a)} boundary paths != ezdxf {len(b)}")
        for i, (pa, pb) in enumerate(zip(a, b)):
            ck.samples(f"{where} boundary {i}", pa, pb)


def run(cli, source, op, args, handles, out):
    command = ["--cmd", f"{op} {json.dumps(dict(args, handles=handles))}"] if op else []
    p = subprocess.run([cli, "run", source, *command, "--save", out], capture_output=True, timeout=300)
    if p.returncode != 0:
        raise RuntimeError(f"{op} on {source}: {p.stderr.decode(errors='replace')}")


def transformed(doc, m, locked, skipped):
    """The model-space objects by handle, transformed by ezdxf (those on locked layers
    left where they are); kinds ezdxf cannot transform are noted and left out."""
    out = {}
    for e in doc.modelspace():
        insert = e.dxf.insert if e.dxf.hasattr("insert") else None  # before a transform that may fail half-way
        try:
            if e.dxf.layer.lower() not in locked and e.dxftype() not in KEPT_AS_READ:
                e.transform(m)
        except (NotImplementedError, AttributeError, ezdxf.math.NonUniformScalingError) as x:
            skipped.setdefault(e.dxftype(), type(x).__name__)
            # Where ezdxf cannot transform the object, its insertion point still can be.
            if insert is not None:
                still = e.dxf.layer.lower() in locked or e.dxftype() in KEPT_AS_READ
                out[e.dxf.handle] = Placed(e.dxftype(), insert if still else m.transform(insert))
            continue
        out[e.dxf.handle] = e
    return out


class Placed:
    """An object ezdxf cannot transform, known by its transformed insertion point."""
    def __init__(self, kind, insert):
        self.kind, self.insert = kind, insert

    def dxftype(self):
        return self.kind


def main():
    cli = os.path.abspath(sys.argv[1])
    corpus = corpus_dir.corpus_or_exit()
    failures, skipped, compared = [], {}, {}
    with tempfile.TemporaryDirectory() as tmp:
        for rel in FILES:
            source = os.path.join(corpus, rel)
            original = ezdxf.readfile(source)
            msp = list(original.modelspace())
            handles = [e.dxf.handle for e in msp]
            ext = ezbbox.extents(msp, fast=True)
            size = max(ext.size.x, ext.size.y) if ext.has_data else 1.0
            # What a plain open and save already changes (a dimension's text placed anew,
            # a wipeout's frame fitted to its outline) is not the transform's doing: a
            # value may match ezdxf's transform of the original or of that plain save.
            plain = os.path.join(tmp, "plain.dxf")
            run(cli, source, None, None, None, plain)
            for op, args, m in OPS:
                out = os.path.join(tmp, f"{op}.dxf")
                run(cli, source, op, args, handles, out)
                ours_doc = ezdxf.readfile(out)
                auditor = ours_doc.audit()
                for err in auditor.errors:
                    failures.append(f"{rel} {op}: audit: {err.message}")
                ours = {e.dxf.handle: e for e in ours_doc.modelspace()}
                mirrored = m.determinant() < 0
                locked = {l.dxf.name.lower() for l in original.layers if l.is_locked()}
                references = [transformed(ezdxf.readfile(f), m, locked, skipped) for f in (source, plain)]
                ck = Checker(size * 2.5 + 30)
                for handle, e in references[0].items():
                    kind = e.dxftype()
                    where = f"{rel} {op} {kind} {handle}"
                    if handle not in ours:
                        ck.fail(where, "missing from the saved drawing")
                        continue
                    mine = ours[handle]
                    if mine.dxftype() != kind:
                        # Read as another kind (a polyface mesh as faces, for one).
                        skipped.setdefault(kind, f"read as {mine.dxftype()}")
                        continue
                    tries = []
                    for ref in references:
                        if handle in ref and ref[handle].dxftype() == kind:
                            one = Checker(size * 2.5 + 30)
                            compare(one, mine, ref[handle], where, mirrored)
                            tries.append(one.failures)
                    if tries and all(tries):
                        ck.failures.extend(tries[0])
                    compared[kind] = compared.get(kind, 0) + 1
                failures.extend(ck.failures)
    print("compared:", ", ".join(f"{k} {v}" for k, v in sorted(compared.items())))
    if skipped:
        print("not transformable by ezdxf:", ", ".join(f"{k} ({v})" for k, v in sorted(skipped.items())))
    for f in failures[:80]:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
