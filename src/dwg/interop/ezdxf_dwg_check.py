#!/usr/bin/python3
"""Opens DWG files with ezdxf's DWG add-on, which checks the file header's, the header
section's and the class section's CRCs and sentinels. Exit status 0 when every file
opens as a DWG 2000 drawing; prints one line per file."""
import sys

import ezdxf.addons.dwg as dwg


def main(paths):
    failed = 0
    for path in paths:
        try:
            doc = dwg.readfile(path, crc_check=True)
            if doc.dxfversion != "AC1015":
                raise ValueError(f"version {doc.dxfversion}")
            print(f"ok {path}")
        except Exception as e:  # the add-on's own errors and anything it trips over
            failed += 1
            print(f"FAILED {path}: {type(e).__name__}: {e}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
