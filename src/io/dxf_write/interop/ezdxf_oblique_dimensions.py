# The oblique extension lines of linear and aligned dimensions keep their angle through
# our open and save: an independent DXF writer makes both kinds with an oblique angle,
# and the independent reader must find the same angles in the files we write, after one
# open and save and after a second.
import os, sys, tempfile
import ezdxf
import resave_rounds


def angles(doc):
    return {e.dxf.text: round(e.dxf.get('oblique_angle', 0), 9) for e in doc.modelspace().query('DIMENSION')}


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        doc = ezdxf.new('R2018', setup=True)
        msp = doc.modelspace()
        linear = msp.add_linear_dim(base=(5, 3), p1=(0, 0), p2=(10, 0), text='linear 30')
        linear.dimension.dxf.oblique_angle = 30
        aligned = msp.add_aligned_dim(p1=(0, 0), p2=(6, 8), distance=2, text='aligned 75')
        aligned.dimension.dxf.oblique_angle = 75
        for d in (linear, aligned):
            d.render()
        problems, expected = resave_rounds.keyed_changes(tool, doc, tmp, 'oblique.dxf', angles)
    if problems:
        print('\n'.join(problems)); return 1
    print('oblique dimensions keep their angles through two saves:', len(expected))
    return 0


if __name__ == '__main__':
    sys.exit(main())
