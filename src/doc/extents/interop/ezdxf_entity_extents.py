# Compares the box of every model-space entity of every corpus DXF file, as our drawing
# extents measure it, with the box the independent reader computes for that entity
# (ezdxf.bbox.extents), with a tolerance that says what each side can know:
#
# - Lines, points, solids, faces, wipeouts: both sides measure the stored points, so
#   they agree to a millionth of the entity's size.
# - Arcs, circles, ellipses, splines, bulged polylines and hatch edges: the other reader
#   measures its Bezier approximation of the curve, we the curve itself: a thousandth.
# - Polylines with widths: we count the widths, the other reader the centre line only,
#   so ours must hold theirs and may stand out by at most half the widest width.
# - Images: the other reader measures the clipping boundary, we the whole image (its
#   clip does not narrow its extents), so ours must hold theirs. Leaders, curve-fit
#   polylines and block references: the other reader adds the hook line, the fit frame
#   and the members of every visibility state of a dynamic block, so ours must lie
#   within theirs. A circle of radius 0 is its centre for us and nothing for it.
# - Texts, multiline texts, attribute definitions, and what holds them (block
#   references with texts or attributes, dimensions, multileaders, tables, tolerance
#   frames): we measure without fonts (0.9 of the height per character, 1.66 heights
#   per line, no wrapping, no mirroring by the text generation flags, fitted and
#   aligned texts by their characters rather than by their second point), the other
#   reader by its font metrics, its wrapping and those flags. Only the place can agree:
#   the two boxes, each grown by a text height, must overlap.
# - Rays and construction lines: ours is empty (they add nothing to extents). Kinds we
#   keep without geometry (proxies, modeler solids) are not compared; nor are
#   multilines, whose justification the multiline geometry does not apply yet, nor
#   polyface and polygon meshes, of which our reader keeps only part of the vertices.
# Frozen layers, invisible entities and annotation scales are left out of this check:
# it measures each entity alone, as it is stored.
import os, subprocess, sys
import ezdxf
from ezdxf import bbox

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', '..', 'tests', 'support'))
import corpus_dir  # noqa: E402

CLOSE = 1e-6
BEZIER = 1e-3
TEXTS = {'TEXT', 'MTEXT', 'ATTDEF', 'ATTRIB'}
LOOSE = TEXTS | {'DIMENSION', 'ARC_DIMENSION', 'LARGE_RADIAL_DIMENSION', 'MULTILEADER', 'MLEADER', 'ACAD_TABLE',
                 'TOLERANCE'}
BEZIER_KINDS = {'SPLINE', 'ELLIPSE', 'HATCH', 'MPOLYGON', 'HELIX', 'ARC', 'CIRCLE', 'LWPOLYLINE', 'POLYLINE'}
WITHIN_THEIRS = {'LEADER', 'INSERT'}
EMPTY = {'RAY', 'XLINE'}
GEOMETRY = {'LINE', 'POINT', 'CIRCLE', 'ARC', 'ELLIPSE', 'LWPOLYLINE', 'POLYLINE', 'SPLINE', 'SOLID', 'TRACE',
            '3DFACE', 'HATCH', 'IMAGE', 'WIPEOUT', 'LEADER', 'INSERT'}


def our_boxes(tool, files):
    r = subprocess.run([tool] + files, capture_output=True, text=True)
    if r.returncode != 0:
        print(r.stdout, r.stderr)
        sys.exit(1)
    boxes, current = {}, None
    for line in r.stdout.splitlines():
        parts = line.split()
        if parts[0] == 'file':
            current = boxes.setdefault(int(parts[1]) - 1, {})
        elif parts[0] != 'unreadable':
            current[parts[0].upper()] = None if parts[1] == 'empty' else tuple(map(float, parts[1:5]))
    return boxes


def text_height(e):
    for name in ('height', 'char_height', 'text_height'):
        if e.dxf.is_supported(name) and e.dxf.hasattr(name):
            return abs(e.dxf.get(name))
    return 0.0


def holds_text(e, depth=0):
    """A block reference whose content or attributes hold texts or other annotation."""
    if e.dxftype() in LOOSE:
        return True
    if e.dxftype() != 'INSERT' or depth > 16:
        return False
    if len(e.attribs):
        return True
    block = e.doc.blocks.get(e.dxf.name) if e.doc else None
    return block is not None and any(holds_text(m, depth + 1) for m in block)


