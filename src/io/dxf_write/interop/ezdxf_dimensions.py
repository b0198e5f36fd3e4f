# Writes the drawing of one dimension of every kind in every version and form, then
# opens each file with an independent DXF reader and checks every dimension against
# its own definition points: the measurement the reader computes is the one written,
# the block's extension lines reach the dimension line (or arc), and the block's text
# shows the measurement at the written text point.
import math, os, re, subprocess, sys, tempfile
import ezdxf
from ezdxf.math import Vec2

TOL = 1e-6


def block_geometry(block):
    """Segments and points of the block's lines, polylines and solids."""
    segments, points = [], []
    for e in block:
        kind = e.dxftype()
        if kind == 'LINE':
            a, b = Vec2(e.dxf.start), Vec2(e.dxf.end)
            segments.append((a, b))
            points += [a, b]
        elif kind == 'LWPOLYLINE':
            pts = [Vec2(p) for p in e.get_points('xy')]
            segments += list(zip(pts, pts[1:]))
            points += pts
        elif kind == 'SOLID':
            points += [Vec2(e.dxf.get(f'vtx{i}')) for i in range(4)]
    return segments, points


def on_segment(p, a, b):
    d = b - a
    if d.magnitude < TOL:
        return (p - a).magnitude < TOL
    t = (p - a).dot(d) / d.dot(d)
    return -TOL <= t <= 1 + TOL and abs((p - a).det(d)) / d.magnitude < TOL


def lines_through(segments, origin, direction):
    """The two-point lines lying on the line through origin along direction."""
    u = direction.normalize()
    return [(a, b) for a, b in segments
            if abs((a - origin).det(u)) < TOL and abs((b - origin).det(u)) < TOL]


def check_linear(dim, segments, points, problems):
    p13, p14, defpt = Vec2(dim.dxf.defpoint2), Vec2(dim.dxf.defpoint3), Vec2(dim.dxf.defpoint)
    if dim.dimtype == 0:
        u = Vec2.from_deg_angle(dim.dxf.get('angle', 0))
    else:
        u = (p14 - p13).normalize()
    foot = lambda p: defpt + u * (p - defpt).dot(u)
    for name, p in (('first', p13), ('second', p14)):
        f = foot(p)
        if not any(on_segment(f, *s) for s in lines_through(segments, p, f - p)):
            problems.append(f'no {name} extension line from {p} reaches the dimension line at {f}')
    along = [(q - defpt).dot(u) for q in points if abs((q - defpt).det(u)) < TOL]
    lo, hi = sorted(((foot(p13) - defpt).dot(u), (foot(p14) - defpt).dot(u)))
    if not along or min(along) > lo + TOL or max(along) < hi - TOL:
        problems.append(f'the dimension line does not span {lo:.4f}..{hi:.4f} along the line')


def check_arc(centre, radius, ray_points, segments, points, problems):
    if not any(abs((q - centre).magnitude - radius) < TOL for q in points):
        problems.append(f'no dimension arc of radius {radius:.4f} about {centre}')
    for p in ray_points:
        if not TOL < (p - centre).magnitude < radius - TOL:
            continue  # at the vertex, or on or beyond the arc: no extension line
        at = centre + (p - centre).normalize() * radius
        if not any(on_segment(at, *s) for s in lines_through(segments, centre, p - centre)):
            problems.append(f'no extension line towards {p} reaches the arc at {at}')


def angular_vertex(dim):
    if dim.dimtype == 5:
        return Vec2(dim.dxf.defpoint4), Vec2(dim.dxf.defpoint), [Vec2(dim.dxf.defpoint2), Vec2(dim.dxf.defpoint3)]
    a1, b1 = Vec2(dim.dxf.defpoint2), Vec2(dim.dxf.defpoint3)
    a2, b2 = Vec2(dim.dxf.defpoint4), Vec2(dim.dxf.defpoint)
    d1, d2 = b1 - a1, b2 - a2
    c = a1 + d1 * ((a2 - a1).det(d2) / d1.det(d2))
    return c, Vec2(dim.dxf.defpoint5), [a1, b1, a2, b2]


def arc_centre(dim):
    """The centre of an arc-length dimension: its own record from 2004 on, else the
    program's data on an aligned dimension (2000 has no arc-length record)."""
    if dim.dxftype() == 'ARC_DIMENSION':
        return Vec2(dim.dxf.defpoint4)
    tags = dim.get_xdata('VANTEL') if dim.has_xdata('VANTEL') else []
    centres = [Vec2(t.value) for t in tags if t.code == 1010]
    return centres[0] if centres else None


