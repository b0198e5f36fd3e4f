# A multiline whose elements another program cut keeps its gaps through our open and
# save: an independent DXF writer makes a multiline with gaps in its element lines, and
# the independent reader must find the same element parameters (the distance along the
# miter, then where the element's pieces start and end) in the files we write, after one
# open and save and after a second one of our own output.
import os, sys, tempfile
import ezdxf
import resave_rounds


def pieces(doc):
    return [[[tuple(round(v, 9) + 0.0 for v in element) for element in vertex.line_params] for vertex in ml.vertices]
            for ml in doc.modelspace().query('MLINE')]


def same(a, b):
    return a == b


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        doc = ezdxf.new('R2018')
        ml = doc.modelspace().add_mline([(0, 0), (10, 0), (10, 10)])
        # Each element keeps its distance along the miter. Segment 0: the first element
        # drawn 0-3 and 5-10, the second from 4 on; segment 1: the first element 0-2 only.
        a, b = (p[0] for p in ml.vertices[0].line_params)
        ml.vertices[0].line_params = [(a, 0.0, 3.0, 5.0), (b, 4.0)]
        a, b = (p[0] for p in ml.vertices[1].line_params)
        ml.vertices[1].line_params = [(a, 0.0, 2.0), (b, 0.0)]
        source = os.path.join(tmp, 'cuts.dxf')
        doc.saveas(source)
        expected = pieces(ezdxf.readfile(source))
        def check(path):
            got = pieces(ezdxf.readfile(path))
            return [] if same(got, expected) else [f'drawn {got}, expected {expected}']
        problems = resave_rounds.problems(tool, source, tmp, check)
    if problems:
        print('\n'.join(problems)); return 1
    print('multiline cuts kept through two saves:', expected)
    return 0


if __name__ == '__main__':
    sys.exit(main())
