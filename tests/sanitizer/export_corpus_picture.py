"""A drawing of the corpus with text exported to PNG by the sanitizer build's quodra-cli:
the export loads fontconfig's configuration, and must still end with status 0.

Usage: export_corpus_picture.py QUODRA_CLI"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from corpus_dir import corpus_or_exit  # noqa: E402

corpus = corpus_or_exit()
with tempfile.TemporaryDirectory(prefix="quodra-sanitizer-") as folder:
    out = os.path.join(folder, "text.png")
    r = subprocess.run([sys.argv[1], "convert", os.path.join(corpus, "dxf-ezdxf", "text.dxf"), out],
                       capture_output=True, text=True, timeout=600)
    if r.returncode != 0:
        sys.exit(f"the export ended with status {r.returncode}:\n{r.stdout}{r.stderr}")
    with open(out, "rb") as f:
        if f.read(8) != b"\x89PNG\r\n\x1a\n":
            sys.exit("the export wrote no PNG")
