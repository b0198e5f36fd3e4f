# Writes the every-kind sample and has an independent CAD program turn its 2018 text
# file into PDF: the program must finish cleanly and produce a non-empty page.
import os, subprocess, sys, tempfile

def main():
    writer = sys.argv[1]
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([writer, out], check=True)
        src = os.path.join(out, 'every_kind_2018.dxf')
        env = dict(os.environ, QT_QPA_PLATFORM='offscreen', XDG_RUNTIME_DIR=out)
        r = subprocess.run(['librecad', 'dxf2pdf', os.path.basename(src)], cwd=out, env=env,
                           capture_output=True, text=True, timeout=120)
        log = r.stdout + r.stderr
        pdf = os.path.join(out, 'every_kind_2018.pdf')
        ok = r.returncode == 0 and os.path.exists(pdf) and os.path.getsize(pdf) > 1000 and 'DONE' in log
        if not ok:
            print(log)
        print('1 passed, 0 failed' if ok else '0 passed, 1 failed')
        return 0 if ok else 1

sys.exit(main())
