# Our open and save run on a file and then on our own output, round after round: the
# files each round writes, for checks that an independent reader finds the same in all.
import os, subprocess

import ezdxf


def resaved(tool, source, folder, rounds=2):
    """Yields (round, file name, path) of every file written; raises RuntimeError with the
    tool's output when it fails. Each round reads the 2018 text file of the one before."""
    current = source
    for n in range(1, rounds + 1):
        out = os.path.join(folder, f'out{n}')
        r = subprocess.run([tool, out, current], capture_output=True, text=True)
        if r.returncode != 0:
            raise RuntimeError(r.stdout + r.stderr)
        written = sorted(os.listdir(out))
        for name in written:
            yield n, name, os.path.join(out, name)
        current = os.path.join(out, next(x for x in written if x.endswith('_2018.dxf')))


def problems(tool, source, folder, check, rounds=2):
    """What `check` (a written file's path -> list of texts) finds wrong in every file
    written, each text led by its round and file name; the tool's failure is one more."""
    found = []
    try:
        for n, name, path in resaved(tool, source, folder, rounds):
            found += [f'save {n}, {name}: {p}' for p in check(path)]
    except RuntimeError as e:
        found.append(f'our open and save failed: {e}')
    return found


def keyed_changes(tool, doc, folder, name, measure, rounds=2):
    """Saves `doc`, made by the independent writer, as `name` in `folder` and measures it
    read back (`measure`: a document -> {key: value}); then what our saves change of
    those values, a text per key that differs in a written file, and the values."""
    source = os.path.join(folder, name)
    doc.saveas(source)
    expected = measure(ezdxf.readfile(source))

    def check(path):
        got = measure(ezdxf.readfile(path))
        return [f'"{key}": {got.get(key)}, expected {want}' for key, want in expected.items() if got.get(key) != want]

    return problems(tool, source, folder, check, rounds), expected