def expected_text(kind, value):
    number = f'{value:.2f}'
    return {'radius': 'R' + number, 'diameter': '\u2300' + number, 'angle': f'{value:.0f}\u00b0',
            'arc': '\u2312' + number}.get(kind, number)


def check_dimension(dim, problems):
    written = dim.dxf.actual_measurement
    segments, points = [], []
    block = dim.get_geometry_block()
    if block is None or len(block) == 0:
        problems.append('no graphics block')
        return
    segments, points = block_geometry(block)
    t = dim.dimtype
    centre = arc_centre(dim)
    kind, shown = 'length', written
    if centre is not None:
        p13, p14 = Vec2(dim.dxf.defpoint2), Vec2(dim.dxf.defpoint3)
        sweep = math.radians((p14 - centre).angle_deg - (p13 - centre).angle_deg) % (2 * math.pi)
        measured = (p13 - centre).magnitude * sweep
        check_arc(centre, (Vec2(dim.dxf.defpoint) - centre).magnitude, [p13, p14], segments, points, problems)
        kind = 'arc'
    elif t == 0:
        measured = dim.get_measurement()
        check_linear(dim, segments, points, problems)
    elif t == 1:
        # The reader measures every linear kind along group 50, which aligned records
        # do not have: an aligned dimension measures the distance of its two points.
        measured = (Vec2(dim.dxf.defpoint3) - Vec2(dim.dxf.defpoint2)).magnitude
        check_linear(dim, segments, points, problems)
    elif t in (2, 5):
        measured = math.radians(dim.get_measurement())
        centre, arc_point, ray_points = angular_vertex(dim)
        check_arc(centre, (arc_point - centre).magnitude, ray_points, segments, points, problems)
        kind, shown = 'angle', math.degrees(written)
    elif t in (3, 4):
        measured = dim.get_measurement()
        # A diameter reaches its far end only with the dimension line forced inside the
        # circle; with the text outside otherwise only a leader leaves the near end.
        far_end = t == 3 and dim.override().get('dimtofl', 0)
        for p in ([Vec2(dim.dxf.defpoint4)] + ([Vec2(dim.dxf.defpoint)] if far_end else [])):
            if not any((q - p).magnitude < TOL for q in points):
                problems.append(f'nothing of the block reaches the measured point {p}')
        kind = 'diameter' if t == 3 else 'radius'
    elif t == 6:
        v = dim.get_measurement()
        measured = abs(v.x if dim.dxf.dimtype & 64 else v.y)
        end = Vec2(dim.dxf.defpoint3)
        if not any((q - end).magnitude < TOL for q in points):
            problems.append(f'the leader does not reach its end point {end}')
    else:
        problems.append(f'unexpected dimension type {t}')
        return
    if abs(written - measured) > TOL:
        problems.append(f'group 42 is {written}, the reader measures {measured}')
    texts = [e for e in block if e.dxftype() == 'MTEXT']
    if len(texts) != 1:
        problems.append(f'{len(texts)} texts in the block')
        return
    # Files of code-page versions hold characters beyond the code page as \U+XXXX.
    text = re.sub(r'\\U\+([0-9A-Fa-f]{4})', lambda m: chr(int(m.group(1), 16)), texts[0].plain_text())
    text = text.replace('%%c', '\u2300').replace('%%C', '\u2300').replace('\u00d8', '\u2300')
    if text != expected_text(kind, shown):
        problems.append(f'the block shows {text!r}, not {expected_text(kind, shown)!r}')
    if (Vec2(texts[0].dxf.insert) - Vec2(dim.dxf.text_midpoint)).magnitude > TOL:
        problems.append(f'the text sits at {Vec2(texts[0].dxf.insert)}, the record says {Vec2(dim.dxf.text_midpoint)}')
    if texts[0].dxf.char_height < 0.1:
        problems.append(f'text height {texts[0].dxf.char_height}')


def main():
    writer = sys.argv[1]
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([writer, out], check=True)
        files = sorted(f for f in os.listdir(out) if f.startswith('dimensions_'))
        if not files:
            print('no files written'); return 1
        failed = 0
        for name in files:
            problems = []
            dims = list(ezdxf.readfile(os.path.join(out, name)).modelspace().query('DIMENSION ARC_DIMENSION'))
            if len(dims) != 10:
                problems.append(f'{len(dims)} dimensions, not 10')
            for i, dim in enumerate(dims):
                found = []
                check_dimension(dim, found)
                problems += [f'dimension {i} (type {dim.dxf.dimtype}): {p}' for p in found]
            if problems:
                failed += 1
                print(f'{name}:')
                for p in problems[:30]:
                    print('   ', p)
        print(f'{len(files) - failed} passed, {failed} failed')
        return 1 if failed else 0


sys.exit(main())
