#!/usr/bin/env python3
"""Turns a Windows resource script into a C++ resource table.

Reads the STRINGTABLE blocks and the DIALOG/DIALOGEX templates of an .rc
file (IDs and styles may be symbols from the #included headers or the common
Windows constants below) and writes a C++ source that defines

    const ResourceTable* ModuleResourceTable();

for the stand-in host's resource loader (module_resources.h). Any statement
it cannot read stops the conversion with an error naming the file and line.

usage: rc_to_cpp.py input.rc output.cpp
"""
import os
import re
import sys

# Window, dialog and control styles the scripts may name.
WIN_CONSTANTS = {
    "WS_OVERLAPPED": 0x00000000, "WS_POPUP": 0x80000000, "WS_CHILD": 0x40000000, "WS_MINIMIZE": 0x20000000,
    "WS_VISIBLE": 0x10000000, "WS_DISABLED": 0x08000000, "WS_CLIPSIBLINGS": 0x04000000,
    "WS_CLIPCHILDREN": 0x02000000, "WS_MAXIMIZE": 0x01000000, "WS_CAPTION": 0x00C00000,
    "WS_BORDER": 0x00800000, "WS_DLGFRAME": 0x00400000, "WS_VSCROLL": 0x00200000, "WS_HSCROLL": 0x00100000,
    "WS_SYSMENU": 0x00080000, "WS_THICKFRAME": 0x00040000, "WS_GROUP": 0x00020000, "WS_TABSTOP": 0x00010000,
    "WS_EX_TOOLWINDOW": 0x00000080, "WS_EX_CLIENTEDGE": 0x00000200, "WS_EX_STATICEDGE": 0x00020000,
    "DS_SETFONT": 0x40, "DS_MODALFRAME": 0x80, "DS_FIXEDSYS": 0x0008, "DS_CONTROL": 0x0400, "DS_CENTER": 0x0800,
    "BS_PUSHBUTTON": 0x0, "BS_DEFPUSHBUTTON": 0x1, "BS_CHECKBOX": 0x2, "BS_AUTOCHECKBOX": 0x3,
    "BS_RADIOBUTTON": 0x4, "BS_3STATE": 0x5, "BS_AUTO3STATE": 0x6, "BS_GROUPBOX": 0x7,
    "BS_AUTORADIOBUTTON": 0x9, "BS_OWNERDRAW": 0xB, "BS_LEFTTEXT": 0x20, "BS_PUSHLIKE": 0x1000,
    "SS_LEFT": 0x0, "SS_CENTER": 0x1, "SS_RIGHT": 0x2, "SS_ICON": 0x3, "SS_BLACKRECT": 0x4,
    "SS_ETCHEDHORZ": 0x10, "SS_NOTIFY": 0x100, "SS_SUNKEN": 0x1000,
    "ES_LEFT": 0x0, "ES_CENTER": 0x1, "ES_RIGHT": 0x2, "ES_MULTILINE": 0x4, "ES_AUTOHSCROLL": 0x80,
    "ES_READONLY": 0x800, "ES_NUMBER": 0x2000,
    "CBS_SIMPLE": 0x1, "CBS_DROPDOWN": 0x2, "CBS_DROPDOWNLIST": 0x3, "CBS_SORT": 0x100,
    "CBS_HASSTRINGS": 0x200,
    "LVS_ICON": 0x0, "LVS_REPORT": 0x1, "LVS_SMALLICON": 0x2, "LVS_LIST": 0x3, "LVS_SINGLESEL": 0x4,
    "LVS_SHOWSELALWAYS": 0x8, "LVS_NOCOLUMNHEADER": 0x4000, "LVS_NOSORTHEADER": 0x8000,
    "IDOK": 1, "IDCANCEL": 2, "IDC_STATIC": -1,
}

