# Another program's data on layers, text styles and entities must survive our open and
# save: an independent DXF writer makes a drawing whose layer, text style and line carry
# extended data of their own application and an extension dictionary holding a record of
# values; after our reader and writer, the independent reader must find each of them as
# it was, value for value, in both files our writer makes, and its audit must pass. A
# record that points at the layer and the text style by handle must point at them in
# the files written, whatever handles they got there. What hangs under the entries that
# our writer makes again itself (annotation scale data, draw order) is not written back:
# the line's dictionary keeps only the record, and a line whose dictionary holds nothing
# else loses it.
import os, subprocess, sys, tempfile
import ezdxf

APP = 'MYAPP'
XDATA = {
    'layer': [(1000, 'on the layer'), (1002, '{'), (1070, 7), (1040, 2.5), (1002, '}')],
    'style': [(1000, 'on the style'), (1071, 123456)],
    'line': [(1000, 'on the line'), (1010, (1.0, 2.0, 3.0))],
}
RECORD = {
    'layer': [(1, 'layer values'), (70, 3), (40, 0.25)],
    'style': [(1, 'style values')],
    'line': [(1, 'line values'), (10, (4.0, 5.0, 6.0)), (340, 'layer Walls'), (340, 'style Notes')],
}


def resolved(doc, pairs):
    # Stands the handle of the named layer or text style of `doc` in for its name.
    out = []
    for code, v in pairs:
        if code == 340:
            kind, name = v.split(' ')
            record = (doc.layers if kind == 'layer' else doc.styles).get(name)
            v = record.dxf.handle if record is not None else None
        out.append((code, v))
    return out


def attach(entity, key):
    entity.set_xdata(APP, XDATA[key])
    xdict = entity.new_extension_dict()
    xrecord = xdict.add_xrecord('MYDATA')
    xrecord.reset(resolved(entity.doc, RECORD[key]))


def values(tags):
    out = []
    for t in tags:
        v = t.value
        out.append((t.code, tuple(round(c, 9) for c in v) if isinstance(v, tuple) or hasattr(v, 'x') else v))
    return out


def expected(pairs):
    return [(c, tuple(v) if isinstance(v, tuple) else v) for c, v in pairs]


def check(doc, name):
    problems = []
    layer = doc.layers.get('Walls')
    style = doc.styles.get('Notes')
    lines = [e for e in doc.modelspace() if e.dxftype() == 'LINE']
    for key, entity in (('layer', layer), ('style', style), ('line', lines[0] if lines else None)):
        if entity is None:
            problems.append(f'{name}: no {key}')
            continue
        if not entity.has_xdata(APP) or values(entity.get_xdata(APP)) != expected(XDATA[key]):
            problems.append(f'{name}: {key} extended data is {values(entity.get_xdata(APP)) if entity.has_xdata(APP) else None}')
        if not entity.has_extension_dict:
            problems.append(f'{name}: {key} lost its extension dictionary')
            continue
        xdict = entity.get_extension_dict()
        record = xdict.dictionary.get('MYDATA') if 'MYDATA' in xdict.dictionary else None
        if record is None or record.dxftype() != 'XRECORD':
            problems.append(f'{name}: {key} dictionary lost its record')
        elif values(record.tags) != expected(resolved(doc, RECORD[key])):
            problems.append(f'{name}: {key} record holds {values(record.tags)}')
        elif xdict.dictionary.dxf.owner != entity.dxf.handle:
            problems.append(f'{name}: {key} dictionary is owned by {xdict.dictionary.dxf.owner}')
        if key == 'line' and name != 'source' and list(xdict.dictionary.keys()) != ['MYDATA']:
            problems.append(f'{name}: {key} dictionary holds {list(xdict.dictionary.keys())}')
    if name != 'source' and any(e.has_extension_dict for e in lines[1:]):
        problems.append(f"{name}: a dictionary of only the entries our writer makes was kept")
    a = doc.audit()
    problems += [f'{name}: audit error {e.code}: {e.message}' for e in a.errors]
    return problems


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        doc = ezdxf.new('R2018')
        doc.appids.new(APP)
        attach(doc.layers.add('Walls', color=3), 'layer')
        attach(doc.styles.add('Notes', font='txt'), 'style')
        line = doc.modelspace().add_line((0, 0), (10, 5), dxfattribs={'layer': 'Walls'})
        attach(line, 'line')
        scales = line.get_extension_dict().dictionary.add_new_dict('ACDBCONTEXTDATAMANAGER', hard_owned=True)
        scales.add_xrecord('OLD_SCALES').reset([(1, 'stale')])
        doc.modelspace().add_line((0, 5), (10, 5)).new_extension_dict().add_xrecord('ACAD_SORTENTS')
        source = os.path.join(tmp, 'foreign.dxf')
        doc.saveas(source)
        problems = check(ezdxf.readfile(source), 'source')
        if problems:
            print('\n'.join(problems)); return 1
        out = os.path.join(tmp, 'out')
        r = subprocess.run([tool, out, source], capture_output=True, text=True)
        if r.returncode != 0:
            print(r.stdout, r.stderr); return 1
        written = sorted(os.listdir(out))
        if len(written) != 2:
            print('expected two files, got', written); return 1
        for name in written:
            problems += check(ezdxf.readfile(os.path.join(out, name)), name)
    if problems:
        print('\n'.join(problems)); return 1
    print('kept extension data survives in', ', '.join(written))
    return 0


if __name__ == '__main__':
    sys.exit(main())
