# Reads every DXF file of the public corpus with our reader, writes it again, and
# requires an independent reader's audit of each written file to find no error and
# make no fix. Files our reader refuses are reported, not counted.
import os, subprocess, sys, tempfile
import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', '..', 'tests', 'support'))
import corpus_dir  # noqa: E402

def main():
    tool = sys.argv[1]
    corpus = corpus_dir.corpus_or_exit()
    files = corpus_dir.files_with_extension(corpus, '.dxf')
    if not files:
        print('no corpus files found under', corpus); return 1
    with tempfile.TemporaryDirectory() as out:
        r = subprocess.run([tool, out] + files, capture_output=True, text=True)
        sys.stdout.write(r.stdout)
        if r.returncode != 0:
            print(r.stderr); return 1
        written = sorted(os.listdir(out))
        failed = 0
        for name in written:
            try:
                doc = ezdxf.readfile(os.path.join(out, name))
                a = doc.audit()
                problems = [f'error {e.code}: {e.message}' for e in a.errors] + \
                           [f'fix {e.code}: {e.message}' for e in a.fixes]
            except Exception as e:
                problems = [f'{type(e).__name__}: {e}']
            if problems:
                failed += 1
                print(f'{name}:')
                for p in problems[:8]:
                    print('   ', p)
        print(f'{len(written) - failed} passed, {failed} failed')
        return 1 if failed else 0

sys.exit(main())
