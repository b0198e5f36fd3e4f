# Writes the sample drawings in every version and form, then opens each file with an
# independent DXF reader and requires its audit to find no error and make no fix, and its
# multileader styles to carry the names of their dictionary entries.
import os, subprocess, sys, tempfile
import ezdxf

def main():
    writer = sys.argv[1]
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([writer, out], check=True)
        files = sorted(f for f in os.listdir(out) if f.endswith('.dxf'))
        if not files:
            print('no files written'); return 1
        failed = 0
        for name in files:
            path = os.path.join(out, name)
            try:
                doc = ezdxf.readfile(path)
                auditor = doc.audit()
                problems = [f'error {e.code}: {e.message}' for e in auditor.errors]
                problems += [f'fix {e.code}: {e.message}' for e in auditor.fixes]
                # This reader names a multileader style by the record's own group 3, not
                # by its dictionary entry: the two must agree.
                problems += [f'multileader style {key!r} names itself {style.dxf.get("name")!r}'
                             for key, style in doc.mleader_styles if style.dxf.get('name') != key]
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
