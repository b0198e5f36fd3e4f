# Sends every MText of the public corpus through our edit document and DXF writer
# (mtext_edit_resave) and reads the written drawings with an independent reader. It must
# read every MText we wrote; its plain text of each must equal its plain text of the same
# drawing written without the round trip, and must equal ours wherever the contents hold
# nothing whose plain form is a matter of convention (column breaks, stacked fractions,
# bare line breaks and escapes that are no code, which the two readers word differently).
import json, os, subprocess, sys, tempfile
import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'support'))
import corpus_dir  # noqa: E402


def mtexts(path):
    doc = ezdxf.readfile(path)
    return {e.dxf.handle.upper(): e.plain_text() for layout in doc.layouts for e in layout.query('MTEXT')}


def main():
    tool = sys.argv[1]
    corpus = corpus_dir.corpus_or_exit()
    files = corpus_dir.files_with_extension(corpus, '.dxf')
    with tempfile.TemporaryDirectory() as out:
        r = subprocess.run([tool, out] + files, capture_output=True, text=True)
        sys.stdout.write(r.stdout)
        if r.returncode != 0:
            print(r.stderr)
            return 1
        checked = compared = failed = 0
        for name in sorted(n for n in os.listdir(out) if n.endswith('.json')):
            stem = os.path.join(out, name[:-5])
            with open(stem + '.json', encoding='utf-8') as f:
                ours = json.load(f)['plain']
            try:
                written, as_read = mtexts(stem + '.dxf'), mtexts(stem + '_as_read.dxf')
            except Exception as e:
                print(f'{name[:-5]}: unreadable: {type(e).__name__}: {e}')
                failed += 1
                continue
            for handle, (plain, conventional) in ours.items():
                checked += 1
                theirs = written.get(handle)
                problem = None
                if theirs is None:
                    problem = 'MText not read back'
                elif theirs != as_read.get(handle):
                    problem = f'{theirs!r} after the round trip, {as_read.get(handle)!r} before'
                elif not conventional:
                    compared += 1
                    if theirs != plain:
                        problem = f'{theirs!r} != ours {plain!r}'
                if problem:
                    failed += 1
                    print(f'{name[:-5]} {handle}: {problem}')
        print(f'{checked} MTexts checked, {compared} compared with our plain text, {failed} failed')
        return 1 if failed or not checked else 0


sys.exit(main())
