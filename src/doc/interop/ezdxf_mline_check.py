#!/usr/bin/python3
"""Checks the drawing model's multiline geometry against ezdxf.

Runs the case writer given as the first argument for random multilines (styles of one
to five elements, square, round and inner-arc caps, joints, fill, open and closed paths,
every justification, negative and fractional scales, a repeated vertex now and then),
builds each multiline anew in ezdxf from the same style and vertices, and compares the
lines, arcs and fill outline of ezdxf's MLine.virtual_entities() with ours.

ezdxf draws a cap or joint line as two halves meeting in the middle, and a fill as one
outline whatever the path; both are compared in that form. End caps keep a right angle:
the two computations read a slanted end angle differently. Element colours are all
alike, so that ezdxf draws each round cap as one arc. Under a negative scale ezdxf turns
round caps into the multiline (it orders the elements by their style offsets, not by
where they lie), so arcs are compared only for positive scales.
"""
import json
import math
import subprocess
import sys

import ezdxf

TOL = 1e-9
flags = ezdxf.entities.MLineStyle


def close(p, q, scale):
    return math.hypot(p[0] - q[0], p[1] - q[1]) <= TOL * scale


def match(ours, theirs, same, what, index, failures):
    """Pairs every item of `ours` with one of `theirs` under `same`; reports leftovers.
    ezdxf drops a repeated vertex, where we draw a joint at each copy: the copies
    count once on both sides."""
    def once(items):
        kept = []
        for x in items:
            if not any(same(x, k) for k in kept):
                kept.append(x)
        return kept
    left = once(theirs)
    for o in once(ours):
        for i, t in enumerate(left):
            if same(o, t):
                del left[i]
                break
        else:
            failures.append(f"case {index}: {what} {o} not drawn by ezdxf")
    for t in left:
        failures.append(f"case {index}: ezdxf draws {what} {t} that we do not")


def same_segment(scale):
    def f(a, b):
        return (close(a[0], b[0], scale) and close(a[1], b[1], scale)) or (
            close(a[0], b[1], scale) and close(a[1], b[0], scale))
    return f


def same_arc(scale):
    def f(a, b):
        if not (close(a["center"], b["center"], scale) and abs(a["radius"] - b["radius"]) <= TOL * scale):
            return False
        d = (a["start"] - b["start"]) % 360.0
        return min(d, 360.0 - d) <= 1e-7 and abs(a["sweep"] - b["sweep"]) <= 1e-7
    return f


def ezdxf_geometry(doc, msp, case, index):
    style = doc.mline_styles.new(f"S{index}")
    for off in case["offsets"]:
        style.elements.append(off, 256, "BYLAYER")
    f = 0
    for name, caps, square, round_, inner in (("start", case["start"], flags.START_SQUARE, flags.START_ROUND,
                                                flags.START_INNER_ARC),
                                               ("end", case["end"], flags.END_SQUARE, flags.END_ROUND,
                                                flags.END_INNER_ARC)):
        f |= square if caps["line"] else 0
        f |= round_ if caps["outer_arc"] else 0
        f |= inner if caps["inner_arcs"] else 0
        style.dxf.set(f"{name}_angle", caps["angle"])
    f |= flags.MITER if case["joints"] else 0
    f |= flags.FILL if case["fill"] else 0
    style.dxf.flags = f
    ml = msp.add_mline(dxfattribs={"style_name": style.dxf.name, "justification": case["justification"],
                                   "scale_factor": case["scale"]})
    ml.close(case["closed"])
    ml.generate_geometry([ezdxf.math.Vec3(x, y, 0) for x, y in case["vertices"]])
    return ml.virtual_entities()


def main():
    cases = json.loads(subprocess.run([sys.argv[1], "mlines", "300"], check=True, capture_output=True,
                                      text=True).stdout)
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    failures = []
    checked = {"lines": 0, "arcs": 0, "fills": 0}
    for index, case in enumerate(cases):
        scale = max(1.0, max(abs(v) for p in case["vertices"] for v in p))
        lines, arcs, fills = [], [], []
        for e in ezdxf_geometry(doc, msp, case, index):
            t = e.dxftype()
            # ezdxf draws caps and joints of a one-element style as points; we draw none.
            if t == "LINE" and e.dxf.start.isclose(e.dxf.end, abs_tol=TOL * scale):
                continue
            if t == "ARC" and e.dxf.radius <= TOL * scale:
                continue
            if t == "LINE":
                lines.append(((e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y)))
            elif t == "ARC":
                sweep = (e.dxf.end_angle - e.dxf.start_angle) % 360.0 or 360.0
                arcs.append({"center": (e.dxf.center.x, e.dxf.center.y), "radius": e.dxf.radius,
                             "start": e.dxf.start_angle % 360.0, "sweep": sweep})
            elif t == "HATCH":
                for path in e.paths:
                    fills.extend((v[0], v[1]) for v in path.vertices)
        ours_lines = [tuple(map(tuple, p)) for p in case["pieces"]]
        ours_arcs = []
        for s in case["segments"]:
            if "line" in s:
                a, b = map(tuple, s["line"])
                mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
                ours_lines += [(a, mid), (b, mid)]
            else:
                a = s["arc"]
                sweep = math.degrees((a["end"] - a["start"]) % (2 * math.pi))
                ours_arcs.append({"center": tuple(a["center"]), "radius": a["radius"],
                                  "start": math.degrees(a["start"]) % 360.0, "sweep": sweep})
        match(ours_lines, lines, same_segment(scale), "line", index, failures)
        if case["scale"] > 0:
            match(ours_arcs, arcs, same_arc(scale), "arc", index, failures)
        # The fill outline: the same corner points (repeats aside) on either side.
        ours_fill = [tuple(p) for ring in case["fill_rings"] for p in ring]
        lonely = [p for p in ours_fill if not any(close(p, q, scale) for q in fills)]
        lonely += [q for q in fills if not any(close(p, q, scale) for p in ours_fill)]
        if lonely:
            failures.append(f"case {index}: fill outline differs at {lonely[:4]}")
        checked["lines"] += len(ours_lines)
        checked["arcs"] += len(ours_arcs)
        checked["fills"] += bool(ours_fill)
    print(f"{len(cases)} multilines: {checked['lines']} lines, {checked['arcs']} arcs, "
          f"{checked['fills']} fills compared; {len(failures)} differences")
    for f in failures[:40]:
        print(f)
    return 1 if failures or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