# Control statements other than CONTROL: the class and default style they imply.
SHORT_CONTROLS = {
    "LTEXT": ("Static", 0x0, True), "RTEXT": ("Static", 0x2, True), "CTEXT": ("Static", 0x1, True),
    "PUSHBUTTON": ("Button", 0x0 | 0x10000, True), "DEFPUSHBUTTON": ("Button", 0x1 | 0x10000, True),
    "CHECKBOX": ("Button", 0x2 | 0x10000, True), "AUTOCHECKBOX": ("Button", 0x3 | 0x10000, True),
    "RADIOBUTTON": ("Button", 0x4, True), "AUTORADIOBUTTON": ("Button", 0x9, True),
    "GROUPBOX": ("Button", 0x7, True),
    "EDITTEXT": ("Edit", 0x10000 | 0x800000, False), "COMBOBOX": ("ComboBox", 0x10000, False),
    "LISTBOX": ("ListBox", 0x10000 | 0x800000, False),
}


class RcError(Exception):
    pass


def tokenize(text, where):
    """Splits one statement into tokens: quoted strings, names, numbers, ',' and '|'."""
    tokens = []
    i = 0
    while i < len(text):
        c = text[i]
        if c.isspace():
            i += 1
        elif c == '"':
            j = i + 1
            out = []
            while True:
                if j >= len(text):
                    raise RcError("%s: unterminated string" % where)
                if text[j] == '"':
                    if j + 1 < len(text) and text[j + 1] == '"':
                        out.append('"')
                        j += 2
                        continue
                    break
                if text[j] == "\\" and j + 1 < len(text):
                    esc = text[j + 1]
                    out.append({"n": "\n", "t": "\t", "\\": "\\", '"': '"', "0": "\0"}.get(esc, "\\" + esc))
                    j += 2
                    continue
                out.append(text[j])
                j += 1
            tokens.append(("str", "".join(out)))
            i = j + 1
        elif c in ",|()+-~":
            tokens.append(("op", c))
            i += 1
        else:
            m = re.match(r"[A-Za-z0-9_\.]+", text[i:])
            if not m:
                raise RcError("%s: unexpected character %r" % (where, c))
            tokens.append(("word", m.group(0)))
            i += len(m.group(0))
    return tokens


