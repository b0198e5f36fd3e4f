# Text seen from below (extrusion 0, 0, -1) keeps its place and the way it faces through
# our open and save: an independent DXF writer makes single-line texts of several
# justifications and multiline texts given by an angle or by a direction, all mirrored,
# and the independent reader must find each text's box (the quadrilateral a text of a
# given length and height covers, from its anchor, justification and axes) and its up
# direction the same in the files we write, after one open and save and after a second.
import math, os, sys, tempfile
import ezdxf
from ezdxf.math import OCS, Vec3
import resave_rounds

LENGTH, HEIGHT = 6.0, 1.0


def text_box(t):
    ocs = OCS(t.dxf.extrusion)
    r = math.radians(t.dxf.rotation)
    along = Vec3(ocs.to_wcs((math.cos(r), math.sin(r), 0)))
    up = Vec3(ocs.to_wcs((-math.sin(r), math.cos(r), 0)))
    h, v = t.dxf.halign, t.dxf.valign
    left = h == 0 and v == 0
    anchor = Vec3(ocs.to_wcs(t.dxf.insert if left or not t.dxf.hasattr('align_point') else t.dxf.align_point))
    xs = {0: (0, LENGTH), 1: (-LENGTH / 2, LENGTH / 2), 2: (-LENGTH, 0), 4: (-LENGTH / 2, LENGTH / 2)}[h]
    ys = {0: (0, HEIGHT), 1: (0, HEIGHT), 2: (-HEIGHT / 2, HEIGHT / 2), 3: (-HEIGHT, 0)}[v]
    return corners(anchor, along, up, xs, ys), up


def mtext_box(m):
    u = m.ucs()
    a = m.dxf.attachment_point
    col, row = (a - 1) % 3, (a - 1) // 3
    xs = (-col / 2 * LENGTH, (1 - col / 2) * LENGTH)
    ys = {0: (-HEIGHT, 0), 1: (-HEIGHT / 2, HEIGHT / 2), 2: (0, HEIGHT)}[row]
    return corners(Vec3(m.dxf.insert), Vec3(u.ux), Vec3(u.uy), xs, ys), Vec3(u.uy)


def corners(anchor, along, up, xs, ys):
    return sorted(tuple(round(c, 6) + 0.0 for c in (anchor + along * x + up * y).xy) for x in xs for y in ys)


def boxes(doc):
    out = {}
    for t in doc.modelspace().query('TEXT'):
        box, up = text_box(t)
        out[t.dxf.text] = (box, tuple(round(c, 6) + 0.0 for c in up.xy))
    for m in doc.modelspace().query('MTEXT'):
        box, up = mtext_box(m)
        out[m.text] = (box, tuple(round(c, 6) + 0.0 for c in up.xy))
    return out


def main():
    tool = sys.argv[1]
    below = (0, 0, -1)
    with tempfile.TemporaryDirectory() as tmp:
        doc = ezdxf.new('R2018')
        msp = doc.modelspace()
        msp.add_text('left', dxfattribs={'insert': (1, 2), 'height': HEIGHT, 'rotation': 30, 'extrusion': below})
        for name, (h, v) in {'right': (2, 0), 'center top': (1, 3), 'middle': (4, 0), 'left bottom': (0, 1)}.items():
            t = msp.add_text(name, dxfattribs={'height': HEIGHT, 'rotation': 20, 'extrusion': below,
                                               'halign': h, 'valign': v})
            t.dxf.insert = (3, 4)
            t.dxf.align_point = (3, 4)
        msp.add_mtext('by angle', dxfattribs={'insert': (1, 2), 'rotation': 30, 'width': LENGTH, 'char_height': HEIGHT,
                                              'attachment_point': 1, 'extrusion': below})
        msp.add_mtext('by direction', dxfattribs={'insert': (1, 2), 'text_direction': (1, 1, 0), 'width': LENGTH,
                                                  'char_height': HEIGHT, 'attachment_point': 6, 'extrusion': below})
        problems, expected = resave_rounds.keyed_changes(tool, doc, tmp, 'mirrored.dxf', boxes)
    if problems:
        print('\n'.join(problems)); return 1
    print('mirrored texts keep their place through two saves:', len(expected))
    return 0


if __name__ == '__main__':
    sys.exit(main())
