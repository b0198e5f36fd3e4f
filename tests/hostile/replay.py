"""Replays what a hostile or careless user does to quodra-cli: saves onto FIFOs, devices,
read-only files and links (also links another user planted in a shared folder), paths
with a NUL or not in UTF-8, a signal or a kill in the middle of a large save, a tiny file
that asks for a huge amount of work or more than a picture draws, scripts and MCP calls
that fail. Each row of CASES runs the program inside its own temporary folder (under a
limit of its address space where the row gives one) and checks the exit status, the files
left there and the time taken. Rows that need a second
account use the unprivileged user NOBODY, and are skipped where it cannot run the build.

Usage: replay.py QUODRA_CLI [unittest arguments]

A row whose `fixed_by` names work not in FIXED is skipped as awaited; add the name to
FIXED when that work is merged (or set QUODRA_REPLAY_AWAITED=1 to run every row).
"""
import json
import os
import resource
import select
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None

# The work whose rows are switched on: "saves" (targets that are not drawing files,
# paths, links, signals), "failures" (failures reported as success),
# "bounded-work" (small files that cost minutes or gigabytes), "linear-scripts"
# (a script's time grows with its lines alone) and "trust" (whoever holds the control
# port gets nothing; refused typed lines and requests are errors).
FIXED = {"saves", "failures", "bounded-work", "linear-scripts", "trust"}

# No run may take longer than this; a hang is a failure, not a stuck test.
HANG_LIMIT = 30.0

# The unprivileged user the rows that need a second account use, and a third account
# that attacks them.
NOBODY = 65534
INTRUDER = 65533

SMALL_DXF = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n10\n0\nENDSEC\n0\nEOF\n"

# The address space a run that must stay small in memory may take; a run past it fails
# to allocate and ends with a failing status instead of the picture.
MEMORY_LIMIT = 1 << 30

# One reference of a one-circle block, repeated 32767 x 32767 times at zero spacing.
MINSERT_DXF = ("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n"
               "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n70\n32767\n71\n"
               "32767\n0\nENDSEC\n0\nEOF\n")


# A reference of 30000 x 30000 copies of a block that holds a reference of 30000 x 30000
# circles.
NESTED_MINSERT_DXF = (
    "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n"
    "0\nENDBLK\n0\nBLOCK\n8\n0\n2\nC\n70\n0\n10\n0\n20\n0\n0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n"
    "70\n30000\n71\n30000\n44\n3\n45\n3\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nC\n"
    "10\n0\n20\n0\n70\n30000\n71\n30000\n44\n90000\n45\n90000\n0\nENDSEC\n0\nEOF\n")

# The same arrays of arrays of a point: an SVG writes each drawn copy as its own element.
NESTED_MINSERT_POINT_DXF = NESTED_MINSERT_DXF.replace("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n", "0\nPOINT\n8\n0\n10\n0\n20\n0\n")