class Script:
    def __init__(self):
        self.defines = dict(WIN_CONSTANTS)
        self.strings = {}
        self.dialogs = []

    def value(self, expr_tokens, where):
        """Evaluates an expression of numbers, symbols, '|', '+', '-', '~', 'NOT' and parentheses."""
        if not expr_tokens:
            raise RcError("%s: missing value" % where)
        py = []
        for kind, t in expr_tokens:
            if kind == "op":
                py.append(t)
            elif kind == "word":
                if t == "NOT":
                    py.append("~")
                elif re.fullmatch(r"0[xX][0-9A-Fa-f]+[Ll]?|[0-9]+[Ll]?", t):
                    py.append(str(int(t.rstrip("lL"), 0)))
                elif t in self.defines:
                    py.append("(%d)" % self.defines[t])
                else:
                    raise RcError("%s: unknown symbol %s" % (where, t))
            else:
                raise RcError("%s: a string where a number belongs" % where)
        try:
            return int(eval(" ".join(py), {"__builtins__": {}}, {}))
        except Exception:
            raise RcError("%s: cannot evaluate %s" % (where, " ".join(t for _, t in expr_tokens)))

    def read_header(self, path):
        with open(path, encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                m = re.match(r"\s*#\s*define\s+(\w+)\s+(.+?)\s*(//.*)?$", line)
                if not m:
                    continue
                body = m.group(2)
                try:
                    self.defines[m.group(1)] = self.value(tokenize(body, "%s:%d" % (path, n)), "%s:%d" % (path, n))
                except RcError:
                    pass  # a define that is not a number (a string, a macro) is no resource ID


def split_args(tokens):
    """Splits tokens at top-level commas."""
    args, cur, depth = [], [], 0
    for t in tokens:
        if t == ("op", "("):
            depth += 1
        elif t == ("op", ")"):
            depth -= 1
        if t == ("op", ",") and depth == 0:
            args.append(cur)
            cur = []
        else:
            cur.append(t)
    args.append(cur)
    return args


def parse(path):
    script = Script()
    base = os.path.dirname(os.path.abspath(path))
    with open(path, encoding="utf-8") as f:
        raw = f.read().split("\n")
    # Drop comments; join continued statements (a line ending in ',' or '|').
    lines = []
    in_block_comment = False
    for n, line in enumerate(raw, 1):
        if in_block_comment:
            if "*/" in line:
                line = line.split("*/", 1)[1]
                in_block_comment = False
            else:
                continue
        line = re.sub(r"/\*.*?\*/", "", line)
        if "/*" in line:
            line, in_block_comment = line.split("/*", 1)[0], True
        line = re.sub(r'//(?=(?:[^"]*"[^"]*")*[^"]*$).*', "", line).strip()
        if lines and lines[-1][1].endswith((",", "|")):
            lines[-1] = (lines[-1][0], lines[-1][1] + " " + line)
        elif line:
            lines.append((n, line))

    i = 0

    def where(k):
        return "%s:%d" % (path, lines[k][0])

    def read_block(k):
        """Statements between BEGIN/{ and END/} starting at line k; answers (statements, next index)."""
        if k >= len(lines) or lines[k][1] not in ("BEGIN", "{"):
            raise RcError("%s: BEGIN expected" % (where(k) if k < len(lines) else path))
        body = []
        k += 1
        while k < len(lines) and lines[k][1] not in ("END", "}"):
            body.append(k)
            k += 1
        if k >= len(lines):
            raise RcError("%s: END missing" % path)
        return body, k + 1

    while i < len(lines):
        n, line = lines[i]
        if line.startswith("#"):
            m = re.match(r'#\s*include\s+"([^"]+)"', line)
            if m:
                script.read_header(os.path.join(base, m.group(1)))
            i += 1
            continue
        toks = tokenize(line, where(i))
        head = toks[0][1] if toks else ""
        if head == "STRINGTABLE":
            body, i = read_block(i + 1)
            for k in body:
                st = tokenize(lines[k][1], where(k))
                strs = [t for t in st if t[0] == "str"]
                if len(strs) != 1 or st[-1][0] != "str":
                    raise RcError("%s: a string entry is an ID and one quoted text" % where(k))
                id_toks = [t for t in st[:-1] if t != ("op", ",")]
                sid = script.value(id_toks, where(k))
                if sid in script.strings:
                    raise RcError("%s: string %d defined twice" % (where(k), sid))
                script.strings[sid] = strs[0][1]
            continue
        if len(toks) >= 2 and toks[1][0] == "word" and toks[1][1] in ("DIALOG", "DIALOGEX"):
            did = script.value([toks[0]], where(i))
            rect = [script.value(a, where(i)) for a in split_args(toks[2:])]
            if len(rect) < 4:
                raise RcError("%s: a dialog needs x, y, width and height" % where(i))
            dlg = {"id": did, "rect": rect[:4], "style": 0, "exstyle": 0, "caption": "", "font": ("", 0),
                   "controls": []}
            i += 1
            while i < len(lines) and lines[i][1] not in ("BEGIN", "{"):
                st = tokenize(lines[i][1], where(i))
                key = st[0][1]
                if key == "STYLE":
                    dlg["style"] = script.value(st[1:], where(i))
                elif key == "EXSTYLE":
                    dlg["exstyle"] = script.value(st[1:], where(i))
                elif key == "CAPTION":
                    dlg["caption"] = st[1][1]
                elif key == "FONT":
                    args = split_args(st[1:])
                    name = [t for t in args[1] if t[0] == "str"] if len(args) > 1 else []
                    dlg["font"] = (name[0][1] if name else "", script.value(args[0], where(i)))
                elif key in ("LANGUAGE", "CHARACTERISTICS", "VERSION", "MENU", "CLASS"):
                    pass
                else:
                    raise RcError("%s: unknown dialog statement %s" % (where(i), key))
                i += 1
            body, i = read_block(i)
            for k in body:
                dlg["controls"].append(parse_control(script, tokenize(lines[k][1], where(k)), where(k)))
            if any(d["id"] == did for d in script.dialogs):
                raise RcError("%s: dialog %d defined twice" % (where(i - 1), did))
            script.dialogs.append(dlg)
            continue
        if head in ("LANGUAGE",):
            i += 1
            continue
        raise RcError("%s: unknown statement %s" % (where(i), head))
    return script


def parse_control(script, toks, where):
    kind = toks[0][1]
    args = split_args(toks[1:])
    if kind == "CONTROL":
        if len(args) < 8:
            raise RcError("%s: CONTROL needs text, id, class, style, x, y, width, height" % where)
        text = args[0][0][1] if args[0] and args[0][0][0] == "str" else ""
        if not args[2] or args[2][0][0] != "str":
            raise RcError("%s: the control class must be a quoted name" % where)
        cls = args[2][0][1]
        style = script.value(args[3], where)
        x, y, cx, cy = (script.value(a, where) for a in args[4:8])
        ex = script.value(args[8], where) if len(args) > 8 else 0
        cid = script.value(args[1], where)
        return {"text": text, "id": cid, "class": cls, "style": style, "rect": (x, y, cx, cy), "exstyle": ex}
    if kind in SHORT_CONTROLS:
        cls, style, has_text = SHORT_CONTROLS[kind]
        text = ""
        if has_text:
            if not args[0] or args[0][0][0] != "str":
                raise RcError("%s: %s needs a quoted text" % (where, kind))
            text = args[0][0][1]
            args = args[1:]
        if len(args) < 5:
            raise RcError("%s: %s needs id, x, y, width, height" % (where, kind))
        cid = script.value(args[0], where)
        x, y, cx, cy = (script.value(a, where) for a in args[1:5])
        if len(args) > 5:
            style |= script.value(args[5], where)
        ex = script.value(args[6], where) if len(args) > 6 else 0
        return {"text": text, "id": cid, "class": cls, "style": style, "rect": (x, y, cx, cy), "exstyle": ex}
    raise RcError("%s: unknown control statement %s" % (where, kind))


def wide(s):
    out = []
    for ch in s:
        o = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif 32 <= o < 127:
            out.append(ch)
        else:
            out.append("\\U%08x" % o)
    return 'L"' + "".join(out) + '"'


def write(script, out_path):
    lines = ["// Generated from the module's resource script by tools/rc_to_cpp.py; do not edit.",
             '#include "module_resources.h"', "", "namespace {", ""]
    lines.append("const ResourceString kStrings[] = {")
    for sid in sorted(script.strings):
        lines.append("    {%du, %s}," % (sid, wide(script.strings[sid])))
    if not script.strings:
        lines.append("    {0u, nullptr},")
    lines.append("};")
    for n, d in enumerate(script.dialogs):
        lines.append("const ResourceControl kControls%d[] = {" % n)
        for c in d["controls"]:
            x, y, cx, cy = c["rect"]
            lines.append("    {%s, %d, %s, 0x%08Xu, %d, %d, %d, %d, 0x%08Xu}," % (
                wide(c["text"]), c["id"], wide(c["class"]), c["style"] & 0xFFFFFFFF, x, y, cx, cy,
                c["exstyle"] & 0xFFFFFFFF))
        if not d["controls"]:
            lines.append('    {L"", 0, L"", 0u, 0, 0, 0, 0, 0u},')
        lines.append("};")
    lines.append("const ResourceDialog kDialogs[] = {")
    for n, d in enumerate(script.dialogs):
        x, y, cx, cy = d["rect"]
        lines.append("    {%d, %d, %d, %d, %d, 0x%08Xu, 0x%08Xu, %s, %s, %d, kControls%d, %d}," % (
            d["id"], x, y, cx, cy, d["style"] & 0xFFFFFFFF, d["exstyle"] & 0xFFFFFFFF, wide(d["caption"]),
            wide(d["font"][0]), d["font"][1], n, len(d["controls"])))
    if not script.dialogs:
        lines.append('    {0, 0, 0, 0, 0, 0u, 0u, L"", L"", 0, nullptr, 0},')
    lines.append("};")
    lines.append("const ResourceTable kTable = {kStrings, %d, kDialogs, %d};" % (len(script.strings),
                                                                                len(script.dialogs)))
    lines += ["", "}  // namespace", "", "const ResourceTable* ModuleResourceTable() { return &kTable; }", ""]
    tmp = out_path + ".tmp"
    os.makedirs(os.path.dirname(os.path.abspath(out_path)), exist_ok=True)
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    os.replace(tmp, out_path)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    try:
        script = parse(argv[1])
    except (RcError, OSError) as e:
        sys.stderr.write("rc_to_cpp: %s\n" % e)
        return 1
    write(script, argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
