# Writes the sample drawings in every version and form, then opens the drawing whose
# blocks ABC, Abc and ABC_2 differ only in letter case with an independent DXF reader,
# which takes block names without regard to case: each reference must still show its own
# block (a circle, a line, an arc), and so must the multileader and the dimension style
# that name Abc.
import os, subprocess, sys, tempfile
import ezdxf

SHOWN = {0.0: 'CIRCLE', 10.0: 'LINE', 20.0: 'ARC', 38.0: 'LINE'}  # insertion x -> content

def problems_of(path):
    doc = ezdxf.readfile(path)
    out = []
    names = [b.name.upper() for b in doc.blocks]
    if len(names) != len(set(names)):
        out.append(f'block names that are one name to the reader: {sorted(names)}')
    def content(name):
        block = doc.blocks.get(name)
        return [e.dxftype() for e in block] if block is not None else None
    inserts = 0
    for e in doc.modelspace():
        if e.dxftype() == 'INSERT':
            inserts += 1
            want = SHOWN.get(round(e.dxf.insert.x, 6))
            if content(e.dxf.name) != [want]:
                out.append(f'INSERT at x={e.dxf.insert.x} shows {e.dxf.name} {content(e.dxf.name)}, not [{want}]')
        elif e.dxftype() == 'MULTILEADER':
            record = doc.entitydb.get(e.context.block.block_record_handle)
            name = record.dxf.name if record is not None else None
            if content(name) != ['LINE']:
                out.append(f'the multileader shows {name} {content(name)}')
    if inserts < 3:
        out.append(f'{inserts} references, not 3 or more')
    arrow = doc.dimstyles.get('Standard').dxf.get('dimblk')
    if content(arrow) != ['LINE']:
        out.append(f'the dimension style\'s arrowhead is {arrow} {content(arrow)}')
    auditor = doc.audit()
    out += [f'error {x.code}: {x.message}' for x in auditor.errors]
    return out

def main():
    writer = sys.argv[1]
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([writer, out], check=True)
        files = sorted(f for f in os.listdir(out) if f.startswith('case_blocks_') and f.endswith('.dxf'))
        if len(files) != 12:
            print(f'{len(files)} files written, not 12'); return 1
        failed = 0
        for name in files:
            try:
                problems = problems_of(os.path.join(out, name))
            except Exception as e:  # a reader failure is a finding, not a crash of the check
                problems = [f'{type(e).__name__}: {e}']
            if problems:
                failed += 1
                print(f'{name}:')
                for p in problems[:20]:
                    print('   ', p)
        print(f'{len(files) - failed} passed, {failed} failed')
        return 1 if failed else 0

sys.exit(main())
