# Printing and publishing checked against a real print spooler: the test starts its own
# cupsd (its own folder for configuration, spool, cache, state and logs, its own port on
# 127.0.0.1) with one PDF queue that writes into that folder, and stops it afterwards.
# quodra-cli lists the queue among its plot devices, a plot sent to it as a PNG image
# comes out as a PDF that qpdf accepts with the sheet's paper, a queue that refuses jobs
# gives lp's message and no output, and a publish of two layouts (and of another
# drawing's sheets) is one PDF whose pages qpdf counts and pdfinfo measures. Nothing
# touches a system printer, the system's spooler or a home folder. Sheet books
# (PDFBOOK), which need no spooler, are checked by the same two programs.
import json, os, pwd, grp, shutil, socket, subprocess, sys, tempfile, time, unittest

import ezdxf

CLI = os.path.abspath(sys.argv.pop(1))
CUPSD = "/usr/sbin/cupsd"
PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd"
QUEUE = "QuodraTest"

# The queue's backend: what the spooler's filters make of the job (PostScript for this
# driver) becomes a PDF in the test's folder, beside the type of the job as it was sent.
BACKEND = """#!/bin/sh
if [ $# -eq 0 ]; then echo 'file pdfdir:/ "Quodra test" "Quodra test PDF folder"'; exit 0; fi
out="${DEVICE_URI#pdfdir:}"
in="$6"
[ -n "$in" ] || { in="$out/.job-$1.ps"; cat > "$in"; }
echo "$CONTENT_TYPE" > "$out/type-$1"
/usr/bin/gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile="$out/.job-$1.pdf" "$in" >&2 || exit 1
mv "$out/.job-$1.pdf" "$out/job-$1.pdf"
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def cmd(command, **args):
    return f"--cmd={command} {json.dumps(args)}"


def pdf_page_sizes(path):
    out = subprocess.run(["pdfinfo", "-f", "1", "-l", "100", path], capture_output=True, text=True, check=True).stdout
    sizes = []
    for line in out.splitlines():
        if line.startswith("Page") and "size:" in line:
            w, _, h = line.split("size:")[1].split()[:3]
            sizes.append((float(w) * 25.4 / 72, float(h) * 25.4 / 72))
    return sizes


class PrivateSpooler:
    """A cupsd of its own in a temporary folder; `stop` always ends it."""

    def __init__(self, root):
        self.root = root
        self.port = free_port()
        self.env = dict(os.environ, CUPS_SERVER=f"127.0.0.1:{self.port}", HOME=root, LC_ALL="C")
        self.env.pop("PRINTER", None)
        self.env.pop("LPDEST", None)
        self.proc = None
        for d in ("conf", "spool", "cache", "state", "log", "bin/backend", "out"):
            os.makedirs(os.path.join(root, d), exist_ok=True)
        os.chmod(root, 0o755)
        for d in ("filter", "daemon", "cgi-bin", "notifier", "driver"):
            if os.path.exists(f"/usr/lib/cups/{d}"):
                os.symlink(f"/usr/lib/cups/{d}", os.path.join(root, "bin", d))
        backend = os.path.join(root, "bin/backend/pdfdir")
        with open(backend, "w") as f:
            f.write(BACKEND)
        os.chmod(backend, 0o755)
        for d in ("bin", "bin/backend"):
            os.chmod(os.path.join(root, d), 0o755)
        self.out = os.path.join(root, "out")
        user = ""
        if os.geteuid() == 0:
            # cupsd will not run its filters and backends as root: give them nobody.
            nobody = pwd.getpwnam("nobody")
            group = grp.getgrgid(nobody.pw_gid).gr_name
            os.chown(self.out, nobody.pw_uid, nobody.pw_gid)
            user = f"User nobody\nGroup {group}\nSystemGroup root\n"
        conf = os.path.join(root, "conf")
        with open(os.path.join(conf, "cupsd.conf"), "w") as f:
            f.write(f"Listen 127.0.0.1:{self.port}\nLogLevel info\nWebInterface No\nBrowsing No\n"
                    "DefaultAuthType None\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n")
        with open(os.path.join(conf, "cups-files.conf"), "w") as f:
            f.write(f"ServerRoot {conf}\nRequestRoot {root}/spool\nCacheDir {root}/cache\nStateDir {root}/state\n"
                    f"TempDir {root}/spool\nServerBin {root}/bin\nDataDir /usr/share/cups\n"
                    f"DocumentRoot /usr/share/cups/doc-root\nAccessLog {root}/log/access_log\n"
                    f"ErrorLog {root}/log/error_log\nPageLog {root}/log/page_log\nPrintcap {root}/printcap\n"
                    f"Sandboxing Relaxed\nFileDevice No\n{user}")

    def start(self):
        conf = os.path.join(self.root, "conf")
        self.proc = subprocess.Popen([CUPSD, "-f", "-c", f"{conf}/cupsd.conf", "-s", f"{conf}/cups-files.conf"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=self.env)
        for _ in range(100):
            if self.proc.poll() is not None:
                raise RuntimeError("cupsd ended at start: " + self.proc.stderr.read().decode(errors="replace")
                                   + self.log())
            r = subprocess.run(["lpstat", "-r"], env=self.env, capture_output=True, text=True)
            if "is running" in r.stdout:
                return
            time.sleep(0.1)
        raise RuntimeError("cupsd did not answer: " + self.log())

    def admin(self, *args):
        subprocess.run(list(args), env=self.env, check=True, capture_output=True)

    def log(self):
        try:
            with open(os.path.join(self.root, "log/error_log"), errors="replace") as f:
                return f.read()[-3000:]
        except OSError:
            return ""

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def wait_for_jobs(self, count, timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline:
            done = sorted(n for n in os.listdir(self.out) if n.startswith("job-") and n.endswith(".pdf"))
            if len(done) >= count:
                return [os.path.join(self.out, n) for n in done]
            time.sleep(0.2)
        raise AssertionError(f"the queue wrote {os.listdir(self.out)} within {timeout} s\n{self.log()}")


class PrintingThroughAPrivateSpooler(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in (CUPSD, "/usr/sbin/lpadmin", "/usr/bin/lp", "/usr/bin/lpstat", "/usr/bin/gs", PPD):
            if not os.path.exists(tool):
                raise unittest.SkipTest(f"{tool} is not installed")
        cls.tmp = tempfile.mkdtemp(prefix="quodra-cups-")
        os.chmod(cls.tmp, 0o755)  # the queue's backend runs as another user
        cls.spooler = PrivateSpooler(os.path.join(cls.tmp, "cups"))
        try:
            cls.spooler.start()
            cls.spooler.admin("lpadmin", "-p", QUEUE, "-E", "-v", f"pdfdir:{cls.spooler.out}", "-P", PPD)
            cls.spooler.admin("lpadmin", "-p", "Refusing", "-E", "-v", f"pdfdir:{cls.spooler.out}", "-P", PPD)
            cls.spooler.admin("cupsreject", "Refusing")
        except Exception:
            cls.spooler.stop()
            shutil.rmtree(cls.tmp, ignore_errors=True)
            raise
        source = ezdxf.new("R2013")
        source.modelspace().add_line((0, 0), (4000, 3000))
        for name in ("Layout1", "Layout2"):
            layout = source.layouts.get(name) if name in source.layouts else source.layouts.new(name)
            layout.add_line((10, 10), (100, 100))
        cls.src = os.path.join(cls.tmp, "in.dxf")
        source.saveas(cls.src)
        other = ezdxf.new("R2013")
        other.modelspace().add_circle((0, 0), 50)
        cls.other = os.path.join(cls.tmp, "other.dxf")
        other.saveas(cls.other)
        cls.publish = os.path.join(cls.tmp, "publish.pdf")
        cls.book = os.path.join(cls.tmp, "book.pdf")

    @classmethod
    def tearDownClass(cls):
        cls.spooler.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def run_cli(self, *commands):
        env = dict(self.spooler.env, VANTEL_CONFIG_DIR=os.path.join(self.tmp, "config"))
        r = subprocess.run([CLI, "run", self.src, *commands], cwd=self.tmp, env=env, capture_output=True, text=True,
                           timeout=180)
        return r, [json.loads(line) for line in r.stdout.splitlines() if line.startswith("{")]

    def test_plot_to_the_queue_and_publish(self):
        r, results = self.run_cli(
            cmd("pagesetup", layout="Layout1", paper="A3", landscape=True),
            cmd("pagesetup", layout="Layout2", paper="A4", landscape=False),
            cmd("plottermanager"),
            cmd("plot", device=QUEUE, layout="Layout1", title="Layout one"),
            cmd("plot", layouts=["Layout1", "Layout2"], path=self.publish),
            cmd("publish", single=True, layouts=["Layout1", "Layout2"], drawings=[self.other], path=self.book))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        devices = next(x for x in results if "devices" in x)["devices"]
        queue = [d for d in devices if d["name"] == QUEUE]
        self.assertEqual(len(queue), 1, devices)
        self.assertTrue(queue[0]["system"])
        self.assertEqual(queue[0]["output"], "printer")
        printed = next(x for x in results if "printer" in x)
        self.assertEqual(printed["printer"], QUEUE)
        self.assertEqual(printed["layout"], "Layout1")
        self.assertIn("request id is", printed["message"])

        [job] = self.spooler.wait_for_jobs(1)
        number = os.path.basename(job).removeprefix("job-").removesuffix(".pdf")
        with open(os.path.join(self.spooler.out, "type-" + number)) as f:
            self.assertEqual(f.read().strip(), "image/png")
        subprocess.run(["qpdf", "--check", job], check=True, capture_output=True)
        [(w, h)] = pdf_page_sizes(job)
        self.assertAlmostEqual(min(w, h), 297, delta=1)
        self.assertAlmostEqual(max(w, h), 420, delta=1)

        pages = subprocess.run(["qpdf", "--show-npages", self.publish], capture_output=True, text=True, check=True)
        self.assertEqual(pages.stdout.strip(), "2")
        (w1, h1), (w2, h2) = pdf_page_sizes(self.publish)
        self.assertAlmostEqual(w1, 420, delta=0.5)
        self.assertAlmostEqual(h1, 297, delta=0.5)
        self.assertAlmostEqual(w2, 210, delta=0.5)
        self.assertAlmostEqual(h2, 297, delta=0.5)

        # Two layouts, then the other drawing's model space and its one layout.
        pages = subprocess.run(["qpdf", "--show-npages", self.book], capture_output=True, text=True, check=True)
        self.assertEqual(pages.stdout.strip(), "4")
        subprocess.run(["qpdf", "--check", self.book], check=True, capture_output=True)
        self.assertEqual(len(pdf_page_sizes(self.book)), 4)
        book = next(x for x in results if "pages" in x and "drawing" in json.dumps(x.get("sheets", "")))
        self.assertEqual([(s["drawing"], s["layout"]) for s in book["sheets"]][2:],
                         [("other.dxf", "Model"), ("other.dxf", "Layout1")])

    def test_refused_jobs_leave_no_output(self):
        before = set(os.listdir(self.spooler.out))
        r, _ = self.run_cli(cmd("plot", device="Refusing"))
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("not accepting jobs", r.stdout + r.stderr)
        r, _ = self.run_cli(cmd("plot", device="Vanished"))
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("unknown plotter `Vanished`", r.stdout + r.stderr)
        time.sleep(1)
        self.assertEqual(set(os.listdir(self.spooler.out)), before)
        for folder in {tempfile.gettempdir(), os.environ.get("XDG_RUNTIME_DIR") or tempfile.gettempdir()}:
            self.assertEqual([n for n in os.listdir(folder) if n.startswith("quodra-print-")], [], folder)


class SheetBooksReadByQpdf(unittest.TestCase):
    def test_a_book_per_row_of_frames(self):
        with tempfile.TemporaryDirectory() as d:
            source = ezdxf.new("R2013")
            msp = source.modelspace()
            for x in (0, 220, 440):
                msp.add_lwpolyline([(x, 0), (x + 210, 0), (x + 210, 297), (x, 297)], close=True)
            msp.add_lwpolyline([(0, 400), (420, 400), (420, 697), (0, 697)], close=True)
            msp.add_line((10, 10), (640, 680))
            src = os.path.join(d, "sheets.dxf")
            source.saveas(src)
            r = subprocess.run([CLI, "run", src, cmd("pdfbook", path=os.path.join(d, "Plans^Details.pdf"))],
                               cwd=d, env=dict(os.environ, VANTEL_CONFIG_DIR=os.path.join(d, "config")),
                               capture_output=True, text=True, timeout=180)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            result = next(json.loads(x) for x in r.stdout.splitlines() if x.startswith("{") and "books" in x)
            self.assertEqual([(b["name"], b["pages"]) for b in result["books"]], [("Plans", 3), ("Details", 1)])
            for name, pages, (w, h) in (("Plans", 3, (210, 297)), ("Details", 1, (420, 297))):
                path = os.path.join(d, name + ".pdf")
                subprocess.run(["qpdf", "--check", path], check=True, capture_output=True)
                npages = subprocess.run(["qpdf", "--show-npages", path], capture_output=True, text=True, check=True)
                self.assertEqual(npages.stdout.strip(), str(pages))
                for pw, ph in pdf_page_sizes(path):
                    self.assertAlmostEqual(pw, w, delta=0.5)
                    self.assertAlmostEqual(ph, h, delta=0.5)


if __name__ == "__main__":
    unittest.main(verbosity=2)
