# Writes the sample drawings, then has an independent DXF reader draw every multiline
# twice: from the directions, miters and element distances we wrote, and from its
# vertices and style alone, as that reader computes them. The two must agree, so a
# justified or mitred multiline lands where we drew it.
import math, os, subprocess, sys, tempfile
import ezdxf

TOL = 1e-9


def lines(entities):
    """The line pieces' ends, in an order that does not depend on how they were listed."""
    ends = [(e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y) for e in entities if e.dxftype() == 'LINE']
    return sorted(ends, key=lambda p: tuple(round(v, 6) for v in p))


def main():
    writer = sys.argv[1]
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([writer, out], check=True)
        files = sorted(f for f in os.listdir(out) if f.endswith('.dxf'))
        checked, failed = 0, 0
        for name in files:
            doc = ezdxf.readfile(os.path.join(out, name))
            for ml in doc.modelspace().query('MLINE'):
                ours = ml.virtual_entities()
                again = ml.copy()
                again.update_geometry()
                theirs = again.virtual_entities()
                checked += 1
                a, b = lines(ours), lines(theirs)
                if len(a) != len(b) or any(math.dist(p[:2], q[:2]) > TOL or math.dist(p[2:], q[2:]) > TOL
                                           for p, q in zip(a, b)):
                    failed += 1
                    print(f'{name}: MLINE {ml.dxf.handle}: drawn from our data {a}, from its vertices {b}')
        print(f'{checked} multilines checked, {failed} differ')
        return 1 if failed or not checked else 0


sys.exit(main())