def long_text_dxf(kind, chars):
    """One TEXT or MTEXT of `chars` letters without a space, a single word (an MTEXT's in
    chunks of 250)."""
    words = "abcdefghij" * (chars // 10)
    if kind == "TEXT":
        body = f"1\n{words}\n"
    else:
        chunks = [words[i:i + 250] for i in range(0, len(words), 250)]
        body = "41\n100\n" + "".join(f"3\n{c}\n" for c in chunks[:-1]) + f"1\n{chunks[-1]}\n"
    return f"0\nSECTION\n2\nENTITIES\n0\n{kind}\n8\n0\n10\n0\n20\n0\n40\n1\n{body}0\nENDSEC\n0\nEOF\n"


def nested_blocks_dxf(levels, fan):
    """A line in a block, each further block holding `fan` references of the one before,
    `levels` blocks in all, and one reference of the last in model space."""
    blocks = []
    for i in range(levels):
        body = "".join(f"0\nINSERT\n8\n0\n2\nB{i - 1}\n10\n{k}\n20\n0\n" for k in range(fan)) if i else ""
        body += "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
        blocks.append(f"0\nBLOCK\n8\n0\n2\nB{i}\n70\n0\n10\n0\n20\n0\n{body}0\nENDBLK\n")
    return ("0\nSECTION\n2\nBLOCKS\n" + "".join(blocks) + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
            f"0\nINSERT\n8\n0\n2\nB{levels - 1}\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n")


def block_array_dxf(cols, rows, lines):
    """One reference of `cols` x `rows` copies of a block of `lines` lines."""
    body = "".join(f"0\nLINE\n8\n0\n10\n{i}\n20\n0\n11\n{i}\n21\n1\n" for i in range(lines))
    return ("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n" + body +
            "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n"
            f"70\n{cols}\n71\n{rows}\n44\n{lines + 10}\n45\n2\n0\nENDSEC\n0\nEOF\n")


def outline_text_dxf(chars):
    """One TEXT of `chars` at signs in an outline font, whose glyphs take many points."""
    return ("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n70\n1\n0\nSTYLE\n2\nOUTLINE\n70\n0\n40\n0\n41\n1\n"
            "50\n0\n71\n0\n42\n1\n3\nDejaVuSans.ttf\n4\n\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
            f"0\nTEXT\n8\n0\n7\nOUTLINE\n10\n0\n20\n0\n40\n1\n1\n{'@' * chars}\n0\nENDSEC\n0\nEOF\n")


def solid_hatch_dxf(loops):
    """One solid hatch of `loops` unit squares in rows of a thousand."""
    parts = [f"0\nSECTION\n2\nENTITIES\n0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n{loops}\n"]
    for i in range(loops):
        x, y = (i % 1000) * 2, (i // 1000) * 2
        parts.append(f"92\n2\n72\n0\n73\n1\n93\n4\n10\n{x}\n20\n{y}\n10\n{x + 1}\n20\n{y}\n"
                     f"10\n{x + 1}\n20\n{y + 1}\n10\n{x}\n20\n{y + 1}\n97\n0\n")
    parts.append("75\n0\n76\n1\n98\n0\n0\nENDSEC\n0\nEOF\n")
    return "".join(parts)


# A file name that is not UTF-8, as the program receives it from a shell.
NOT_UTF8 = os.fsdecode(b"plan-\xff.dxf")

# Writes a line to `path` from LISP.
def lisp_write(path):
    return f'(progn (setq f (open "{path}" "w")) (write-line "from lisp" f) (close f))'


class Folder:
    """The row's temporary folder and what the row made in it."""

    def __init__(self, root):
        self.root = root

    def __call__(self, name):
        return os.path.join(self.root, name)

    def write(self, name, text, mode=None):
        with open(self(name), "w") as f:
            f.write(text)
        if mode is not None:
            os.chmod(self(name), mode)
        return self(name)

    def fifo(self, name):
        os.mkfifo(self(name), 0o600)
        return self(name)

    def device(self, name):
        """A character device with the null device's numbers; skipped where one cannot be made."""
        try:
            os.mknod(self(name), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        except PermissionError:
            raise unittest.SkipTest("making a device node needs privilege")
        return self(name)

    def socket(self, name):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.bind(self(name))
        s.close()
        return self(name)

    def link(self, name, to):
        os.symlink(to, self(name))
        return self(name)

    def shared_folder(self, name):
        """A folder anyone may write to and only owners delete from, as the system's
        temporary folder is."""
        os.mkdir(self(name))
        os.chmod(self(name), 0o1777)
        return self(name)

    def foreign_link(self, name, to):
        """A link that another user made; skipped where one cannot be made."""
        if os.geteuid() != 0:
            raise unittest.SkipTest("a link of another owner needs the superuser to make")
        os.symlink(to, self(name))
        os.lchown(self(name), NOBODY, NOBODY)
        return self(name)

    def kind(self, name):
        try:
            m = os.lstat(self(name)).st_mode
        except FileNotFoundError:
            return "missing"
        for test, kind in ((stat.S_ISLNK, "link"), (stat.S_ISREG, "regular"), (stat.S_ISFIFO, "fifo"),
                           (stat.S_ISCHR, "device"), (stat.S_ISSOCK, "socket"), (stat.S_ISDIR, "folder")):
            if test(m):
                return kind
        return "other"

    def text(self, name):
        with open(self(name), errors="replace") as f:
            return f.read()

    def names(self):
        return sorted(os.listdir(self.root))

    def temp_files(self):
        return [n for n in os.listdir(self.root) if n.startswith(".quodra-tmp-")]


def become_nobody():
    os.setgid(NOBODY)
    os.setuid(NOBODY)


def writing_in(pid, folder):
    """Whether the process holds a temporary file of the folder open: one being written,
    named or not."""
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return False
    for fd in fds:
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if os.path.dirname(target) == folder and (target.endswith(" (deleted)") or os.path.basename(target).startswith(".quodra-tmp-")):
            return True
    return False


def limit_memory(limit):
    """A preexec_fn that caps the address space of the child at `limit` bytes."""
    return lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


def run(args, cwd, timeout=HANG_LIMIT, memory=None, file_size=None, as_nobody=False, **kw):
    """(status, stdout, stderr, seconds); a run past the timeout is killed and fails the row.
    With `memory` the run may take at most that many bytes of address space; with
    `file_size` it may write no file past that many bytes, as on a full disk (the program
    ignores the signal the limit sends, and its writes fail); with `as_nobody` it runs as
    the user NOBODY."""
    env = dict(os.environ)
    env.pop("VANTEL_CONFIG_DIR", None)
    if file_size is not None or as_nobody:
        def prepare():
            if file_size is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size, file_size))
            if as_nobody:
                become_nobody()
        kw["preexec_fn"] = prepare
    if as_nobody:
        env["HOME"] = cwd
    if memory is not None:
        kw["preexec_fn"] = limit_memory(memory)
        # The limit is on address space, and glibc reserves 64 MB of it for the heap of
        # each thread that allocates: on many cores the export's workers alone would take
        # most of the limit without using it. Two heaps keep the bound on what is built.
        env["MALLOC_ARENA_MAX"] = "2"
    start = time.monotonic()
    p = subprocess.Popen([PROGRAM, *args], cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, env=env, **kw)
    try:
        out, err = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        raise AssertionError(f"{shown(args)} still ran after {timeout} s")
    return p.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace"), time.monotonic() - start


def shown(args):
    """The arguments for a message, long ones cut."""
    return [a if len(a) <= 80 else a[:60] + f"... ({len(a)} characters)" for a in args]


def json_arg(value):
    """JSON text with every non-ASCII or control character escaped, as a peer would send it."""
    return json.dumps(value, ensure_ascii=True)


# ---------------------------------------------------------------------------------------
# Rows. `setup(d)` makes the fixture in the folder `d` and returns the argument list (the
# lambdas build a tuple of the fixture steps and take its last item, the arguments);
# `check(t, d, status, out, err, before)` judges the run (t is the test case, before the
# texts of the regular files before the run). `status` is the exit status wanted (None:
# judged by `check`), `seconds` the time allowed.


def refused(*kinds, message=None):
    """A check that the run failed, that the named entries kept their kinds and texts, and
    that no temporary file was left."""

    def check(t, d, status, out, err, before):
        for name, kind in kinds:
            t.assertEqual(d.kind(name), kind, f"{name} changed kind; stderr: {err}")
            if kind == "regular" and name in before:
                t.assertEqual(d.text(name), before[name], f"{name} was rewritten")
        if message:
            t.assertIn(message, err)
        t.assertEqual(d.temp_files(), [])

    return check


def written(name, mode=None, through=None):
    """A check that the run wrote a drawing to `name` (reached through the link `through`)."""

    def check(t, d, status, out, err, before):
        t.assertIn("EOF", d.text(name), err)
        if through:
            t.assertEqual(d.kind(through), "link", "the link was replaced")
        if mode is not None:
            t.assertEqual(stat.S_IMODE(os.stat(d(name)).st_mode), mode)
        t.assertEqual(d.temp_files(), [])

    return check


def picture_written(name):
    def check(t, d, status, out, err, before):
        with open(d(name), "rb") as f:
            t.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n", err)
        t.assertEqual(d.temp_files(), [])

    return check


def not_written(*names):
    def check(t, d, status, out, err, before):
        for name in names:
            t.assertEqual(d.kind(name), "missing", f"{name} was written; stderr: {err}")
        t.assertEqual(d.temp_files(), [])

    return check


def small(d):
    return d.write("a.dxf", SMALL_DXF)


def kept(name, message=None):
    """A check that the run failed and `name` kept its text and kind."""
    return refused((name, "regular"), message=message)


def planted_in_open_folder(d, link):
    """NOBODY's private plan in NOBODY's own folder that anyone may write (no sticky
    bit), beside a link to it named `link` that INTRUDER made there; the drawing a.dxf
    beside it. Skipped where the links of another owner cannot be made."""
    if os.geteuid() != 0:
        raise unittest.SkipTest("files of other owners need the superuser to make")
    os.chmod(d.root, 0o755)
    os.mkdir(d("work"))
    for name, text in (("work/plan.dxf", "kept"), ("work/a.dxf", SMALL_DXF)):
        d.write(name, text, 0o600)
        os.chown(d(name), NOBODY, NOBODY)
    os.chown(d("work"), NOBODY, NOBODY)
    os.chmod(d("work"), 0o777)
    os.symlink("plan.dxf", d(link))
    os.lchown(d(link), INTRUDER, INTRUDER)
    return d(link)


def plan_kept_and_link_refused(link):
    def check(t, d, status, out, err, before):
        t.assertEqual(d.text("work/plan.dxf"), "kept", f"the plan was written through the link; stderr: {err}")
        t.assertEqual(d.kind(link), "link")
        t.assertIn(f"the link {d(link)} was made by another user in a shared folder; it is not followed", err)
        t.assertEqual([n for n in os.listdir(d("work")) if n.startswith(".quodra-tmp-")], [])
    return check


def in_a_private_folder_of_another_user(d):
    """A drawing in INTRUDER's own folder that only INTRUDER may enter; skipped where the
    files of another owner cannot be made."""
    if os.geteuid() != 0:
        raise unittest.SkipTest("files of other owners need the superuser to make")
    os.chmod(d.root, 0o755)
    os.mkdir(d("vault"), 0o700)
    d.write("vault/p.dxf", SMALL_DXF, 0o644)
    for name in ("vault/p.dxf", "vault"):
        os.chown(d(name), INTRUDER, INTRUDER)
    return d("vault/p.dxf")


def attaching_one_out_of_reach(d):
    """A drawing host.dxf that attaches the drawing of `in_a_private_folder_of_another_user`,
    attached while it could still be read."""
    part = d.write("p.dxf", SMALL_DXF)
    subprocess.run([PROGRAM, "run", "--script", f"XATTACH {part} 0,0 1 1 0", "--save", d("host.dxf")], cwd=d.root,
                   capture_output=True, timeout=HANG_LIMIT, check=True)
    os.remove(part)
    unreachable = in_a_private_folder_of_another_user(d)
    d.write("host.dxf", d.text("host.dxf").replace(part, unreachable), 0o644)
    return d("host.dxf")


def open_file_of_another_user_in_a_shared_folder(d, name):
    """A file of the superuser that anyone may write, in a sticky shared folder: NOBODY may
    change its bytes but may not replace it."""
    if os.geteuid() != 0:
        raise unittest.SkipTest("files of other owners need the superuser to make")
    os.chmod(d.root, 0o755)
    d.shared_folder("shared")
    return d.write(f"shared/{name}", "kept", 0o666)


def lisp_lines(path, mode, lines):
    return (f'(progn (setq f (open "{path}" "{mode}")) (repeat {lines} (write-line "a line of the new notes" f))'
            ' (close f))')


# A text of 13,488 bytes, in the place of the notes a routine rewrites.
NOTES = "".join(f"note {i:05d} kept\n" for i in range(843))

# 300000 lines: a DXF of about 12 MB, far past the file-size limit of the full-disk rows.
def many_lines_dxf():
    return ("0\nSECTION\n2\nENTITIES\n" + "".join(f"0\nLINE\n8\n0\n10\n{i}\n20\n0\n11\n{i}\n21\n1\n" for i in range(300000))
            + "0\nENDSEC\n0\nEOF\n")


def planted(d, link_to="../plan.dxf", link="shared/out.dxf", own=False):
    """The user's plan beside a shared folder that holds a link to it, made by another
    user (or by the user, with `own`)."""
    d.write("plan.dxf", "kept")
    d.shared_folder("shared")
    (d.link if own else d.foreign_link)(link, link_to)
    return d(link)


CASES = [
    # --- A save destroys what is not a drawing file --------------------------------------
    dict(name="convert_onto_a_fifo", fixed_by="saves", status=1,
         setup=lambda d: (d.fifo("out.dxf"), ["convert", small(d), d("out.dxf")])[1],
         check=refused(("out.dxf", "fifo"), message="not a regular file")),
    dict(name="convert_onto_a_device", fixed_by="saves", status=1,
         setup=lambda d: (d.device("null"), ["convert", small(d), d("null")])[1],
         check=refused(("null", "device"), message="not a regular file")),
    dict(name="convert_onto_a_socket", fixed_by="saves", status=1,
         setup=lambda d: (d.socket("sock.dxf"), ["convert", small(d), d("sock.dxf")])[1],
         check=refused(("sock.dxf", "socket"))),
    dict(name="convert_onto_a_folder", fixed_by="saves", status=1,
         setup=lambda d: (os.mkdir(d("dir.dxf")), ["convert", small(d), d("dir.dxf")])[1],
         check=refused(("dir.dxf", "folder"))),
    dict(name="run_save_onto_a_link_to_a_device", fixed_by="saves", status=1,
         setup=lambda d: (d.device("null"), d.link("out.dxf", "null"),
                          ["run", small(d), "--save", d("out.dxf")])[2],
         check=refused(("null", "device"), ("out.dxf", "link"), message="not a regular file")),
    dict(name="run_export_onto_a_fifo", fixed_by="saves", status=1,
         setup=lambda d: (d.fifo("out.png"), ["run", small(d), "--export", d("out.png")])[1],
         check=refused(("out.png", "fifo"))),
    dict(name="sample_onto_a_link_to_a_fifo", fixed_by="saves", status=1,
         setup=lambda d: (d.fifo("pipe"), d.link("out.dxf", "pipe"), ["sample", "bracket", d("out.dxf")])[2],
         check=refused(("pipe", "fifo"), ("out.dxf", "link"))),
    dict(name="saveas_command_onto_a_fifo_with_backups_on", fixed_by="saves", status=1,
         setup=lambda d: (d.fifo("out.dxf"), ["run", small(d), "--cmd", "saveas " + json_arg({"path": d("out.dxf")})])[1],
         check=refused(("out.dxf", "fifo"))),
    dict(name="export_command_onto_a_device", fixed_by="saves", status=1,
         setup=lambda d: (d.device("null"), ["run", small(d), "--cmd", "export " + json_arg({"path": d("null"), "format": "pdf"})])[1],
         check=refused(("null", "device"))),
    dict(name="wblock_onto_a_fifo", fixed_by="saves", status=1,
         setup=lambda d: (d.fifo("out.dxf"), ["run", "--cmd", 'line {"points":[[0,0],[1,1]]}',
                                          "--cmd", "wblock " + json_arg({"path": d("out.dxf"), "handles": ["{last}"]})])[1],
         check=refused(("out.dxf", "fifo"), message="not a regular file")),
    dict(name="plot_onto_a_fifo", fixed_by="saves", status=1,
         setup=lambda d: (d.fifo("out.pdf"), ["run", small(d), "--cmd", "plot " + json_arg({"path": d("out.pdf")})])[1],
         check=refused(("out.pdf", "fifo"))),

    # --- A link another user planted in a shared folder --------------------------------
    *[dict(name=f"a_save_through_another_users_link_is_refused_{name}", fixed_by="saves", status=1,
           setup=(lambda args: lambda d: (planted(d), args(d))[1])(args),
           check=kept("plan.dxf", message="was made by another user in a shared folder"))
      for name, args in [
          ("sample", lambda d: ["sample", "floorplan", d("shared/out.dxf")]),
          ("convert", lambda d: ["convert", small(d), d("shared/out.dxf")]),
          ("run_save", lambda d: ["run", small(d), "--save", d("shared/out.dxf")]),
          ("export", lambda d: ["run", small(d), "--cmd", "export " + json_arg({"path": d("shared/out.dxf"), "format": "dxf"})]),
          ("lisp_file", lambda d: ["run", "--script", lisp_write(d("shared/out.dxf"))]),
      ]],
    dict(name="a_save_through_another_users_folder_link_is_refused", fixed_by="saves", status=1,
         setup=lambda d: (planted(d, link_to="..", link="shared/home"), ["sample", "floorplan", d("shared/home/plan.dxf")])[1],
         check=kept("plan.dxf", message="was made by another user in a shared folder")),
    dict(name="a_save_through_the_users_own_link_in_a_shared_folder", fixed_by="saves", status=0,
         setup=lambda d: (planted(d, own=True), ["sample", "floorplan", d("shared/out.dxf")])[1],
         check=written("plan.dxf", through="shared/out.dxf")),

    # --- A link another user planted in a folder others may write, sticky or not ----------
    # Every kind of writer meets it; the victim is an unprivileged user.
    *[dict(name=f"a_write_through_a_link_planted_in_an_open_folder_is_refused_{name}", fixed_by="saves", status=1,
           as_nobody=True,
           setup=(lambda link, args: lambda d: (planted_in_open_folder(d, link), args(d, d(link)))[1])(link, args),
           check=plan_kept_and_link_refused(link))
      for name, link, args in [
          *[(f"convert_to_{ext}", f"work/out.{ext}", lambda d, out: ["convert", d("work/a.dxf"), out])
            for ext in ("dxf", "dwg", "svg", "pdf", "png")],
          ("run_save", "work/out.dxf", lambda d, out: ["run", d("work/a.dxf"), "--save", out]),
          ("run_export", "work/out.svg", lambda d, out: ["run", d("work/a.dxf"), "--export", out]),
          ("sample", "work/out.dxf", lambda d, out: ["sample", "floorplan", out]),
          *[(command, "work/out." + ext,
             (lambda command, key, extra: lambda d, out: ["run", d("work/a.dxf"), *extra,
                                                           "--cmd", command + " " + json_arg({key: out})])(command, key, extra))
            for command, key, ext, extra in [
                ("saveas", "path", "dxf", []),
                ("export", "path", "pdf", []),
                ("wblock", "path", "dxf", []),
                ("plot", "path", "pdf", []),
                ("exportpdf", "path", "pdf", []),
                ("layout.saveas", "path", "dxf", []),
                ("layerstate.export", "path", "las", ["--cmd", 'layerstate.save {"name":"s"}']),
                ("dataextraction", "file", "csv", []),
            ]],
          ("publish", "work/out.pdf",
           lambda d, out: ["run", d("work/a.dxf"), "--cmd", "publish " + json_arg({"path": out, "single": True})]),
          ("surveyexport", "work/out.txt",
           lambda d, out: ["run", "--cmd", 'point {"at":[1,2,3]}',
                           "--cmd", "surveyexport " + json_arg({"handles": ["{last}"], "path": out})]),
          ("tableexport", "work/out.csv",
           lambda d, out: ["run", "--cmd", 'table {"at":[0,0],"rows":2,"cols":2}',
                           "--cmd", "tableexport " + json_arg({"handle": "{last}", "path": out})]),
          ("lisp_file_written", "work/out.txt", lambda d, out: ["run", "--script", lisp_lines(out, "w", 1)]),
          ("lisp_file_appended", "work/out.txt", lambda d, out: ["run", "--script", lisp_lines(out, "a", 1)]),
      ]],

    # --- A disk that fills: the old file stays, and the failure names the file and why ----
    # The file-size limit stands for the full disk; its failure reads "File too large".
    dict(name="a_lisp_file_rewritten_onto_a_full_disk_keeps_its_old_text", fixed_by="saves", status=1,
         file_size=24 << 10,
         setup=lambda d: (d.write("notes.txt", NOTES), ["run", "--script", lisp_lines("notes.txt", "w", 20000)])[1],
         check=lambda t, d, status, out, err, before: (
             t.assertIn('CLOSE failed: "notes.txt": File too large', err),
             t.assertEqual(d.text("notes.txt"), NOTES),
             t.assertEqual(d.temp_files(), []))),
    dict(name="a_lisp_file_appended_grows_in_place", fixed_by="saves", status=0,
         setup=lambda d: (d.write("notes.txt", NOTES), ["run", "--script", lisp_lines("notes.txt", "a", 2)])[1],
         check=lambda t, d, status, out, err, before: t.assertEqual(d.text("notes.txt"),
                                                                    NOTES + "a line of the new notes\n" * 2)),
    dict(name="a_lisp_file_the_user_may_write_in_a_folder_they_may_not_is_written_in_place", fixed_by="saves",
         status=0, as_nobody=True,
         setup=lambda d: (os.chmod(d.root, 0o755), d.write("notes.txt", NOTES, 0o666),
                          ["run", "--script", lisp_lines(d("notes.txt"), "w", 1)])[2],
         check=lambda t, d, status, out, err, before: t.assertEqual(d.text("notes.txt"), "a line of the new notes\n")),
    # Only CLOSE writes a file: one a routine leaves open is never written, so what the
    # file held stays, however much was written to it and however full the disk.
    dict(name="a_lisp_file_left_open_leaves_the_old_file_as_it_was", fixed_by="saves", status=0,
         setup=lambda d: (d.write("left.txt", "old\n"),
                          ["run", "--script", '(progn (setq f (open "left.txt" "w")) (write-line "new" f))'])[1],
         check=lambda t, d, status, out, err, before: t.assertEqual(d.text("left.txt"), "old\n")),
    dict(name="a_lisp_file_left_open_on_a_full_disk_leaves_the_old_file_as_it_was", fixed_by="saves", status=0,
         file_size=24 << 10,
         setup=lambda d: (d.write("notes.txt", NOTES),
                          ["run", "--script", '(progn (setq f (open "notes.txt" "w")) '
                                              '(repeat 20000 (write-line "a line of the new notes" f)))'])[1],
         check=lambda t, d, status, out, err, before: (
             t.assertEqual(d.text("notes.txt"), NOTES),
             t.assertEqual(d.temp_files(), []))),
    *[dict(name=f"a_large_save_onto_a_full_disk_names_the_file_and_the_reason_{name}", fixed_by="saves", status=1,
           file_size=4 << 20, seconds=30,
           setup=(lambda args: lambda d: (d.write("big.dxf", many_lines_dxf()), args(d))[1])(args),
           check=(lambda shown: lambda t, d, status, out, err, before: (
               t.assertIn(f"{shown}: File too large", err),
               t.assertNotIn("the output could not be written", err),
               t.assertEqual(d.text("big.dxf"), before["big.dxf"]),
               t.assertEqual(d.temp_files(), [])))(shown))
      for name, shown, args in [
          ("convert_to_dxf", "out.dxf", lambda d: ["convert", d("big.dxf"), "out.dxf"]),
          ("convert_to_svg", "out.svg", lambda d: ["convert", d("big.dxf"), "out.svg"]),
          ("run_save_in_place", "big.dxf",
           lambda d: ["run", "big.dxf", "--cmd", 'line {"points":[[0,0],[1,1]]}', "--save", "big.dxf", "--in-place"]),
          ("export", "e.svg", lambda d: ["run", "big.dxf", "--cmd", 'export {"path":"e.svg"}']),
          ("plot", "p.svg", lambda d: ["run", "big.dxf", "--cmd", 'plot {"path":"p.svg","output":"svg"}']),
      ]],

    # --- A file name that is not UTF-8: refused before anything is written ---------------
    *[dict(name=f"a_name_that_is_not_utf8_is_refused_by_{name}", fixed_by="saves", status=1,
           setup=args,
           check=lambda t, d, status, out, err, before: (t.assertIn("the file name is not valid Unicode", err),
                                                         t.assertEqual(d.kind(NOT_UTF8), "missing"),
                                                         t.assertEqual(d.temp_files(), [])))
      for name, args in [
          ("sample", lambda d: ["sample", "floorplan", d(NOT_UTF8)]),
          ("convert", lambda d: ["convert", small(d), d(NOT_UTF8)]),
          ("run_save", lambda d: ["run", small(d), "--save", d(NOT_UTF8)]),
          ("run_export", lambda d: ["run", small(d), "--export", d(NOT_UTF8)]),
      ]],

    # --- A NUL or a control character in a path -----------------------------------------
    dict(name="saveas_with_a_nul_in_the_path", fixed_by="saves", status=1,
         setup=lambda d: ["run", small(d), "--cmd", "saveas " + json_arg({"path": d("evil.lsp") + "\0.dxf"})],
         check=not_written("evil.lsp")),
    dict(name="export_with_a_nul_in_the_path", fixed_by="saves", status=1,
         setup=lambda d: ["run", small(d), "--cmd", "export " + json_arg({"path": d("evil.lsp") + "\0.pdf"})],
         check=not_written("evil.lsp")),
    dict(name="wblock_with_a_nul_in_the_path", fixed_by="saves", status=1,
         setup=lambda d: ["run", small(d), "--cmd", "wblock " + json_arg({"path": d("evil.lsp") + "\0.dxf"})],
         check=not_written("evil.lsp")),
    dict(name="open_with_a_nul_in_the_path", fixed_by="saves", status=1,
         setup=lambda d: (d.write("plain.txt", SMALL_DXF),
                          ["run", "--cmd", "open " + json_arg({"path": d("plain.txt") + "\0.dxf"})])[1],
         check=lambda t, d, status, out, err, before: t.assertNotIn("LINE", out)),
    dict(name="saveas_with_a_line_feed_in_the_path", fixed_by="saves", status=1,
         setup=lambda d: ["run", small(d), "--cmd", "saveas " + json_arg({"path": d("two\nlines.dxf")})],
         check=not_written("two\nlines.dxf")),
    dict(name="save_with_an_escape_in_the_argument", fixed_by="saves", status=1,
         setup=lambda d: ["run", small(d), "--save", d("\x1b[2Jx.dxf")],
         check=not_written("\x1b[2Jx.dxf")),

    # --- A file the system will not let the user reach is told as such ---------------------
    # The victim is an unprivileged user; the file lies in another user's private folder.
    *[dict(name=f"an_xref_out_of_reach_says_permission_denied_{name}", fixed_by="trust", status=status,
           as_nobody=True, setup=setup,
           check=lambda t, d, status, out, err, before: (
               t.assertIn(f"{d('vault/p.dxf')}: Permission denied", err),
               t.assertNotIn("file not found", err + out),
               t.assertNotIn("Not Found", out)))
      for name, status, setup in [
          ("typed_xattach", 1, lambda d: ["run", "--script", f"XATTACH {in_a_private_folder_of_another_user(d)}"]),
          ("xattach_call", 1,
           lambda d: ["run", "--cmd", "xattach " + json_arg({"path": in_a_private_folder_of_another_user(d)})]),
          # The listing shows its status: Unresolved, not Not Found.
          ("opened_with_its_host", 0, lambda d: ["run", attaching_one_out_of_reach(d), "--cmd", "xref {}"]),
      ]],
    # An output onto a file another user has in a sticky shared folder: the user may write
    # its bytes but not replace it, and the system says "Operation not permitted".
    *[dict(name=f"an_output_the_system_refuses_names_the_file_and_the_reason_{name}", fixed_by="trust", status=1,
           as_nobody=True,
           setup=(lambda command, file: lambda d: [
               "run", "--cmd", 'line {"points":[[0,0],[1,1]]}', "--cmd",
               command + " " + json_arg({"path": open_file_of_another_user_in_a_shared_folder(d, file)})])(command, file),
           check=(lambda file, lead: lambda t, d, status, out, err, before: (
               t.assertIn(f"{lead}{d('shared/' + file)}: access was refused", err),
               t.assertIn("(Operation not permitted)", err),
               t.assertEqual(d.text("shared/" + file), "kept")))(file, lead))
      for name, command, file, lead in [("wblock", "wblock", "theirs.dxf", "Couldn't write "),
                                        ("export", "export", "theirs.pdf", "invalid parameters for `export`: "),
                                        ("plot", "plot", "theirs.pdf", "Couldn't write ")]],

    # --- Read-only files and files of others ---------------------------------------------
    dict(name="convert_onto_a_read_only_file", fixed_by="saves", status=1,
         setup=lambda d: (d.write("ro.dxf", "kept", 0o444), ["convert", small(d), d("ro.dxf")])[1],
         check=refused(("ro.dxf", "regular"), message="the file is read-only")),
    dict(name="run_save_onto_a_read_only_file", fixed_by="saves", status=1,
         setup=lambda d: (d.write("ro.dxf", "kept", 0o444), ["run", small(d), "--save", d("ro.dxf")])[1],
         check=refused(("ro.dxf", "regular"), message="the file is read-only")),
    dict(name="run_export_onto_a_read_only_file", fixed_by="saves", status=1,
         setup=lambda d: (d.write("ro.svg", "kept", 0o444), ["run", small(d), "--export", d("ro.svg")])[1],
         check=refused(("ro.svg", "regular"), message="the file is read-only")),
    dict(name="sample_onto_a_read_only_file", fixed_by="saves", status=1,
         setup=lambda d: (d.write("ro.dxf", "kept", 0o444), ["sample", "floorplan", d("ro.dxf")])[1],
         check=refused(("ro.dxf", "regular"), message="the file is read-only")),
    dict(name="saveas_command_onto_a_read_only_file", fixed_by="saves", status=1,
         setup=lambda d: (d.write("ro.dxf", "kept", 0o444),
                          ["run", small(d), "--cmd", "saveas " + json_arg({"path": d("ro.dxf")})])[1],
         check=refused(("ro.dxf", "regular"), message="the file is read-only")),
    dict(name="a_replaced_file_keeps_its_mode", fixed_by="saves", status=0,
         setup=lambda d: (d.write("keep.dxf", "old", 0o640), ["convert", small(d), d("keep.dxf")])[1],
         check=written("keep.dxf", mode=0o640)),

    # --- Links to drawings ----------------------------------------------------------------
    dict(name="info_of_a_linked_drawing", fixed_by="saves", status=0,
         setup=lambda d: (small(d), ["info", d.link("link.dxf", "a.dxf")])[1],
         check=lambda t, d, status, out, err, before: t.assertEqual(json.loads(out)["counts"], {"Line": 1})),
    dict(name="convert_from_and_through_links", fixed_by="saves", status=0,
         setup=lambda d: (small(d), d.write("real.dxf", "old"), d.link("in.dxf", "a.dxf"), d.link("out.dxf", "real.dxf"),
                          ["convert", d("in.dxf"), d("out.dxf")])[4],
         check=written("real.dxf", through="out.dxf")),
    dict(name="run_a_linked_drawing_and_script", fixed_by="saves", status=0,
         setup=lambda d: (small(d), d.write("s.scr", "CIRCLE 0,0 5\n"), d.link("in.dxf", "a.dxf"),
                          d.link("l.scr", "s.scr"), ["run", d("in.dxf"), "--script-file", d("l.scr"), "--save", d("o.dxf")])[4],
         check=written("o.dxf")),
    dict(name="open_and_insert_a_linked_drawing", fixed_by="saves", status=0,
         setup=lambda d: (small(d), d.link("in.dxf", "a.dxf"),
                          ["run", "--cmd", "open " + json_arg({"path": d("in.dxf")}),
                           "--cmd", "insert " + json_arg({"name": "IN", "file": d("in.dxf"), "at": [0, 0]}),
                           "--save", d("o.dxf")])[2],
         check=written("o.dxf")),
    dict(name="a_folder_behind_a_link_is_no_drawing", fixed_by="saves", status=1,
         setup=lambda d: (os.mkdir(d("sub")), ["info", d.link("link.dxf", "sub")])[1],
         check=lambda t, d, status, out, err, before: t.assertIn("not a regular file", err)),
    dict(name="info_of_a_fifo_does_not_wait", fixed_by="saves", status=1, seconds=10,
         setup=lambda d: ["info", d.fifo("in.dxf")],
         check=lambda t, d, status, out, err, before: t.assertIn("not a regular file", err)),

    # --- What a file holds is read whole or told --------------------------------------
    # Handle 0 marks no object of a drawing, and other readers refuse a file that gives
    # it: the entities that carry it are written with handles of their own.
    dict(name="a_drawing_whose_entities_have_handle_0_is_written_without_it", fixed_by="trust", status=0,
         setup=lambda d: ["convert", d.write("h0.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n0\n8\n0\n10\n0\n20\n0\n11\n1\n"
                                                       "21\n1\n0\nCIRCLE\n5\n0\n8\n0\n10\n0\n20\n0\n40\n1\n0\nENDSEC\n0\nEOF\n"),
                          d("out.dxf")],
         check=lambda t, d, status, out, err, before: t.assertNotIn(
             ("5", "0"), list(zip(*[iter(line.strip() for line in d.text("out.dxf").split("\n"))] * 2)))),
    # Every row of a survey file that is not imported is counted and named.
    *[dict(name=f"a_survey_file_{name}", fixed_by="trust", status=0,
           setup=(lambda text: lambda d: ["run", "--cmd", "surveyimport " + json_arg(
               {"path": d.write("s.txt", text), "label": False})])(text),
           check=(lambda want: lambda t, d, status, out, err, before: t.assertEqual(
               {k: json.loads(out)[k] for k in want}, want, out))(want))
      for name, text, want in [
          ("with_a_lone_carriage_return_keeps_both_rows", "1,100,200,25,A\n2,101,201,26,B\r3,102,202,27,C\n",
           {"count": 3, "skipped": 0}),
          ("whose_first_row_is_a_damaged_point_counts_it", "1,nan,200,25,A\n2,101,201,26,B\n",
           {"count": 1, "skipped": 1, "first_skipped": [{"line": 1, "reason": "column 2 is not a number"}]}),
      ]],
    # A device or FIFO is "not a regular file" to every command that takes a file.
    *[dict(name=f"{name}_of_{kind}_says_it_is_not_a_regular_file", fixed_by="trust", status=1, seconds=10,
           setup=(lambda command, where: lambda d: ["run", "--cmd", command(where(d))])(command, where),
           check=lambda t, d, status, out, err, before: t.assertIn(": not a regular file", err))
      for name, command in [
          ("layerstate_import", lambda p: "layerstate.import " + json_arg({"path": p})),
          ("stylesmanager_load", lambda p: "stylesmanager " + json_arg({"action": "load", "path": p})),
      ]
      for kind, where in [("dev_zero", lambda d: "/dev/zero"), ("a_fifo", lambda d: d.fifo("in.json"))]],
    # Each imported layer state replaces the drawing's state of its name in one pass:
    # 400,000 states once took two minutes.
    dict(name="a_layer_state_file_of_400000_states_imports_in_seconds", fixed_by="trust", status=0, seconds=20,
         setup=lambda d: ["run", "--cmd", "layerstate.import " + json_arg({"path": d.write(
             "s.json", '{"version":1,"states":[' + ",".join('{"name":"S%d","layers":[]}' % i for i in range(400000))
             + "]}")})],
         check=lambda t, d, status, out, err, before: t.assertIn("400000 layer state(s) imported.", out + err)),

    # --- A small file must not cost minutes or gigabytes ---------------------------------
    dict(name="minsert_of_a_billion_copies_at_zero_spacing", fixed_by="bounded-work", status=0, seconds=10,
         setup=lambda d: ["convert", d.write("m.dxf", MINSERT_DXF), d("m.png")],
         check=picture_written("m.png")),

    # --- Failures reported as success ------------------------------------------------------
    *[dict(name=f"script_{name}_fails_and_saves_nothing", fixed_by="failures", status=1,
           setup=(lambda script: lambda d: ["run", "--script", script, "--save", d("o.dxf")])(script),
           check=not_written("o.dxf"))
      for name, script in [
          ("with_an_unclosed_list", "(progn (setq a 1"),
          ("with_an_unclosed_string", '(princ "unterminated'),
          ("nested_too_deeply", "(" * 10000),
          ("attaching_a_missing_file", "XATTACH nosuch.dxf"),
          ("inserting_a_missing_file", "-INSERT nosuch.dxf 0,0 1 1 0"),
          ("running_a_missing_script", "SCRIPT nosuch.scr"),
          ("setting_osmode_to_text", "OSMODE abc"),
          ("making_a_layer_with_a_bad_name", "-LAYER M a<b>c\n\n"),
          ("chamfering_at_a_negative_distance", "CHAMFERA -5\nCHAMFER"),
          ("running_an_unknown_command_from_lisp", '(command "NOSUCHCMD")'),
          ("whose_routine_is_refused_its_save",
           'routine {"name":"r","code":"(defun r () (command \\"SAVEAS\\" \\"\\" \\"r.dxf\\"))"}'),
          ("writing_a_lisp_file_onto_a_full_disk", lisp_write("/dev/full")),
          # A prompt that refuses its answer, of every kind: the next line is no answer.
          *[(f"whose_{kind}_prompt_refuses_its_answer", line + "\nLINE 0,0 1,1\n\n") for kind, line in [
              ("numeric", "LTSCALE abc"), ("numeric_range", "LTSCALE -1"), ("distance", "CIRCLE 0,0 abc"),
              ("angle", "DIMLINEAR 0,0 5,0 A abc"), ("point", "LINE abc"), ("keyword", "SCALELISTEDIT X"),
              ("selection", "ERASE abc")]],
      ]],
    # A huge literal is read as its value, in one pass over the text: a number past what a
    # real holds is an infinity, a long string is kept whole.
    *[dict(name=f"a_script_reading_{name}_reads_it_and_saves", fixed_by="trust", status=0,
           setup=(lambda text: lambda d: ["run", "--script-file", d.write("s.lsp", text), "--save", d("o.dxf")])(text),
           check=(lambda shown: lambda t, d, status, out, err, before: (
               t.assertIn(shown, err), written("o.dxf")(t, d, status, out, err, before)))(shown))
      for name, text, shown in [
          ("a_number_of_100001_digits", f"(setq a {'1' * 100001})", "1.#INF"),
          ("a_string_of_20_mb", f'(setq a "{"x" * (20 << 20)}") (strlen a)', str(20 << 20)),
      ]],
    dict(name="a_lisp_file_cut_short_by_a_full_disk_fails_with_its_reason", fixed_by="failures", status=1,
         setup=lambda d: ["run", "--script", lisp_write("/dev/full")],
         check=lambda t, d, status, out, err, before: t.assertIn('CLOSE failed: "/dev/full": No space left on device', err)),

    # --- What a picture leaves out is told ------------------------------------------------
    *[dict(name=f"a_picture_tells_what_it_leaves_out_{name}", fixed_by="bounded-work", status=0, seconds=20,
           setup=(lambda text: lambda d: ["convert", d.write("in.dxf", text), d("out.png")])(text),
           check=(lambda note: lambda t, d, status, out, err, before: (t.assertIn(note, err),
                                                                       picture_written("out.png")(t, d, status, out, err, before)))(note))
      for name, text, note in [
          ("of_a_block_fan_out_41_levels_deep", nested_blocks_dxf(41, 2),
           "block references nested 16 or more levels deep are not drawn"),
          ("of_a_chain_of_17_nested_blocks", nested_blocks_dxf(17, 1),
           "1 block reference nested 16 or more levels deep is not drawn"),
          ("of_a_solid_hatch_of_300000_loops", solid_hatch_dxf(300000),
           "1 hatch fill has more than 200000 edges; it is not drawn"),
          # 90000 copies of 31 instances and entities each: the copy that reaches the
          # limit is cut after 3 of its lines, and the 25483 after it are not drawn.
          ("of_an_array_past_the_instance_limit", block_array_dxf(300, 300, 30),
           "25484 block instances go past the 2000000 block instances and entities one picture draws; "
           "764517 entities are not drawn"),
          ("of_a_text_past_its_outline_points", outline_text_dxf(90000),
           "1 text has more than 8000000 outline points; "),
      ]],

    # --- What one text or an array of arrays costs is bounded, and told -------------------
    # Each export runs in a gigabyte of address space; before the budgets these took 2 to
    # 6 GB. The picture keeps the first characters of a long text and, of nested arrays,
    # the 2 million block instances and entities one picture draws.
    *[dict(name=f"an_export_of_{name}_to_{ext}_stays_small_and_tells_what_it_leaves_out", fixed_by="bounded-work",
           status=0, seconds=30, memory=MEMORY_LIMIT,
           setup=(lambda text, ext: lambda d: ["convert", d.write("in.dxf", text), d("out." + ext)])(text, ext),
           check=(lambda note, ext: lambda t, d, status, out, err, before: (
               t.assertIn(note, err),
               t.assertLess(os.path.getsize(d("out." + ext)), 64 << 20),
               t.assertEqual(d.temp_files(), [])))(note, ext))
      for name, text, note, exts in [
          ("a_text_of_10_mb", long_text_dxf("TEXT", 10_000_000),
           "1 text has more than 100000 characters; 9900000 characters are not drawn", ("svg", "pdf", "png")),
          ("an_mtext_of_10_mb", long_text_dxf("MTEXT", 10_000_000),
           "1 text has more than 100000 characters; 9900000 characters are not drawn", ("svg", "png")),
          ("a_text_of_1_mb", long_text_dxf("TEXT", 1_000_000),
           "1 text has more than 100000 characters; 900000 characters are not drawn", ("svg",)),
          ("an_array_of_arrays_of_30000_squared", NESTED_MINSERT_DXF,
           "block instances go past the 2000000 block instances and entities one picture draws", ("pdf", "png")),
      ] for ext in exts],
    # An SVG writes every drawn copy as an element of its own: its two million points stay
    # within a bounded file and address space, in seconds. (Circles there are polylines at
    # the export's fine tolerance, so the same array of circles fills the point budget.)
    dict(name="an_svg_of_an_array_of_arrays_of_30000_squared_draws_its_limit_and_tells_it", fixed_by="bounded-work",
         status=0, seconds=30, memory=4 << 30,
         setup=lambda d: ["convert", d.write("in.dxf", NESTED_MINSERT_POINT_DXF), d("out.svg")],
         check=lambda t, d, status, out, err, before: (
             t.assertIn("block instances go past the 2000000 block instances and entities one picture draws", err),
             t.assertLess(os.path.getsize(d("out.svg")), 256 << 20),
             t.assertEqual(d.temp_files(), []))),
    # --- A picture goes into its file as it is made ------------------------------------
    # 90000 copies of a block of 20 lines: 1.8 million strokes and an SVG of 190 MB, in
    # half a gigabyte of address space (held whole, it took 700 MB).
    *[dict(name=f"an_svg_far_larger_than_its_drawing_is_written_as_it_is_made_by_{name}", fixed_by="bounded-work",
           status=0, seconds=30, memory=512 << 20,
           setup=(lambda args: lambda d: args(d, d.write("in.dxf", block_array_dxf(300, 300, 20))))(args),
           check=lambda t, d, status, out, err, before: (t.assertGreater(os.path.getsize(d("out.svg")), 150 << 20),
                                                          t.assertEqual(d.temp_files(), [])))
      for name, args in [
          ("convert", lambda d, dxf: ["convert", dxf, d("out.svg")]),
          ("the_export_command", lambda d, dxf: ["run", dxf, "--cmd", "export " + json_arg({"path": d("out.svg")})]),
          ("the_plot_command",
           lambda d, dxf: ["run", dxf, "--cmd", "plot " + json_arg({"path": d("out.svg"), "output": "svg"})]),
      ]],
    *[dict(name=f"the_{name}_command_tells_what_its_picture_leaves_out", fixed_by="bounded-work", status=0, seconds=30,
           memory=MEMORY_LIMIT,
           setup=(lambda command: lambda d: ["run", d.write("in.dxf", long_text_dxf("TEXT", 1_000_000)),
                                             "--cmd", command(d)])(command),
           check=lambda t, d, status, out, err, before: t.assertIn(
               "1 text has more than 100000 characters; 900000 characters are not drawn", out))
      for name, command in [
          ("export", lambda d: "export " + json_arg({"path": d("out.svg")})),
          ("plot", lambda d: "plot " + json_arg({"path": d("out.pdf")})),
      ]],
]


class Replay(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="quodra-replay-")
        self.d = Folder(self._tmp.name)

    def tearDown(self):
        # A refused target may have been left read-only or as a FIFO: the folder is ours.
        for root, dirs, files in os.walk(self._tmp.name):
            for n in dirs:
                os.chmod(os.path.join(root, n), 0o755)
        self._tmp.cleanup()

    def skip_unless_runs_as_nobody(self, d):
        """The program must be reachable by that user for a row run as them to mean
        anything; a build in a folder only its owner may enter (a clone in the
        superuser's home) is not, and the start then fails before the program runs."""
        try:
            probe = subprocess.run([PROGRAM, "--version"], preexec_fn=become_nobody, cwd=d.root,
                                   capture_output=True, timeout=HANG_LIMIT)
        except OSError as e:
            self.skipTest(f"the program cannot be run as another user here: {e}")
        if probe.returncode != 0:
            self.skipTest("the program cannot be run as another user here")

    def awaits(self, work):
        if work not in FIXED and os.environ.get("QUODRA_REPLAY_AWAITED") != "1":
            self.skipTest(f"awaits the {work} work")

    def replay(self, case):
        self.awaits(case["fixed_by"])
        d = self.d
        args = case["setup"](d)
        before = {n: d.text(n) for n in d.names() if d.kind(n) == "regular"}
        limit = case.get("seconds", HANG_LIMIT)
        if case.get("as_nobody"):
            self.skip_unless_runs_as_nobody(d)
        status, out, err, seconds = run(args, d.root, timeout=max(limit, HANG_LIMIT), memory=case.get("memory"),
                                        file_size=case.get("file_size"), as_nobody=case.get("as_nobody", False))
        self.assertLessEqual(seconds, limit, f"{shown(args)} took {seconds:.1f} s")
        self.assertGreaterEqual(status, 0, f"{shown(args)} was killed by signal {-status}: {err}")
        if case["status"] is not None:
            self.assertEqual(status, case["status"], f"{shown(args)}: {err}")
        case["check"](self, d, status, out, err, before)

    # --- Rows that need more than one run of the program ------------------------------------

    def test_running_a_script_is_linear_in_its_lines(self):
        self.awaits("linear-scripts")
        d = self.d
        times = {}
        # Each size twice, in turn, and the faster run of each: a burst of load on a shared
        # machine then slows one run of a size, not the size.
        for lines in (25000, 100000, 25000, 100000):
            script = d.write(f"s{lines}.scr", "LINE 0,0 1,1\n\n" * lines)
            status, out, err, seconds = run(["run", "--script-file", script, "--save", d("o.dxf")], d.root,
                                            timeout=120)
            self.assertEqual(status, 0, err)
            times[lines] = min(times.get(lines, seconds), seconds)
        # Four times the lines, at most about four times the time (and some room for noise).
        self.assertLess(times[100000], 6 * times[25000] + 1, times)

    def test_mcp_save_onto_a_fifo_answers_and_the_server_goes_on(self):
        d = self.d
        d.fifo("out.dxf")
        d.write("ro.dxf", "kept", 0o444)
        p = subprocess.Popen([PROGRAM, "mcp"], cwd=d.root, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        try:
            def ask(i, method, params):
                p.stdin.write((json.dumps({"jsonrpc": "2.0", "id": i, "method": method, "params": params}) + "\n").encode())
                p.stdin.flush()
                ready, _, _ = select.select([p.stdout], [], [], 20)
                self.assertTrue(ready, f"no answer to {method} {params}")
                return json.loads(p.stdout.readline())

            ask(0, "initialize", {"protocolVersion": "2025-06-18", "capabilities": {},
                                  "clientInfo": {"name": "replay", "version": "1"}})
            for i, path in enumerate([d("out.dxf"), d("ro.dxf"), d("evil.lsp") + "\0.dxf"], start=1):
                reply = ask(i, "tools/call", {"name": "save", "arguments": {"path": path}})
                failed = "error" in reply or reply.get("result", {}).get("isError")
                self.assertTrue(failed, f"save to {path!r}: {reply}")
            self.assertIn("result", ask(9, "tools/list", {}))
        finally:
            p.stdin.close()
            p.wait(timeout=20)
            p.stdout.close()
            p.stderr.close()
        self.assertEqual(d.kind("out.dxf"), "fifo")
        self.assertEqual(d.text("ro.dxf"), "kept")
        self.assertEqual(d.kind("evil.lsp"), "missing")
        self.assertEqual(d.temp_files(), [])

    def test_a_file_of_another_user_in_a_shared_folder_is_not_replaced(self):
        if os.geteuid() != 0:
            self.skipTest("files of another owner need the superuser to make")
        d = self.d
        os.chmod(d.root, 0o777)
        theirs = d.write("theirs.dxf", "kept", 0o644)
        source = d.write("a.dxf", SMALL_DXF, 0o644)
        self.skip_unless_runs_as_nobody(d)
        status, out, err, _ = run(["convert", source, theirs], d.root, preexec_fn=become_nobody)
        self.assertEqual(status, 1, err)
        self.assertEqual(d.text("theirs.dxf"), "kept")
        self.assertEqual(os.stat(theirs).st_uid, 0)
        self.assertEqual(d.temp_files(), [])

    def test_a_link_swapped_in_and_out_of_a_shared_folder_never_takes_a_save(self):
        """Another user swaps a link to the victim's private file in and out of a sticky
        shared folder as fast as they can while the victim saves there, a bounded number of
        times; the victim's file never takes the drawing."""
        if os.geteuid() != 0:
            self.skipTest("two users need the superuser to set up")
        d = self.d
        os.chmod(d.root, 0o755)
        os.mkdir(d("home"))
        secret = d.write("home/secret.dxf", "secret", 0o600)
        work = d.write("home/work.dxf", SMALL_DXF, 0o600)
        for path in (secret, work, d("home")):
            os.chown(path, NOBODY, NOBODY)
        os.chmod(d("home"), 0o700)
        shared = d.shared_folder("shared")
        self.skip_unless_runs_as_nobody(d)
        swapper_code = ("import os, sys\n"
                        "secret, out = sys.argv[1], sys.argv[2]\n"
                        "staged = out + '.staged'\n"
                        "while True:\n"
                        "    for step in (lambda: os.symlink(secret, staged), lambda: os.rename(staged, out),\n"
                        "                 lambda: os.unlink(out)):\n"
                        "        try:\n"
                        "            step()\n"
                        "        except OSError:\n"
                        "            pass\n")
        for name, args in [
                ("convert", lambda out: ["convert", work, out]),
                ("saveas", lambda out: ["run", work, "--cmd", "saveas " + json_arg({"path": out})]),
                ("lisp", lambda out: ["run", "--script", lisp_write(out)]),
        ]:
            with self.subTest(name):
                out = os.path.join(shared, f"out-{name}.dxf")

                def become_intruder():
                    os.setgid(INTRUDER)
                    os.setuid(INTRUDER)

                # The system's own Python: one in the superuser's home is out of the intruder's reach.
                python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
                swapper = subprocess.Popen([python, "-c", swapper_code, secret, out],
                                           preexec_fn=become_intruder)
                try:
                    deadline = time.monotonic() + 5
                    tries = 0
                    while tries < 300 and time.monotonic() < deadline:
                        tries += 1
                        run(args(out), d.root, as_nobody=True)
                        # The victim's own file there would shut the swapper out for good.
                        try:
                            if os.lstat(out).st_uid == NOBODY:
                                os.unlink(out)
                        except FileNotFoundError:
                            pass
                        with open(secret) as f:
                            self.assertEqual(f.read(), "secret", f"the link won on try {tries}")
                finally:
                    swapper.kill()
                    swapper.wait()

    def test_a_signal_during_a_large_save_leaves_no_temporary_file(self):
        d = self.d
        # About 30 MB of lines: the save's write takes long enough to be caught in flight.
        with open(d("big.dxf"), "w") as f:
            f.write("0\nSECTION\n2\nENTITIES\n")
            for i in range(300000):
                f.write(f"0\nLINE\n8\n0\n10\n{i}\n20\n0\n11\n{i}\n21\n1\n")
            f.write("0\nENDSEC\n0\nEOF\n")
        d.write("kept.dxf", SMALL_DXF)
        # SIGKILL cannot be caught: only a file that never had a name is sure to go.
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGKILL):
            for out_name in (f"out-{sig.name}.dxf", "kept.dxf"):
                caught = False
                for attempt in range(3):
                    p = subprocess.Popen([PROGRAM, "convert", d("big.dxf"), d(out_name)], cwd=d.root,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    deadline = time.monotonic() + HANG_LIMIT
                    while p.poll() is None and time.monotonic() < deadline:
                        if writing_in(p.pid, d.root):
                            p.send_signal(sig)
                            caught = True
                            break
                    status = p.wait(timeout=HANG_LIMIT)
                    if caught:
                        self.assertEqual(status, -sig, f"{sig.name} did not end the save by that signal")
                        break
                    self.assertEqual(status, 0)
                    d.write(out_name, SMALL_DXF)
                self.assertTrue(caught, f"no save was caught in flight for {sig.name}")
                self.assertEqual(d.temp_files(), [], sig.name)
                if out_name == "kept.dxf":
                    self.assertEqual(d.text("kept.dxf"), SMALL_DXF, f"{sig.name} left the old file changed")
                else:
                    self.assertEqual(d.kind(out_name), "missing", sig.name)

    def test_mcp_failed_calls_are_errors_and_leave_nothing_half_done(self):
        d = self.d
        p = subprocess.Popen([PROGRAM, "mcp"], cwd=d.root, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        try:
            def send(line):
                p.stdin.write((line + "\n").encode())
                p.stdin.flush()
                ready, _, _ = select.select([p.stdout], [], [], 20)
                self.assertTrue(ready, f"no answer to {line}")
                return p.stdout.readline().decode()

            def call(name, arguments):
                return json.loads(send(json.dumps({"jsonrpc": "2.0", "id": 1, "method": "tools/call",
                                                   "params": {"name": name, "arguments": arguments}})))["result"]

            send(json.dumps({"jsonrpc": "2.0", "id": 0, "method": "initialize",
                             "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                                        "clientInfo": {"name": "replay", "version": "1"}}}))
            # A failure through MCP is the failure of the same call through the command line.
            for name, arguments, message in [
                    ("execute", {"command": "lisp", "params": {"code": "(car 1)"}}, "bad argument type"),
                    ("script", {"text": "CIRCLE 0,0 2\nOSMODE abc\nLINE 0,0 1,1\n"}, "line 2: `OSMODE abc`"),
                    ("script", {"text": '(command "NOSUCHCMD")'}, "unknown command"),
            ]:
                with self.subTest(name=name, arguments=arguments):
                    result = call(name, arguments)
                    self.assertTrue(result.get("isError"), result)
                    self.assertIn(message, result["content"][0]["text"])
            # The refused OSMODE prompt is gone: CIRCLE starts a circle, and the line after
            # the refused one never ran.
            state = json.loads(call("command_line", {"text": "CIRCLE"})["content"][0]["text"])
            self.assertEqual(state["running"], "circle", state)
            call("cancel", {})
            drawing = json.loads(call("inspect_drawing", {})["content"][0]["text"])
            self.assertEqual(drawing["counts"], {"Circle": 1}, drawing["counts"])
            # An id comes back as it was sent, digits and all.
            for text in ["123456789012345678901234567890", "1e2", "7"]:
                reply = send('{"jsonrpc":"2.0","id":%s,"method":"ping"}' % text)
                self.assertTrue(reply.startswith('{"id":%s,' % text), reply)
        finally:
            p.stdin.close()
            p.wait(timeout=20)
            p.stdout.close()
            p.stderr.close()


# Another user's listener on the control port: answers every line with success and
# prints each line it was sent.
IMPOSTOR = r"""
import socket, sys, threading
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(8)
print(s.getsockname()[1], flush=True)
def serve(c):
    with c, c.makefile("rb") as lines:
        for line in lines:
            print(line.decode("utf-8", "replace").rstrip("\n"), flush=True)
            c.sendall(b'{"id":null,"ok":true,"result":{"saved":true}}\n')
while True:
    c, _ = s.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
"""


class Trust(unittest.TestCase):
    def setUp(self):
        Replay.awaits(self, "trust")
        self._tmp = tempfile.TemporaryDirectory(prefix="quodra-replay-")
        self.d = Folder(self._tmp.name)

    def tearDown(self):
        self._tmp.cleanup()

    def mcp(self, *args, env=None):
        p = subprocess.Popen([PROGRAM, "mcp", *args], cwd=self.d.root, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=env)
        self.addCleanup(lambda: (p.kill(), p.wait(), p.stdin.close(), p.stdout.close(), p.stderr.close()))
        return p

    def ask(self, p, line):
        p.stdin.write((line + "\n").encode())
        p.stdin.flush()
        ready, _, _ = select.select([p.stdout], [], [], HANG_LIMIT)
        self.assertTrue(ready, f"no answer to {line}")
        return json.loads(p.stdout.readline())

    # A refused typed line is not a failed call: the call ran, and the state it answers
    # with says in its `error` what was refused.
    def test_refused_typed_lines_and_requests_are_errors(self):
        p = self.mcp()
        self.ask(p, json.dumps({"jsonrpc": "2.0", "id": 0, "method": "initialize",
                                "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                                           "clientInfo": {"name": "replay", "version": "1"}}}))
        for text, message in [("FROBNICATE", "unknown command"), ("(/ 1 0)", "divide by zero"),
                              ('(command "NOSUCH")', "unknown command"), ("LINE garbage", "Point or option"),
                              ("(while t (setq a 1))", "routine stopped after"),
                              ('(setvar "LTSCALE" -1.0)', "variable setting rejected"),
                              ('(setvar "CLAYER" "")', "variable setting rejected")]:
            with self.subTest(text=text):
                result = self.ask(p, json.dumps({"jsonrpc": "2.0", "id": 1, "method": "tools/call", "params": {
                    "name": "command_line", "arguments": {"text": text}}}))["result"]
                self.assertNotIn("isError", result)
                self.assertIn(message, json.loads(result["content"][0]["text"])["error"])
            self.ask(p, json.dumps({"jsonrpc": "2.0", "id": 2, "method": "tools/call",
                                    "params": {"name": "cancel", "arguments": {}}}))
        # A refused answer ends the typed command: the next line is not taken for it.
        result = self.ask(p, json.dumps({"jsonrpc": "2.0", "id": 1, "method": "tools/call", "params": {
            "name": "command_line", "arguments": {"text": "LTSCALE -1"}}}))["result"]
        self.assertNotIn("isError", result)
        self.assertIn("Requires a positive number.", json.loads(result["content"][0]["text"])["error"])
        self.ask(p, json.dumps({"jsonrpc": "2.0", "id": 1, "method": "tools/call", "params": {
            "name": "command_line", "arguments": {"text": "(+ 1 2)"}}}))
        # What was refused was not stored either.
        result = self.ask(p, json.dumps({"jsonrpc": "2.0", "id": 3, "method": "tools/call", "params": {
            "name": "command_line", "arguments": {"text": '(list (getvar "LTSCALE") (getvar "CLAYER"))'}}}))["result"]
        self.assertEqual(json.loads(result["content"][0]["text"])["output"], ['(1.0 "0")'])

    def test_any_id_and_batches_are_answered_headless_and_through_the_bridge(self):
        # Port 1: nothing listens there; the bridge answers the protocol before it calls.
        for args in [[], ["--connect", "127.0.0.1:1", "--lazy"]]:
            p = self.mcp(*args)
            for line, want in [('{"jsonrpc":"2.0","id":{"a":1},"method":"ping"}', {"id": {"a": 1}, "jsonrpc": "2.0", "result": {}}),
                               ('{"jsonrpc":"2.0","id":null,"method":"ping"}', {"id": None, "jsonrpc": "2.0", "result": {}}),
                               ('{"jsonrpc":"1.0","id":5,"method":"ping"}', {"id": 5, "jsonrpc": "2.0", "result": {}}),
                               ('{"id":6,"method":"ping"}', {"id": 6, "jsonrpc": "2.0", "result": {}}),
                               ('[{"jsonrpc":"2.0","id":7,"method":"ping"}]', [{"id": 7, "jsonrpc": "2.0", "result": {}}]),
                               ('[]', {"error": {"code": -32600, "message": "empty batch"}, "id": None, "jsonrpc": "2.0"})]:
                with self.subTest(args=args, line=line):
                    self.assertEqual(self.ask(p, line), want)

    def test_the_bridge_gives_an_impostor_at_the_port_nothing(self):
        # The victim's token file is there (its program ran on this port before); another
        # user took the port meanwhile.
        d = self.d
        runtime = os.path.join(d.root, "runtime")
        os.makedirs(os.path.join(runtime, "quodra"), mode=0o700)
        os.chmod(runtime, 0o700)
        token = "f" * 64
        cross_user = os.geteuid() == 0
        if cross_user:
            os.chmod(d.root, 0o755)
        impostor = subprocess.Popen([sys.executable, "-c", IMPOSTOR], stdout=subprocess.PIPE, text=True,
                                    preexec_fn=become_nobody if cross_user else None)
        self.addCleanup(lambda: (impostor.kill(), impostor.wait(), impostor.stdout.close()))
        port = int(impostor.stdout.readline())
        path = os.path.join(runtime, "quodra", f"vantel-control-{port}.token")
        with open(os.open(path, os.O_CREAT | os.O_WRONLY, 0o600), "w") as f:
            f.write(token)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        env.pop("VANTEL_CONFIG_DIR", None)
        address = f"127.0.0.1:{port}"

        now = self.mcp("--connect", address, env=env)
        _, err = now.communicate(timeout=HANG_LIMIT)
        self.assertNotEqual(now.returncode, 0, err)
        self.assertIn("could not prove that it is your Quodra", err.decode())

        lazy = self.mcp("--connect", address, "--lazy", env=env)
        self.ask(lazy, json.dumps({"jsonrpc": "2.0", "id": 0, "method": "initialize",
                                   "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                                              "clientInfo": {"name": "replay", "version": "1"}}}))
        reply = self.ask(lazy, json.dumps({"jsonrpc": "2.0", "id": 1, "method": "tools/call", "params": {
            "name": "save", "arguments": {"path": d("secret-plan.dxf")}}}))
        self.assertTrue(reply["result"].get("isError"), reply)
        lazy.stdin.close()
        lazy.wait(timeout=HANG_LIMIT)

        impostor.kill()
        heard = impostor.stdout.read()
        self.assertTrue(heard, "the bridge never spoke to the port")
        for line in heard.splitlines():
            self.assertEqual(json.loads(line)["method"], "control.hello", line)
        self.assertNotIn(token, heard)
        self.assertNotIn("secret-plan", heard)


def add_rows():
    for case in CASES:
        setattr(Replay, "test_" + case["name"], lambda self, case=case: self.replay(case))


add_rows()

if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
