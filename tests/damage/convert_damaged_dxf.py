#!/usr/bin/python3
"""Damages DXF files (cut short, lines dropped, group codes flipped), converts each with
`quodra-cli convert in.dxf out.dxf` and reads the output with ezdxf: what Quodra writes
must stay readable and pass ezdxf's audit, however damaged its input was.

    tests/damage/convert_damaged_dxf.py QUODRA_CLI OUT_DIR FILE.dxf... [--variants N] [--seed S]

Slow (one conversion a variant), so it is not part of the test suite; every class of
unreadable output it finds gets a small fixture and a unit test. Inputs whose output
fails are kept in OUT_DIR with the reason.
"""
import argparse
import os
import random
import subprocess
import sys

import ezdxf


def lines_of(path):
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"AutoCAD Binary DXF"):
        return None
    return data.split(b"\n")


def damage(lines, rng):
    """One damaged copy of the file's lines: the kind of damage and the new lines."""
    kind = rng.choice(["truncate", "drop", "flip", "swap_value", "drop_pair"])
    out = list(lines)
    if kind == "truncate":
        out = out[: rng.randrange(1, len(out))]
    elif kind == "drop":
        for _ in range(rng.randint(1, 8)):
            if out:
                del out[rng.randrange(len(out))]
    elif kind == "drop_pair":
        for _ in range(rng.randint(1, 8)):
            if len(out) >= 2:
                i = rng.randrange(len(out) // 2) * 2
                del out[i : i + 2]
    elif kind == "flip":
        for _ in range(rng.randint(1, 8)):
            i = rng.randrange(len(out) // 2) * 2
            out[i] = str(rng.choice([0, 1, 2, 3, 5, 8, 10, 40, 62, 70, 100, 102, 310, 330, 1001, 1071])).encode()
    else:
        for _ in range(rng.randint(1, 8)):
            i = rng.randrange(len(out) // 2) * 2 + 1
            if i < len(out):
                out[i] = rng.choice([b"", b"ZZ", b"-1", b"1e308", b"ENDTAB", b"ENDBLK", b"{ACAD_REACTORS", b"}"])
    return kind, out


def audit(path):
    """None when ezdxf reads the file and its audit finds no error, else the reason."""
    try:
        doc = ezdxf.readfile(path)
    except Exception as e:  # noqa: BLE001 - any failure of the reader is the finding
        return f"unreadable: {type(e).__name__}: {str(e)[:200]}"
    try:
        errors = doc.audit().errors
    except Exception as e:  # noqa: BLE001
        return f"audit failed: {type(e).__name__}: {str(e)[:200]}"
    if errors:
        return "audit: " + "; ".join(str(x.message)[:120] for x in errors[:3])
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("out")
    ap.add_argument("files", nargs="+")
    ap.add_argument("--variants", type=int, default=10)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    rng = random.Random(a.seed)
    runs = failures = 0
    for path in a.files:
        lines = lines_of(path)
        if not lines or len(lines) < 4:
            continue
        for v in range(a.variants):
            kind, damaged = damage(lines, rng)
            stem = f"{os.path.basename(path)[:-4]}-{v}-{kind}"
            src = os.path.join(a.out, stem + ".in.dxf")
            dst = os.path.join(a.out, stem + ".out.dxf")
            with open(src, "wb") as f:
                f.write(b"\n".join(damaged))
            try:
                r = subprocess.run([a.cli, "convert", src, dst], capture_output=True, timeout=60)
            except subprocess.TimeoutExpired:
                print(f"{stem}: timeout", flush=True)
                failures += 1
                continue
            runs += 1
            if r.returncode != 0 or not os.path.exists(dst):
                os.remove(src)
                continue
            reason = audit(dst)
            if reason:
                failures += 1
                print(f"{stem}: {reason}", flush=True)
            else:
                os.remove(src)
                os.remove(dst)
    print(f"{runs} conversions, {failures} unreadable or failing outputs")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
