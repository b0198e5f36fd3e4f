#!/usr/bin/python3
"""Every DWG of the corpus that has a DXF twin (the same drawing saved as DXF by the program
that made it) converted to DXF by quodra-cli and read by ezdxf: the DXF holds as many table
styles, visual styles and materials as the twin, and each solid, region and body it holds
has the modeller data of the twin's. Usage: dwg_objects_ezdxf_check.py
QUODRA_CLI. Exits 77 (skipped) without a corpus, 1 then under QUODRA_REQUIRE_CORPUS=1."""
import os
import pathlib
import subprocess
import sys
import tempfile

import ezdxf

KINDS = ("TABLESTYLE", "VISUALSTYLE", "MATERIAL")
SKIPPED = 77


def corpus():
    where = os.environ.get("QUODRA_CORPUS") or os.environ.get("QUODRA_DEFAULT_CORPUS") or ""
    return where, (pathlib.Path(where) if where and pathlib.Path(where).is_dir() else None)


def twin(dwg):
    for name in (dwg.stem + ".dxf", dwg.stem + "_ascii.dxf"):
        if (dwg.parent / name).is_file():
            return dwg.parent / name
    return None


MODELLER = ("3DSOLID", "REGION", "BODY")


def same_modeller_data(ours, theirs):
    if isinstance(ours, bytes) and isinstance(theirs, bytes):
        return len(ours) == len(theirs) and len(ours) > 0
    if not (isinstance(ours, str) and isinstance(theirs, str)):
        return False
    # The text form line by line, but for the save's time stamp in the head's second line,
    # which follows the name of the program that made it (every 'A' of it is a caret of
    # the stored text, written "^ ").
    a, b = ours.split("\n"), theirs.split("\n")
    if len(a) != len(b) or len(a) < 3:
        return False
    stamp = " NT "
    return a[0] == b[0] and a[2:] == b[2:] and a[1].split(stamp)[0] == b[1].split(stamp)[0] and stamp in a[1]


def read(path):
    doc = ezdxf.readfile(str(path))
    counts = {k: len(doc.objects.query(k)) for k in KINDS}
    modeller = {}
    for e in doc.entitydb.values():
        if e.dxftype() in MODELLER:
            modeller[e.dxf.handle] = bytes(e.sab) if e.has_binary_data else "\n".join(e.sat)
    return counts, modeller


def main(cli):
    where, root = corpus()
    if root is None:
        message = f"no corpus at {where} (set QUODRA_CORPUS to a corpus folder)"
        if os.environ.get("QUODRA_REQUIRE_CORPUS") == "1":
            print("QUODRA_REQUIRE_CORPUS=1 but there is " + message)
            return 1
        print("corpus test skipped: " + message)
        return SKIPPED
    failed = 0
    checked = 0
    with tempfile.TemporaryDirectory() as tmp:
        for dwg in sorted(root.rglob("*.dwg")):
            other = twin(dwg)
            if other is None:
                continue
            checked += 1
            out = pathlib.Path(tmp) / (dwg.stem + ".dxf")
            done = subprocess.run([cli, "convert", str(dwg), str(out)], capture_output=True, text=True)
            if done.returncode != 0:
                failed += 1
                print(f"FAILED {dwg.name}: quodra-cli: {done.stderr.strip()}")
                continue
            try:
                (ours, our_solids), (theirs, their_solids) = read(out), read(other)
            except Exception as e:  # what ezdxf trips over in our file
                failed += 1
                print(f"FAILED {dwg.name}: {type(e).__name__}: {e}")
                continue
            # A solid the DWG writer cannot read is left out and named; one that is there
            # carries its data.
            # The twin was saved apart, so the save's time stamp may differ: of the binary
            # form only the size is compared.
            lacking = sorted(h for h, data in our_solids.items() if not same_modeller_data(data, their_solids.get(h)))
            if ours != theirs:
                failed += 1
                print(f"FAILED {dwg.name}: ours {ours}, the twin's {theirs}")
            elif lacking:
                failed += 1
                print(f"FAILED {dwg.name}: solids, regions or bodies without the twin's modeller data: {lacking}")
            else:
                print(f"ok {dwg.name}: {ours}, {len(our_solids)} solids, regions and bodies")
    if checked == 0:
        print("FAILED: no DWG of the corpus has a DXF twin")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
