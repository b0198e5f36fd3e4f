# Reads every DXF file of the shared corpus with our reader, writes it again, and
# compares the drawing extents our writer puts in the header ($EXTMIN, $EXTMAX) with
# the box an independent reader computes for the written model space.
#
# The two measure some things differently, so each side of the box may differ by a
# small share of the drawing's size:
# - texts: we lay them out with the drawing's fonts, the other reader estimates them
#   from its own font metrics;
# - splines and wide polyline arcs: we grow the box of points along them a little
#   (the curve may bulge between the points), the other reader takes the points as
#   they are, and leaves polyline widths out;
# - layers: we leave out frozen layers and invisible entities, the other reader
#   counts everything.
import os, subprocess, sys, tempfile
import ezdxf
from ezdxf import bbox

SHARE = 0.05  # of the larger side of the other reader's box


def header_box(doc):
    lo, hi = doc.header.get('$EXTMIN'), doc.header.get('$EXTMAX')
    if lo is None or hi is None:
        return None
    return (lo[0], lo[1]), (hi[0], hi[1])


def counted(e, frozen):
    return not e.dxf.get('invisible', 0) and e.dxf.get('layer', '0').upper() not in frozen


def main():
    tool, corpus = sys.argv[1], sys.argv[2]
    corpus = os.environ.get('QUODRA_CORPUS') or corpus
    files = sorted(os.path.join(r, f) for r, _, fs in os.walk(corpus) for f in fs if f.lower().endswith('.dxf'))
    if not files:
        print('no corpus files found under', corpus)
        return 1
    with tempfile.TemporaryDirectory() as out:
        r = subprocess.run([tool, out] + files, capture_output=True, text=True)
        sys.stdout.write(r.stdout)
        if r.returncode != 0:
            print(r.stderr)
            return 1
        written = sorted(n for n in os.listdir(out) if n.endswith('_2018.dxf'))
        failed = compared = 0
        for name in written:
            doc = ezdxf.readfile(os.path.join(out, name))
            frozen = {l.dxf.name.upper() for l in doc.layers if l.is_frozen()}
            theirs = bbox.extents(e for e in doc.modelspace() if counted(e, frozen))
            ours = header_box(doc)
            if not theirs.has_data:
                if ours is not None:
                    failed += 1
                    print(f'{name}: extents {ours} written for an empty model space')
                continue
            if ours is None:
                failed += 1
                print(f'{name}: no extents written, the other reader finds {theirs.extmin} to {theirs.extmax}')
                continue
            compared += 1
            size = max(theirs.size.x, theirs.size.y, 1e-9)
            want = ((theirs.extmin.x, theirs.extmin.y), (theirs.extmax.x, theirs.extmax.y))
            worst = max(abs(a - b) for pa, pb in zip(ours, want) for a, b in zip(pa, pb))
            if worst > SHARE * size:
                failed += 1
                print(f'{name}: ours {ours}, theirs {want}: off by {worst:.6g} of a size {size:.6g}')
        print(f'{compared} compared, {failed} failed')
        return 1 if failed else 0


sys.exit(main())