def widest_width(e):
    if e.dxftype() == 'LWPOLYLINE':
        widths = [e.dxf.const_width] + [w for p in e.get_points('se') for w in p]
        return max(widths)
    if e.dxftype() == 'POLYLINE':
        return max([e.dxf.default_start_width, e.dxf.default_end_width] +
                   [w for v in e.vertices for w in (v.dxf.start_width, v.dxf.end_width)])
    return 0.0


def compare(e, ours, theirs):
    """None when the boxes agree, else the reason."""
    kind = e.dxftype()
    t = (theirs.extmin.x, theirs.extmin.y, theirs.extmax.x, theirs.extmax.y)
    size = max(t[2] - t[0], t[3] - t[1], ours[2] - ours[0], ours[3] - ours[1], 1e-9)
    if kind in LOOSE or holds_text(e):
        grow = text_height(e) or 0.2 * size
        if ours[0] - grow > t[2] + grow or t[0] - grow > ours[2] + grow or \
           ours[1] - grow > t[3] + grow or t[1] - grow > ours[3] + grow:
            return f'{ours} far from {t}'
        return None
    tol = (BEZIER if kind in BEZIER_KINDS else CLOSE) * size
    width = widest_width(e) if kind in ('LWPOLYLINE', 'POLYLINE') else 0.0
    holds = all(ours[i] <= t[i] + tol for i in (0, 1)) and all(ours[i] >= t[i] - tol for i in (2, 3))
    within = all(ours[i] >= t[i] - tol for i in (0, 1)) and all(ours[i] <= t[i] + tol for i in (2, 3))
    if width > 0:
        near = all(abs(a - b) <= width / 2 + tol for a, b in zip(ours, t))
        return None if holds and near else f'{ours} against the centre line {t} (width {width:.3g})'
    if kind == 'IMAGE':
        return None if holds else f'{ours} does not hold the clipped image {t}'
    if kind in WITHIN_THEIRS or (kind == 'POLYLINE' and e.dxf.flags & 6):
        return None if within else f'{ours} not within {t}'
    if any(abs(a - b) > tol for a, b in zip(ours, t)):
        return f'{ours} against {t}'
    return None


def main():
    tool, corpus = sys.argv[1], corpus_dir.corpus_or_exit()
    files = corpus_dir.files_with_extension(corpus, '.dxf')
    if not files:
        print('no corpus files found under', corpus)
        return 1
    boxes = our_boxes(tool, files)
    compared = failed = 0
    per_kind = {}
    for i, path in enumerate(files):
        try:
            source = ezdxf.readfile(path)
        except Exception as x:  # noqa: BLE001 - a file the other reader refuses is not ours to judge
            print(f'{os.path.basename(path)}: the other reader cannot read it ({x})')
            continue
        ours_by_handle = boxes.get(i, {})
        cache = bbox.Cache()
        for e in source.modelspace():
            handle = e.dxf.handle.upper() if e.dxf.handle else None
            if handle not in ours_by_handle:
                continue
            kind = e.dxftype()
            ours = ours_by_handle[handle]
            if kind in EMPTY:
                if ours is not None:
                    failed += 1
                    print(f'{os.path.basename(path)} {kind} {handle}: a box {ours} for an unbounded line')
                continue
            if kind not in GEOMETRY and kind not in LOOSE:
                continue
            if kind == 'POLYLINE' and e.dxf.flags & (16 | 64):
                continue
            if kind == 'CIRCLE' and e.dxf.radius <= 0:
                continue
            try:
                theirs = bbox.extents([e], cache=cache)
            except Exception:  # noqa: BLE001 - the other reader cannot measure it
                continue
            if not theirs.has_data or ours is None:
                # A blank text, a block with nothing shown: nothing on either side is fine;
                # geometry that only one side sees is not.
                if (theirs.has_data != (ours is not None)) and kind in GEOMETRY and not holds_text(e):
                    failed += 1
                    print(f'{os.path.basename(path)} {kind} {handle}: ours {ours}, theirs '
                          f'{(theirs.extmin, theirs.extmax) if theirs.has_data else None}')
                continue
            compared += 1
            per_kind[kind] = per_kind.get(kind, 0) + 1
            why = compare(e, ours, theirs)
            if why:
                failed += 1
                print(f'{os.path.basename(path)} {kind} {handle}: {why}')
    print(', '.join(f'{k} {n}' for k, n in sorted(per_kind.items())))
    print(f'{compared} compared, {failed} failed')
    return 1 if failed else 0


sys.exit(main())
