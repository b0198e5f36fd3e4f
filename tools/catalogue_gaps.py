#!/usr/bin/env python3
"""Lists the interface texts that a language catalogue lacks.

The texts are gathered from the source: the literal arguments of the translation calls
(tr, tr_string, tr_fill, tr_menu, tr_in_context, tr_tier, tr_plural), the menu paths and
titles of the command tables, the ribbon's table and the status bar's toggles, and the
tables whose texts the interface translates through a variable (TABLES below). Menu-bar
and ribbon-tab names are looked up in the "menu" context first, as the interface does.

    tools/catalogue_gaps.py                 a count per catalogue
    tools/catalogue_gaps.py de fr           the missing texts of those catalogues
    tools/catalogue_gaps.py --texts         every text found, one a line
    tools/catalogue_gaps.py --check         fails, listing them, when any catalogue lacks a text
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

# Texts the interface passes to a translation call through a variable, by where they are
# kept: (files, table) takes every text-like literal inside the braces that follow the
# table's or function's name; (files, re.compile(...)) takes each match's groups, and every
# text-like literal of a group named "args". Files may be a glob. Data the interface shows
# through tr (layer, style and file names, user text) is left out.
UI = "src/ui/"
TABLES = [
    # Unit, colour, lineweight and object-kind names.
    ("src/engine/units/unit_format.cpp", "insunits_name"),
    (UI + "palettes/properties/current_rows.cpp", "INSUNITS_NAMES"),
    (UI + "palettes/assistant/assistant_chat.cpp", "kContextUnitNames"),
    (UI + "look/display_helpers.h", "ENTITY_KIND_NAMES"),
    (UI + "palettes/properties/picker_lists.cpp", "COLOR_CHOICES"),
    (UI + "palettes/properties/picker_lists.cpp", "JUSTIFICATION_CHOICES"),
    (UI + "palettes/properties/picker_lists.cpp", "LINEWEIGHT_CHOICES"),
    (UI + "palettes/quick/quick_select.cpp", "kColourValues"),
    (UI + "palettes/quick/quick_pickers.h", "QUICK_SELECT_OPERATORS"),
    (UI + "managers/dimstyles/dimstyle_pickers.cpp", "dimstyle_colour_entries"),
    (UI + "pickers/dialog_lists.cpp", "kFieldColors"),
    # The dimension-style fields, their sections and choice lists.
    ("src/engine/properties/dim_style_fields.cpp", re.compile(r'\{T::\w+,\s*"\w+",\s*\w+,\s*' + STRING)),
    ("src/engine/properties/dim_style_fields.cpp", re.compile(r'\{\d+,\s*' + STRING + r'\}')),
    ("src/engine/properties/dim_style_fields.cpp", re.compile(r'\b[A-Z]{2} = ' + STRING)),
    (UI + "managers/dimstyles/dimstyle_manager.cpp", "kDimstylePages"),
    (UI + "managers/dimstyles/dimstyle_fields.cpp", re.compile(r'row\(alt \? ' + STRING + r' : ' + STRING)),
    # Choice lists, rows and buttons of the pickers and dialogs.
    (UI + "pickers/choice_lists.cpp", "kConverterKinds"),
    (UI + "pickers/choice_lists.cpp", "kHatchOrigins"),
    (UI + "pickers/choice_lists.cpp", "kGradientLabels"),
    (UI + "pickers/choice_lists.cpp", "TEXT_JUSTIFICATIONS"),
    (UI + "pickers/choice_lists.h", "CREDITS_SORT_NAMES"),
    (UI + "pickers/choice_lists.h", "APPLICATION_USAGES"),
    (UI + "dialogs/about/about_dialog.cpp", "kTabs"),
    (UI + "dialogs/plotstyles/plot_style_props.h", "kPlotStyleEndChoices"),
    (UI + "dialogs/plotstyles/plot_style_props.h", "kPlotStyleJoinChoices"),
    (UI + "dialogs/plotstyles/plot_style_props.h", "kPlotStyleFillChoices"),
    (UI + "dialogs/constraints/constraint_settings.h", "kAutoConstrainKinds"),
    (UI + "menus/entry_lists.cpp", "STATUS_SNAP_MODES"),
    (UI + "dialogs/options/options_dialog.cpp", re.compile(r'\{"[\w.-]+",\s*' + STRING + r'\}')),
    (UI + "managers/styles/style_fields.cpp", re.compile(r'style_(?:number|flag)\("\w+",\s*' + STRING)),
    (UI + "managers/layers/layer_manager_model.cpp", "layer_column_labels"),
    (UI + "palettes/razivoduz/razivoduz_palette.cpp", "kRazivOduzPicks"),
    (UI + "dialogs/plot/plot_device_panel.cpp", re.compile(r'\brows\.\w+\((?P<args>[^;]*)\);')),
    (UI + "palettes/xrefs/xref_palette.cpp", "xref_status_label"),
    (UI + "dialogs/options/options_dialog.cpp", "kPreviewFilterBoxes"),
    (UI + "dialogs/constraints/constraint_settings.cpp", re.compile(r'std::tuple\{\s*' + STRING)),
    (UI + "dialogs/constraints/parameters_manager.cpp", re.compile(r'std::pair\{"\w+",\s*' + STRING)),
    (UI + "dialogs/account/account_panel.cpp", re.compile(r'\{"\w+",\s*' + STRING + r'\}')),
    (UI + "dialogs/about/credits.cpp", re.compile(r'\{CreditsShow::\w+,\s*' + STRING + r'\}')),
    # Menus built entry by entry.
    (UI + "menus/*.cpp", re.compile(r'\b(?:command_entry_with_params\(\s*\w+,|action_entry\(|append_submenu\(\s*\w+,'
                                    r'|SubMenu\s+\w+\s*\{)\s*' + STRING)),
    (UI + "menus/shortcut_menus.cpp", re.compile(r'\bset\(' + STRING + r',\s*' + STRING)),
    (UI + "menus/shortcut_menus.cpp", re.compile(r'\{\s*' + STRING + r',\s*"[a-z]+"\s*\}')),
    # The Properties palette's rows.
    ("src/engine/properties/*.cpp", re.compile(r'\{"[\w.]+",\s*' + STRING + r',\s*RowKind::')),
    (UI + "palettes/properties/object_rows.cpp", re.compile(r'\br\.\w+\(\s*' + STRING)),
    (UI + "palettes/properties/object_rows.cpp", re.compile(r'\.caption = ' + STRING)),
    # The text editor's buttons.
    (UI + "textedit/mtext_panel.cpp", "styles"),
    (UI + "textedit/mtext_panel.cpp", "aligns"),
    (UI + "textedit/mtext_panel.cpp", re.compile(r'\bmtext_toolbar_icon_button\([^;"]*' + STRING)),
    (UI + "textedit/mtext_panel.cpp", re.compile(r'\bSymbol\{"[^"]*",\s*' + STRING)),
    # The buttons of the notices' rows.
    (UI + "look/prompt_rows.cpp", re.compile(r'\bsized\(\s*' + STRING)),
    (UI + "look/prompt_rows.cpp", re.compile(r'\{' + STRING + r',\s*A::')),
    # Menus, bars and palettes kept as tables.
    (UI + "menus/application_menu.cpp", "APP_MENU_ENTRIES"),
    (UI + "menus/application_menu.cpp", "APP_MENU_FOOTER"),
    (UI + "palettes/layers/layer_rows.cpp", "LAYER_TOOLS"),
    (UI + "bars/title_row.cpp", "QUICK_ACCESS_ITEMS"),
    (UI + "menus/popup_lists.cpp", re.compile(r'\{"[\w.]+",\s*' + STRING + r',\s*\d+,')),
    (UI + "menus/application_menu.cpp", re.compile(r'\{"[\w.]+",\s*' + STRING + r',\s*\d+\}')),
    (UI + "documents/start_page.cpp", re.compile(r'\bStartAction\{' + STRING)),
    # The canvas shortcut menus: their own items and the labels they give catalog commands.
    (UI + "menus/menu_items.cpp", re.compile(r'\bitem\(' + STRING)),
    (UI + "menus/menu_items.cpp", re.compile(r'\{"[\w.]+",\s*(?P<args>[^{}]*"[^{}]*)\}')),
    # The captions only: the rest of a row is a variable and the style name it falls back to.
    (UI + "ribbon/current_property_control.cpp", re.compile(r'\{' + STRING + r',\s*\d+,\s*"[A-Z]+"')),
    (UI + "ribbon/ribbon_popups.cpp", "kRibbonFooters"),
    (UI + "toolsets/tool_set_table.h", "TOOL_SET_TABS"),
    (UI + "docking/dock_glue.cpp", re.compile(r'case dock::Panel::\w+: return ' + STRING)),
    # Notices and status texts chosen by state.
    (UI + "palettes/assistant/assistant_panel.cpp", "kSentItems"),
    (UI + "palettes/assistant/assistant_panel.cpp", "kNoticeParagraphs"),
    (UI + "palettes/assistant/assistant_pictures.cpp", "kTexts"),
    # The assistant's fixed notices, and the keys of those that name a menu path with "▸".
    (UI + "palettes/assistant/routine_keep.cpp", "kFixedNotices"),
    (UI + "palettes/assistant/routine_keep.cpp", re.compile(r'\{"[^"]*\\xE2\\x96\\xB8[^"]*",\s*' + STRING + r'\}')),
    (UI + "look/assistant_step.cpp", "kPhrases"),
    (UI + "shell/spacemouse_ui.cpp", "spacemouse_status_text"),
]

# Texts a translating helper draws that stay as written: the recovery notice's button.
AS_WRITTEN = {"Later"}


def braces_after(src, at):
    """The text inside the balanced braces that open first after `at` (literals skipped)."""
    start = src.find("{", at)
    if start < 0:
        return ""
    depth, i = 0, start
    while i < len(src):
        c = src[i]
        if c == '"':
            m = re.compile(STRING).match(src, i)
            i = m.end() if m else i + 1
            continue
        if c == "'" and not src[i - 1].isalnum():  # a character literal, not a digit separator
            end = src.find("'", i + 3 if src[i + 1:i + 2] == "\\" else i + 2)
            i = end + 1 if end > i else i + 1
            continue
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return src[start + 1:i]
        i += 1
    return src[start + 1:]


def is_text(text):
    """Whether a literal reads as interface text: lower-case words joined by '_', '.' or
    '-', and camelCase words, are ids and keys."""
    return (any(ch.islower() for ch in text) and not re.fullmatch(r"[a-z0-9_.-]+|[a-z]+(?:[A-Z][a-z0-9]*)+", text)
            and not text.startswith("#"))


def table_texts():
    found = set()
    for name, where in TABLES:
        paths = sorted(p for p in ROOT.glob(name) if not p.name.endswith("_test.cpp"))
        if not paths:
            raise SystemExit(f"{name}: no such file")
        src = "\n".join(p.read_text(encoding="utf-8") for p in paths)
        if isinstance(where, str):
            # The definition: the name followed by its braces with no ';' between.
            m = re.search(r"\b" + re.escape(where) + r"\b[^;{}]*\{", src)
            if not m:
                raise SystemExit(f"{name}: no table {where}")
            for t in re.findall(TEXT, braces_after(src, m.start())):
                if is_text(joined(t)):
                    found.add(("", joined(t)))
        else:
            matches = list(where.finditer(src))
            if not matches:
                raise SystemExit(f"{name}: nothing matches {where.pattern}")
            for m in matches:
                args = m.groupdict().get("args")
                texts = [joined(t) for t in re.findall(TEXT, args)] if args is not None else \
                    [unescape(g) for g in m.groups() if g is not None]
                found.update(("", t) for t in texts if is_text(t))
    return found


TR_ARG = re.compile(r'\btr(?:_string|_fill)?\(\s*(?:std::string(?:_view)?\()?\s*([A-Za-z_]\w*)\s*(?:\.c_str\(\)|\.data\(\))?\s*\)?\s*[,)]')
TR_CHOICE = re.compile(r'\btr(?:_string|_fill)?\(\s*(?:std::string(?:_view)?\()?[^;"(){}]*\?\s*' + TEXT + r'\s*:\s*' + TEXT)
# A function or lambda whose parameter goes on to a translation call: its definition's head.
FUNCTION = re.compile(r'(?:\b(\w+)|\bauto\s+(\w+)\s*=\s*\[[^\]]*\])\s*\(([^()]*)\)\s*(?:const\s*)?(?:->\s*[\w:<>]+\s*)?\{')
KEYWORDS = {"if", "for", "while", "switch", "return", "catch", "sizeof", "decltype"}


def top_level_args(src, at):
    """The arguments of the call whose '(' is at `at`, split at top-level commas."""
    args, depth, start, i = [], 0, at + 1, at
    while i < len(src):
        c = src[i]
        if c == '"':
            m = re.compile(STRING).match(src, i)
            i = m.end() if m else i + 1
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(src[start:i])
                return args
        elif c == "," and depth == 1:
            args.append(src[start:i])
            start = i + 1
        elif c == ";":
            return args
        i += 1
    return args


def literal_texts(expr):
    """The texts of an argument that is a literal or a choice between literals."""
    expr = expr.strip()
    texts = list(re.finditer(TEXT, expr))
    # Each literal stands alone or is a branch of a choice (a ? "x" : b ? "y" : "z").
    if not texts or not all(m.start() == 0 or expr[:m.start()].rstrip().endswith(("?", ":")) for m in texts):
        return []
    if texts[-1].end() != len(expr):
        return []
    return [joined(m.group(1)) for m in texts]


def passed_on_texts(sources):
    """Texts given as literals to a function or lambda of the interface that passes that
    parameter to a translation call, and literals bound to a name that goes to one."""
    found = set()
    functions = []  # (name, parameter names, body)
    for src in sources.values():
        for m in FUNCTION.finditer(src):
            name = m.group(1) or m.group(2)
            if name in KEYWORDS:
                continue
            params = [(re.findall(r"(\w+)\s*(?:=[^,]*)?$", p.strip()) or [""])[0] for p in m.group(3).split(",")]
            functions.append((name, params, braces_after(src, m.end() - 1)))
    translating = {}  # function name -> parameter positions that reach tr
    for name, params, body in functions:
        passed = {a.group(1) for a in TR_ARG.finditer(body)}
        for i, p in enumerate(params):
            if p and p in passed:
                translating.setdefault(name, set()).add(i)
    # A parameter handed on to such a function's translated parameter is translated too.
    while True:
        call = re.compile(r"(?<![\w:])(" + "|".join(sorted(translating)) + r")\s*\(")
        grown = False
        for name, params, body in functions:
            for m in call.finditer(body):
                args = top_level_args(body, m.end() - 1)
                for i in translating[m.group(1)]:
                    arg = args[i].strip() if i < len(args) else ""
                    if arg in params and params.index(arg) not in translating.get(name, set()):
                        translating.setdefault(name, set()).add(params.index(arg))
                        grown = True
        if not grown:
            break
    for src in sources.values():
        for m in call.finditer(src):
            args = top_level_args(src, m.end() - 1)
            for i in translating[m.group(1)]:
                if i < len(args):
                    found.update(("", t) for t in literal_texts(args[i]))
        for m in TR_CHOICE.finditer(src):
            found.update(("", joined(t)) for t in m.groups())
        # const char* tip = cond ? "A" : "B"; ... tr(tip)   and   for (const char* h : {"A", "B"}) tr(h)
        names = {a.group(1) for a in TR_ARG.finditer(src)}
        for m in re.finditer(r'\b(?:const char\s*\*|std::string_view|const std::string_view|auto)\s*(\w+)\s*=\s*([^;]*);', src):
            if m.group(1) in names:
                found.update(("", t) for t in literal_texts(m.group(2)))
        for m in re.finditer(r'\bfor\s*\(\s*(?:const\s+)?(?:char\s*\*|std::string_view|auto)\s*&?\s*(\w+)\s*:\s*\{', src):
            if m.group(1) in names:
                found.update(("", joined(t)) for t in re.findall(TEXT, braces_after(src, m.end() - 1)))
    return {(c, t) for c, t in found if is_text(t)}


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
                if is_text(text):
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
    found |= table_texts()
    found -= {("", t) for t in AS_WRITTEN}
    found |= passed_on_texts({p: p.read_text(encoding="utf-8", errors="replace")
                              for p in sorted((ROOT / "src" / "ui").rglob("*.[ch]*"))
                              if p.suffix in (".cpp", ".h") and not p.name.endswith("_test.cpp")})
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
    if argv[:1] == ["--check"]:
        gaps = {p.stem: missing(texts, read_catalogue(p)) for p in sorted(CATALOGUES.glob("*.tsv"))}
        for code, lacking in gaps.items():
            for context, text in lacking:
                print(f"{code}\t{context}\t{text}")
        return 1 if any(gaps.values()) else 0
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
