# Writes the sample drawings in every version and form, then opens each file with an
# independent DXF reader and requires its audit to find no error and make no fix, and its
# multileaders to find their styles among the listed ones.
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
                # A multileader style is named by its dictionary entry: every multileader
                # must find its style there.
                styles = {style.dxf.handle for _, style in doc.mleader_styles}
                problems += [f'multileader {m.dxf.handle} names no listed style'
                             for m in doc.modelspace().query('MULTILEADER')
                             if m.dxf.get('style_handle') not in styles]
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
