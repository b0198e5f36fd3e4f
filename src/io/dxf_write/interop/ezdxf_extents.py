# Reads every DXF file of the shared corpus with our reader, writes it again, and
# compares the drawing extents our writer puts in the header ($EXTMIN, $EXTMAX) with
# the box an independent reader computes for the model space of the file as read.
#
# Our box must hold what lines, curves, hatches, images and the like cover, and each
# side must agree closely with the other reader's (wide polyline arcs may stand out by
# the ten-thousandth of their radius that their sampling adds), except a side where
# annotation stands (texts, attributes and the block references that may carry them,
# dimensions, multileaders, tables, tolerance frames): there the two need not agree,
# since we estimate texts without fonts (no wrapping, no columns without a reference
# width, fitted texts by their characters) and the other reader lays them out with its
# own font metrics; the per-entity check (doc/extents/interop) holds texts to their
# place. We leave out frozen layers and invisible entities; so does this check.
import os, subprocess, sys, tempfile
import ezdxf
from ezdxf import bbox

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', '..', 'tests', 'support'))
import corpus_dir  # noqa: E402

ANNOTATION = {'TEXT', 'MTEXT', 'ATTDEF', 'INSERT', 'DIMENSION', 'ARC_DIMENSION', 'MULTILEADER', 'ACAD_TABLE',
              'TOLERANCE', 'LEADER'}
CLOSE = 1e-6   # of the drawing's size, where only geometry stands
WIDE = 1e-4    # outwards, for the sampling of wide arcs
LOOSE = 0.25   # of the drawing's size, where annotation stands


def header_box(doc):
    lo, hi = doc.header.get('$EXTMIN'), doc.header.get('$EXTMAX')
    if lo is None or hi is None:
        return None
    return (lo[0], lo[1]), (hi[0], hi[1])


def attr(e, name, default):
    return e.dxf.get(name, default) if e.dxf.is_supported(name) else default


def counted(e, frozen):
    return not attr(e, 'invisible', 0) and attr(e, 'layer', '0').upper() not in frozen


def main():
    tool, corpus = sys.argv[1], corpus_dir.corpus_or_exit()
    files = corpus_dir.files_with_extension(corpus, '.dxf')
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
            source = ezdxf.readfile(files[int(name.split('_', 1)[0]) - 1])
            frozen = {l.dxf.name.upper() for l in source.layers if l.is_frozen()}
            shown = [e for e in source.modelspace() if counted(e, frozen)]
            theirs = bbox.extents(shown)
            geometry = bbox.extents(e for e in shown if e.dxftype() not in ANNOTATION)
            notes = bbox.extents(e for e in shown if e.dxftype() in ANNOTATION)
            ours = header_box(ezdxf.readfile(os.path.join(out, name)))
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
            def side(box, i):
                return None if not box.has_data else (box.extmin, box.extmax)[i // 2][i % 2]
            bad = []
            for i, label in enumerate(('min x', 'min y', 'max x', 'max y')):
                a, b, g, n = ours[i // 2][i % 2], side(theirs, i), side(geometry, i), side(notes, i)
                sign = -1 if i < 2 else 1  # which way is outwards
                if g is not None and sign * (a - g) < -CLOSE * size:
                    bad.append(f'{label} {a:.9g} leaves out geometry reaching {g:.9g}')
                annotated = n is not None and abs(n - b) <= LOOSE * size
                outwards = sign * (a - b)
                if not annotated and (outwards < -CLOSE * size or outwards > WIDE * size):
                    bad.append(f'{label} {a:.9g} against {b:.9g}')
            if bad:
                failed += 1
                print(f'{name}: ' + '; '.join(bad))
        print(f'{compared} compared, {failed} failed')
        return 1 if failed else 0


sys.exit(main())
