# Writes the drawing of dimensions with style overrides in every version and form,
# saves each file once more through our reader and writer, and requires an independent
# reader to find every override once, with its value, in both saves, and the
# arc-length dimension as its own record from 2004 on. Then an arc-length dimension of
# another program's file must survive our save as one.
import math, os, subprocess, sys, tempfile
import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', '..', 'tests', 'support'))
import corpus_dir  # noqa: E402

WANT = {'dimscale': 2.5, 'dimtxt': 0.35, 'dimdec': 3, 'dimtad': 1, 'dimtix': 1, 'dimpost': '<> mm',
        'dimclrd': 1, 'dimdsep': ord(','), 'dimjogang': math.radians(60)}
# Kept from the group another program wrote: variables without a field in our model.
FOREIGN = {'dimsah': 1, 'dimupt': 1}


def dimensions(doc):
    for layout in [doc.modelspace()] + [b for b in doc.blocks if not b.name.upper().startswith(('*MODEL', '*PAPER'))]:
        for e in layout:
            if e.dxftype() in ('DIMENSION', 'ARC_DIMENSION'):
                yield e


def problems_of(path, arc_record):
    doc = ezdxf.readfile(path)
    found, arcs = [], 0
    for e in dimensions(doc):
        tags = e.get_xdata('ACAD') if e.has_xdata('ACAD') else []
        groups = sum(1 for t in tags if t.code == 1000 and t.value == 'DSTYLE')
        if groups != 1:
            found.append(f'{e.dxftype()} {e.dxf.handle}: {groups} DSTYLE groups')
            continue
        got = e.override().dimstyle_attribs
        want = dict(WANT, **(FOREIGN if e.has_xdata('OTHER_APP') else {}))
        for key, value in want.items():
            v = got.get(key)
            ok = v is not None and (math.isclose(v, value, rel_tol=1e-12) if isinstance(value, float) else v == value)
            if not ok:
                found.append(f'{e.dxftype()} {e.dxf.handle}: {key} is {v!r}, not {value!r}')
        arcs += e.dxftype() == 'ARC_DIMENSION'
    if arcs != (1 if arc_record else 0):
        found.append(f'{arcs} ARC_DIMENSION records')
    return found


def main():
    samples, resave = sys.argv[1], sys.argv[2]
    corpus = corpus_dir.corpus_dir()
    failed = 0
    with tempfile.TemporaryDirectory() as out:
        first, again = os.path.join(out, 'first'), os.path.join(out, 'again')
        subprocess.run([samples, first], check=True)
        files = sorted(os.path.join(first, f) for f in os.listdir(first) if f.startswith('overrides_'))
        subprocess.run([resave, again] + files, check=True, capture_output=True)
        checks = [(f, '_2000' not in f) for f in files]
        checks += [(os.path.join(again, f), True) for f in sorted(os.listdir(again))]  # saved as 2018 and 2004
        for path, arc_record in checks:
            try:
                found = problems_of(path, arc_record)
            except Exception as e:  # a reader failure is a finding, not a crash of the check
                found = [f'{type(e).__name__}: {e}']
            if found:
                failed += 1
                print(os.path.basename(path) + ':')
                for p in found[:10]:
                    print('   ', p)

        source = os.path.join(corpus, 'dxf-ezdxf', 'uncommon.dxf') if corpus else None
        if source and os.path.exists(source):
            saved = os.path.join(out, 'corpus')
            subprocess.run([resave, saved, source], check=True, capture_output=True)
            theirs = [e for e in ezdxf.readfile(source).modelspace() if e.dxftype() == 'ARC_DIMENSION']
            for name in sorted(os.listdir(saved)):
                ours = [e for e in ezdxf.readfile(os.path.join(saved, name)).modelspace() if e.dxftype() == 'ARC_DIMENSION']
                same = len(ours) == len(theirs) and all(
                    a.dxf.defpoint4.isclose(b.dxf.defpoint4) and a.dxf.defpoint2.isclose(b.dxf.defpoint2)
                    for a, b in zip(ours, theirs))
                if not same:
                    failed += 1
                    print(f'{name}: {len(ours)} arc-length dimensions of {len(theirs)}, or not at their points')
        elif corpus_dir.required():
            print(corpus_dir.missing_message() if not corpus else f'no {source} in the corpus'); return 1
        print(f'{len(checks) - failed} passed, {failed} failed')
    return 1 if failed else 0


sys.exit(main())
