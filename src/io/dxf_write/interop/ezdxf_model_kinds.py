# The corpus files that hold proxy entities, regions, polyface meshes or jogged radius
# dimensions, read with our reader and written again: an independent reader must find
# the same kinds of model-space entity, each as many times, in the written file (2018
# text) as in the original. A solid or body whose modeler data an older file holds in
# its own groups is the exception: a 2013 or later file keeps that data in a section of
# its own, which the writer cannot make, so the save leaves such a record out and lists
# it as not saved.
import collections, os, subprocess, sys, tempfile
import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', '..', 'tests', 'support'))
import corpus_dir  # noqa: E402

KINDS = ('ACAD_PROXY_ENTITY', 'REGION', 'LARGE_RADIAL_DIMENSION')
NOT_WRITTEN_FROM_2013 = ('3DSOLID', 'BODY')


def holds_kinds(doc):
    for e in doc.modelspace():
        if e.dxftype() in KINDS:
            return True
        if e.dxftype() == 'POLYLINE' and e.get_mode() == 'AcDbPolyFaceMesh':
            return True
    return False


def kinds(doc):
    c = collections.Counter()
    for e in doc.modelspace():
        t = e.dxftype()
        if t in NOT_WRITTEN_FROM_2013:
            continue
        if t == 'POLYLINE':
            t += ' ' + e.get_mode()
        c[t] += 1
    return dict(c)


def main():
    tool = sys.argv[1]
    corpus = corpus_dir.corpus_or_exit()
    files = []
    for f in corpus_dir.files_with_extension(corpus, '.dxf'):
        try:
            if holds_kinds(ezdxf.readfile(f)):
                files.append(f)
        except Exception:
            pass  # the files the independent reader refuses are not compared
    if not files:
        print('no corpus file holds the kinds checked under', corpus); return 1
    passed = failed = 0
    with tempfile.TemporaryDirectory() as out:
        r = subprocess.run([tool, out] + files, capture_output=True, text=True)
        sys.stdout.write(r.stdout)
        if r.returncode != 0:
            print(r.stderr); return 1
        for i, f in enumerate(files, 1):
            stem = f'{i}_{os.path.splitext(os.path.basename(f))[0]}'
            name = stem + '_2018.dxf'
            try:
                got = kinds(ezdxf.readfile(os.path.join(out, name)))
                want = kinds(ezdxf.readfile(f))
            except Exception as e:
                got, want = f'{type(e).__name__}: {e}', None
            if got == want:
                passed += 1
                continue
            failed += 1
            print(f'{os.path.basename(f)} as {name}:')
            if isinstance(got, str):
                print('   ', got)
                continue
            for k in sorted(set(got) | set(want)):
                if got.get(k, 0) != want.get(k, 0):
                    print(f'    {k}: {want.get(k, 0)} in the original, {got.get(k, 0)} written')
    print(f'{passed} passed, {failed} failed')
    return 1 if failed else 0


sys.exit(main())
