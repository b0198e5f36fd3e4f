#!/usr/bin/env python3
"""Lists the interface texts that a language catalogue lacks.

The texts are gathered from the source: the literal arguments of the translation calls
(tr, tr_string, tr_fill, tr_menu, tr_in_context, tr_tier, tr_plural), the menu paths and
titles of the command tables, the ribbon's table and the status bar's toggles. Menu-bar
and ribbon-tab names are looked up in the "menu" context first, as the interface does.

    tools/catalogue_gaps.py                 a count per catalogue
    tools/catalogue_gaps.py de fr           the missing texts of those catalogues
    tools/catalogue_gaps.py --texts         every text found, one a line
"""
import pathlib
import re
import signal
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CATALOGUES = ROOT / "src" / "ui" / "look" / "catalogues"

STRING = r'"((?:[^"\\\n]|\\.)*)"'
# A text the compiler joins from adjacent literals ("first part " "second part").
TEXT = r'"((?:[^"\\\n]|\\.)*(?:"\s*"(?:[^"\\\n]|\\.)*)*)"'
CALL = re.compile(r'\btr(?:_string|_fill)?\(\s*' + TEXT)
CODE_CALL = re.compile(r'\btr_(menu|in_context|tier)\([^,()]*(?:\([^()]*\))?\s*,\s*' + STRING)
PLURAL = re.compile(r'\btr_plural\([^,]*,\s*' + STRING + r'\s*,\s*' + STRING)
MENU_PATH = re.compile(r'menu_path\s*=\s*\{([^{}]*)\}')
ENTRY = re.compile(r'command_entry\(\s*' + STRING + r'\s*,\s*' + STRING + r'\s*,\s*\{([^{}]*)\}')
UI_COMMAND = re.compile(r'\{\s*' + STRING + r'\s*,\s*' + STRING + r'\s*,\s*P\{([^{}]*)\}')
RIBBON = re.compile(r'\b[ELCPT]\(\s*(?:' + STRING + r'\s*,\s*)?' + STRING)
TOGGLE = re.compile(r'\{\s*"[a-z]+"\s*,\s*\d+\s*,[^,{}]*,\s*' + STRING + r'\s*\}')
# The dialogs' own row and button helpers translate their first text (rows.label("..."),
# hatch_button(app, "..."), group_frame("...") ...).
HELPER = re.compile(r'\b\w*(?:label|check|button|checkbox|row|frame|caption|title|radio|combo|heading|tooltip|note)\w*'
                    r'\(\s*(?:[\w.&>-]+\s*,\s*)?' + TEXT)
MENU_BAR = re.compile(r'kMenuBarMenus\s*=\s*\{([^{}]*)\}')
RIBBON_TAB = re.compile(r'\bT\(\s*' + STRING)


def unescape(s):
    """A C++ string literal's text: escapes of UTF-8 bytes and of code points decoded."""
    out = bytearray()
    i = 0
    while i < len(s):
        c = s[i]
        if c != "\\" or i + 1 == len(s):
            out += c.encode("utf-8")
            i += 1
            continue
        e = s[i + 1]
        if e in "uU":
            n = 4 if e == "u" else 8
            out += chr(int(s[i + 2:i + 2 + n], 16)).encode("utf-8")
            i += 2 + n
        elif e == "x":
            m = re.match(r"[0-9a-fA-F]{1,2}", s[i + 2:])
            out.append(int(m.group(0), 16))
            i += 2 + len(m.group(0))
        else:
            out += {"n": b"\n", "t": b"\t", "0": b"\0"}.get(e, e.encode("utf-8"))
            i += 2
    return out.decode("utf-8", errors="replace")


def joined(text):
    """The text of a run of adjacent literals, as TEXT matched it without its outer quotes."""
    return "".join(unescape(s) for s in re.findall(STRING, '"' + text + '"'))


def strings(text):
    return [unescape(m) for m in re.findall(STRING, text)]


def gather():
    """(context, text) pairs; the context is "" or "menu"."""
    found = set()
    for path in sorted((ROOT / "src").rglob("*.cpp")) + sorted((ROOT / "src").rglob("*.h")):
        if path.name.endswith("_test.cpp"):
            continue
        src = path.read_text(encoding="utf-8", errors="replace")
        for m in CALL.finditer(src):
            found.add(("", joined(m.group(1))))
        for m in CODE_CALL.finditer(src):
            context = {"menu": "menu", "in_context": "request", "tier": "tier"}[m.group(1)]
            found.add((context, unescape(m.group(2))))
        if "/ui/" in path.as_posix():
            for m in HELPER.finditer(src):
                text = joined(m.group(1))
                # Lower-case words joined by '_', '.' or '-', and camelCase words, are ids and
                # keys, not texts.
                if (any(ch.islower() for ch in text) and not re.fullmatch(r"[a-z0-9_.-]+|[a-z]+(?:[A-Z][a-z0-9]*)+", text)
                        and not text.startswith("#")):
                    found.add(("", text))
        for m in PLURAL.finditer(src):
            found.add(("@plural", unescape(m.group(1))))
        for m in MENU_PATH.finditer(src):
            for s in strings(m.group(1))[1:]:
                found.add(("", s))
        for m in ENTRY.finditer(src):
            found.add(("", unescape(m.group(2))))
            for s in strings(m.group(3))[1:]:
                found.add(("", s))
        if path.name == "ui_commands.cpp":
            for m in UI_COMMAND.finditer(src):
                found.add(("", unescape(m.group(2))))
                for s in strings(m.group(3))[1:]:
                    found.add(("", s))
        if path.name == "ribbon_content.cpp":
            for m in RIBBON.finditer(src):
                found.add(("", unescape(m.group(2))))
            for m in RIBBON_TAB.finditer(src):
                found.add(("menu", unescape(m.group(1))))
        if path.name == "status_toggles.cpp":
            for m in TOGGLE.finditer(src):
                found.add(("", unescape(m.group(1))))
        for m in MENU_BAR.finditer(src):
            for s in strings(m.group(1)):
                found.add(("menu", s))
    return {(c, t) for c, t in found if t.strip() and any(ch.isalpha() for ch in t)}


def read_catalogue(path):
    keys = set()
    for line in path.read_bytes().decode("utf-8").split("\n"):
        line = line.removesuffix("\r")
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) == 3 and fields[1] and fields[2]:
            keys.add((fields[0], fields[1]))
    return keys


def missing(texts, keys):
    out = []
    for context, text in sorted(texts, key=lambda k: (k[1].lower(), k[0])):
        if (context, text) in keys:
            continue
        # The interface falls back from a context to the plain entry.
        if context in ("menu", "request", "tier") and ("", text) in keys:
            continue
        out.append((context, text))
    return out


def main(argv):
    texts = gather()
    if argv[:1] == ["--texts"]:
        for context, text in sorted(texts, key=lambda k: (k[1].lower(), k[0])):
            print(f"{context}\t{text}")
        return 0
    codes = argv or sorted(p.stem for p in CATALOGUES.glob("*.tsv"))
    status = 0
    for code in codes:
        path = CATALOGUES / f"{code}.tsv"
        if not path.is_file():
            print(f"{code}: no catalogue at {path}", file=sys.stderr)
            status = 1
            continue
        gaps = missing(texts, read_catalogue(path))
        if argv:
            print(f"# {code}: {len(gaps)} of {len(texts)} texts missing")
            for context, text in gaps:
                print(f"{context}\t{text}")
        else:
            print(f"{code}\t{len(texts) - len(gaps)}/{len(texts)}")
    return status


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # quiet when piped into head
    sys.exit(main(sys.argv[1:]))
