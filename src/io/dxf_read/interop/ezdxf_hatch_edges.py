# Hatch boundaries of edges, made by an independent DXF writer, must come back through our
# open and save as the same edges: lines, full and clockwise elliptical arcs and splines,
# also in a file with more spline edges than our reader flattens (the later ones are
# outlined by their control points, and must still be written as the splines they are).
# The independent reader's audit must pass on the file we write.
import os, subprocess, sys, tempfile
import ezdxf

SPLINES = 2100  # past the about 2,000 spline edges a file may flatten


def edges_of(hatch):
    out = []
    for path in hatch.paths:
        if not hasattr(path, 'edges'):
            out.append(('polyline', len(path.vertices)))
            continue
        for e in path.edges:
            kind = e.type.name
            if kind == 'LINE':
                out.append((kind, tuple(e.start), tuple(e.end)))
            elif kind == 'ELLIPSE':
                out.append((kind, tuple(e.center), tuple(e.major_axis), e.ratio, e.start_angle, e.end_angle, e.ccw))
            elif kind == 'SPLINE':
                out.append((kind, e.degree, tuple(e.knot_values), tuple(tuple(p) for p in e.control_points)))
            else:
                out.append((kind,))
    return out


def same(a, b):
    if isinstance(a, (tuple, list)):
        return isinstance(b, (tuple, list)) and len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, float) or isinstance(b, float):
        return abs(a - b) <= 1e-9 * max(1.0, abs(a))
    return a == b


def main():
    cli = sys.argv[1]
    doc = ezdxf.new('R2018')
    msp = doc.modelspace()
    h = msp.add_hatch(color=1)
    h.paths.add_edge_path().add_ellipse((5, 5), major_axis=(100, 0), ratio=0.5, start_angle=0, end_angle=360)
    h = msp.add_hatch(color=2)
    p = h.paths.add_edge_path()
    p.add_ellipse((0, 0), major_axis=(10, 0), ratio=0.5, start_angle=0, end_angle=90, ccw=False)
    p.add_line((0, -5), (10, 0))
    h = msp.add_hatch(color=3)
    p = h.paths.add_edge_path()
    p.add_spline(control_points=[(0, 0), (500, 1000), (1000, 0)], knot_values=[0, 0, 0, 1, 1, 1], degree=2)
    p.add_line((1000, 0), (0, 0))
    for i in range(SPLINES):
        h = msp.add_hatch(color=4)
        p = h.paths.add_edge_path()
        p.add_spline(control_points=[(i, 0), (i + 5, 10), (i + 10, 0)], knot_values=[0, 0, 0, 1, 1, 1], degree=2)
        p.add_line((i + 10, 0), (i, 0))
    with tempfile.TemporaryDirectory() as tmp:
        source, out = os.path.join(tmp, 'edges.dxf'), os.path.join(tmp, 'out.dxf')
        doc.saveas(source)
        r = subprocess.run([cli, 'convert', source, out], capture_output=True, text=True)
        if r.returncode != 0:
            print(r.stdout, r.stderr)
            return 1
        back = ezdxf.readfile(out)
        problems = [f'audit error {e.code}: {e.message}' for e in back.audit().errors]
        before = [edges_of(e) for e in ezdxf.readfile(source).modelspace().query('HATCH')]
        after = [edges_of(e) for e in back.modelspace().query('HATCH')]
        if len(after) != len(before):
            problems.append(f'{len(after)} hatches written of {len(before)}')
        for i, (a, b) in enumerate(zip(before, after)):
            if not same(a, b):
                problems.append(f'hatch {i}: {a} came back as {b}')
                if len(problems) > 5:
                    break
    if problems:
        print('\n'.join(problems))
        return 1
    print(f'{len(after)} hatches kept their edges')
    return 0


if __name__ == '__main__':
    sys.exit(main())
