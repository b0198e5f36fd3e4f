#!/usr/bin/python3
"""Every DWG of the corpus that has a DXF twin (the same drawing saved as DXF by the program
that made it) converted to DXF by quodra-cli and read by ezdxf: the DXF holds as many table
styles, visual styles and materials as the twin. Usage: dwg_objects_ezdxf_check.py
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


def counts(path):
    doc = ezdxf.readfile(str(path))
    return {k: len(doc.objects.query(k)) for k in KINDS}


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
                ours, theirs = counts(out), counts(other)
            except Exception as e:  # what ezdxf trips over in our file
                failed += 1
                print(f"FAILED {dwg.name}: {type(e).__name__}: {e}")
                continue
            if ours != theirs:
                failed += 1
                print(f"FAILED {dwg.name}: ours {ours}, the twin's {theirs}")
            else:
                print(f"ok {dwg.name}: {ours}")
    if checked == 0:
        print("FAILED: no DWG of the corpus has a DXF twin")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
