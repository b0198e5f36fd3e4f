# Writes drawings with tables whose formulas were recalculated by our model, then has an
# independent DXF reader load them and checks three things per table:
# - the formulas, evaluated again here from the saved cell texts and formulas, give the
#   texts we saved (numbers as the cell style writes them, or the same error marker);
# - the table's graphics block draws a border at every row and column edge the saved
#   grid has, and none inside a merged cell;
# - every saved cell text stands in its (merged) cell's box, and the title fill covers
#   the title row.
import json, math, os, subprocess, sys, tempfile
import ezdxf

# Decimals of the cell styles the sample tables use (their Data style).
PRECISION = {'Parts': 3, 'Standard': 2}
EPS = 1e-9


def table_record(e):
    """Block name, insertion point, row heights, column widths, cells and our extras."""
    sub = {sc[0].value: list(sc) for sc in e.xtags.subclasses}
    block = next(t.value for t in sub['AcDbBlockReference'] if t.code == 2)
    ins = next(t.value for t in sub['AcDbBlockReference'] if t.code == 10)
    tags = sub['AcDbTable']
    heights = [t.value for t in tags if t.code == 141]
    widths = [t.value for t in tags if t.code == 142]
    cells, cur = [], None
    for t in tags:
        if t.code == 171:
            cur = {'text': '', 'rows': 1, 'cols': 1, 'flag': 0}
            cells.append(cur)
        elif cur is not None and t.code == 173:
            cur['flag'] = t.value
        elif cur is not None and t.code in (1, 2):
            cur['text'] += t.value
        elif cur is not None and t.code == 175:
            cur['cols'] = t.value
        elif cur is not None and t.code == 176:
            cur['rows'] = t.value
    xd = [t.value for t in e.get_xdata('VANTEL')]
    title, header, style = bool(xd[1]), bool(xd[2]), xd[4]
    extra = json.loads(''.join(xd[6:])) if len(xd) > 5 and xd[5] == 'TABLEX' else {}
    nc = len(widths)
    grid = [cells[r * nc:(r + 1) * nc] for r in range(len(heights))]
    formulas = {(c[0], c[1]): c[3] for c in extra.get('cells', []) if c[3] is not None}
    return block, ins, heights, widths, grid, formulas, style, title, header


# ---- the formula language, evaluated afresh ----

class Err(Exception):
    pass


def col_index(letters):
    v = 0
    for ch in letters.upper():
        v = v * 26 + ord(ch) - 64
    return v - 1


def tokens(src):
    out, i = [], 0
    while i < len(src):
        ch = src[i]
        if ch in ' \t':
            i += 1
        elif ch in '()*+,-/:;^':
            out.append(('p', ch)); i += 1
        elif ch.isdigit() or ch == '.':
            j = i
            while j < len(src) and (src[j].isdigit() or src[j] == '.'):
                j += 1
            out.append(('n', float(src[i:j]))); i = j
        elif ch.isalpha() or ch == '$':
            j = i
            while j < len(src) and (src[j].isalnum() or src[j] in '$_'):
                j += 1
            word = src[i:j].replace('$', '')
            k = next(n for n, c in enumerate(word + '0') if c.isdigit())
            if word[k:].isdigit() and 1 <= k <= 3 and word[:k].isalpha():
                out.append(('r', (int(word[k:]) - 1, col_index(word[:k]))))
            else:
                out.append(('f', word.lower()))
            i = j
        else:
            raise Err('#SYNTAX')
    return out


class Sheet:
    def __init__(self, grid, formulas):
        self.grid, self.formulas = grid, formulas
        self.rows, self.cols = len(grid), len(grid[0]) if grid else 0
        self.done, self.busy = {}, set()

    def text_number(self, r, c):
        t = self.grid[r][c]['text'].strip()
        if not t or len(t.encode()) > 64:
            return None
        scale = 1.0
        if t.endswith('%'):
            t, scale = t[:-1], 0.01
        try:
            v = float(t.replace(' ', '').replace(',', '')) * scale
        except ValueError:
            return None
        return v if math.isfinite(v) else None

    def value(self, r, c):
        """A number, None for nothing numeric, or raises the cell's error."""
        if r >= self.rows or c >= self.cols:
            raise Err('#REF')
        if (r, c) not in self.formulas:
            return self.text_number(r, c)
        if (r, c) in self.done:
            v = self.done[(r, c)]
            if isinstance(v, str):
                raise Err(v)
            return v
        if (r, c) in self.busy:
            raise Err('#CYCLE')
        self.busy.add((r, c))
        try:
            v = self.evaluate(self.formulas[(r, c)])
        except Err as e:
            v = str(e)
        self.busy.discard((r, c))
        # A cell that met a cycle on the way is itself part of or behind it.
        self.done[(r, c)] = v
        if isinstance(v, str):
            raise Err(v)
        return v

    def evaluate(self, formula):
        src = formula.strip()
        if src.startswith('='):
            src = src[1:]
        self.toks, self.pos = tokens(src), 0
        v = self.sum()
        if self.pos != len(self.toks):
            raise Err('#SYNTAX')
        return v

    def peek(self):
        return self.toks[self.pos] if self.pos < len(self.toks) else (None, None)

    def sum(self):
        v = self.product()
        while self.peek() in (('p', '+'), ('p', '-')):
            op = self.toks[self.pos][1]; self.pos += 1
            w = self.product()
            v = v + w if op == '+' else v - w
        return self.finite(v)

    def product(self):
        v = self.power()
        while self.peek() in (('p', '*'), ('p', '/')):
            op = self.toks[self.pos][1]; self.pos += 1
            w = self.power()
            if op == '/' and w == 0:
                raise Err('#DIV/0')
            v = v * w if op == '*' else v / w
        return v

    def power(self):
        parts = [self.unary()]
        while self.peek() == ('p', '^'):
            self.pos += 1
            parts.append(self.unary())
        v = parts[-1]
        for x in reversed(parts[:-1]):
            try:
                v = x ** v
            except (OverflowError, ZeroDivisionError):
                raise Err('#VALUE')
            if isinstance(v, complex):
                raise Err('#VALUE')
        return self.finite(v)

    def unary(self):
        neg = False
        while self.peek() in (('p', '+'), ('p', '-')):
            neg ^= self.toks[self.pos][1] == '-'; self.pos += 1
        v = self.primary()
        return -v if neg else v

    @staticmethod
    def finite(v):
        if not math.isfinite(v):
            raise Err('#VALUE')
        return v

    def primary(self):
        kind, val = self.peek()
        self.pos += 1
        if kind == 'n':
            return val
        if kind == 'r':
            if self.peek() == ('p', ':'):
                self.pos += 1
                return sum(self.range_numbers(val, self.toks[self.pos - 1 + 1][1], advance=True))
            v = self.value(*val)
            if v is None:
                if self.grid[val[0]][val[1]]['text'].strip():
                    raise Err('#VALUE')
                return 0.0
            return v
        if kind == 'f':
            return self.call(val)
        if (kind, val) == ('p', '('):
            v = self.sum()
            if self.peek() != ('p', ')'):
                raise Err('#SYNTAX')
            self.pos += 1
            return v
        raise Err('#SYNTAX')

    def range_numbers(self, a, b, advance=False):
        if advance:
            self.pos += 1
        r0, r1 = sorted((a[0], b[0]))
        c0, c1 = sorted((a[1], b[1]))
        if r1 >= self.rows or c1 >= self.cols:
            raise Err('#REF')
        out = []
        for r in range(r0, r1 + 1):
            for c in range(c0, c1 + 1):
                v = self.value(r, c)
                if v is not None:
                    out.append(v)
        return out

    def call(self, name):
        if self.peek() != ('p', '('):
            raise Err('#SYNTAX')
        self.pos += 1
        args = []  # lists of numbers (cells and ranges) or single numbers
        while self.peek() != ('p', ')'):
            kind, val = self.peek()
            nxt = self.toks[self.pos + 1] if self.pos + 1 < len(self.toks) else (None, None)
            if kind == 'r' and nxt == ('p', ':'):
                self.pos += 2
                args.append(self.range_numbers(val, self.toks[self.pos][1], advance=True))
            elif kind == 'r' and nxt in (('p', ','), ('p', ';'), ('p', ')')):
                self.pos += 1
                v = self.value(*val)
                args.append([] if v is None else [v])
            else:
                args.append([self.sum()])
            if self.peek() in (('p', ','), ('p', ';')):
                self.pos += 1
        self.pos += 1
        nums = [v for a in args for v in a]
        if name == 'sum':
            return self.finite(sum(nums))
        if name in ('average', 'avg'):
            if not nums:
                raise Err('#DIV/0')
            return self.finite(sum(nums) / len(nums))
        if name == 'count':
            return float(len(nums))
        if name == 'min':
            return min(nums) if nums else 0.0
        if name == 'max':
            return max(nums) if nums else 0.0
        if name == 'abs':
            return abs(nums[0])
        if name == 'round':
            digits = int(max(-8, min(8, math.copysign(math.floor(abs(nums[1]) + 0.5), nums[1])))) if len(nums) > 1 else 0
            x = nums[0] * 10 ** digits
            return self.finite(math.copysign(math.floor(abs(x) + 0.5), x) / 10 ** digits)
        raise Err('#SYNTAX')


def cell_text(v, precision):
    if isinstance(v, str):
        return v
    t = f'{v:.{precision}f}'
    if '.' in t:
        t = t.rstrip('0').rstrip('.')
    return '0' if t == '-0' else t


# ---- the graphics block ----

def offsets(sizes):
    out = [0.0]
    for s in sizes:
        out.append(out[-1] + s)
    return out


def owners(grid):
    own = {}
    for r, row in enumerate(grid):
        for c, cell in enumerate(row):
            if (r, c) in own:
                continue
            for rr in range(r, min(len(grid), r + max(cell['rows'], 1))):
                for cc in range(c, min(len(row), c + max(cell['cols'], 1))):
                    own.setdefault((rr, cc), (r, c))
    return own


def covered(lines, a, b):
    """True when one of the lines runs over the segment a-b."""
    for (p, q) in lines:
        if abs((q[0] - p[0]) * (a[1] - p[1]) - (q[1] - p[1]) * (a[0] - p[0])) > EPS:
            continue
        if abs((q[0] - p[0]) * (b[1] - p[1]) - (q[1] - p[1]) * (b[0] - p[0])) > EPS:
            continue
        lo = (min(p[0], q[0]) - EPS, min(p[1], q[1]) - EPS)
        hi = (max(p[0], q[0]) + EPS, max(p[1], q[1]) + EPS)
        if all(lo[i] <= a[i] <= hi[i] and lo[i] <= b[i] <= hi[i] for i in (0, 1)):
            return True
    return False


def check_block(doc, name, heights, widths, grid, title):
    problems = []
    blk = doc.blocks.get(name)
    if blk is None:
        return [f'block {name} is missing']
    xs, ys = offsets(widths), [-y for y in offsets(heights)]
    lines = [((e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y)) for e in blk if e.dxftype() == 'LINE']
    own = owners(grid)
    rows, cols = len(heights), len(widths)
    for b in range(rows + 1):
        for c in range(cols):
            inside = 0 < b < rows and own.get((b - 1, c)) == own.get((b, c))
            if covered(lines, (xs[c], ys[b]), (xs[c + 1], ys[b])) == inside:
                problems.append(f'row edge {b}, column {c}: {"drawn inside a merge" if inside else "not drawn"}')
    for b in range(cols + 1):
        for r in range(rows):
            inside = 0 < b < cols and own.get((r, b - 1)) == own.get((r, b))
            if covered(lines, (xs[b], ys[r]), (xs[b], ys[r + 1])) == inside:
                problems.append(f'column edge {b}, row {r}: {"drawn inside a merge" if inside else "not drawn"}')
    for (p, q) in lines:
        on_grid = (abs(p[1] - q[1]) < EPS and any(abs(p[1] - y) < EPS for y in ys)) or \
                  (abs(p[0] - q[0]) < EPS and any(abs(p[0] - x) < EPS for x in xs))
        if not on_grid:
            problems.append(f'line {p}-{q} is off the grid')
    # The merged-cell flag stands on every position of a merge, the anchor included.
    for r, row in enumerate(grid):
        for c, cell in enumerate(row):
            anchor = own.get((r, c))
            span = grid[anchor[0]][anchor[1]] if anchor else cell
            merged = anchor != (r, c) or span['rows'] > 1 or span['cols'] > 1
            if bool(cell['flag']) != merged:
                problems.append(f'cell ({r}, {c}): merged flag {cell["flag"]}, {"in" if merged else "outside"} a merge')
    texts = [(e.dxf.insert.x, e.dxf.insert.y, e.text) for e in blk if e.dxftype() == 'MTEXT']
    for r, row in enumerate(grid):
        for c, cell in enumerate(row):
            if not cell['text'] or own.get((r, c)) != (r, c):
                continue
            r1, c1 = min(rows, r + max(cell['rows'], 1)), min(cols, c + max(cell['cols'], 1))
            box = (xs[c], ys[r1], xs[c1], ys[r])
            if not any(t == cell['text'] and box[0] <= x <= box[2] and box[1] <= y <= box[3] for x, y, t in texts):
                problems.append(f'text {cell["text"]!r} of cell ({r}, {c}) is not in its box')
    if title:
        solids = [e for e in blk if e.dxftype() == 'SOLID']
        want = {(xs[0], ys[1]), (xs[-1], ys[1]), (xs[-1], ys[0]), (xs[0], ys[0])}
        if not any({(round(v.x, 9), round(v.y, 9)) for v in (s.dxf.vtx0, s.dxf.vtx1, s.dxf.vtx2, s.dxf.vtx3)} ==
                   {(round(x, 9), round(y, 9)) for x, y in want} for s in solids):
            problems.append('no fill over the title row')
    return problems


def main():
    writer = sys.argv[1]
    failed, checked_formulas, tables = 0, 0, 0
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([writer, out], check=True)
        for fname in sorted(f for f in os.listdir(out) if f.endswith('.dxf')):
            doc = ezdxf.readfile(os.path.join(out, fname))
            audit = doc.audit()
            if audit.has_errors:
                failed += 1
                print(f'{fname}: audit errors {[str(e.message) for e in audit.errors]}')
            for e in doc.modelspace().query('ACAD_TABLE'):
                tables += 1
                block, ins, heights, widths, grid, formulas, style, title, header = table_record(e)
                sheet = Sheet(grid, formulas)
                for (r, c), f in sorted(formulas.items()):
                    try:
                        v = sheet.value(r, c)
                    except Err as err:
                        v = str(err)
                    want = cell_text(v, PRECISION.get(style, 2))
                    got = grid[r][c]['text']
                    checked_formulas += 1
                    if got != want:
                        failed += 1
                        print(f'{fname}: table {e.dxf.handle} cell ({r}, {c}) {f}: saved {got!r}, evaluated {want!r}')
                for p in check_block(doc, block, heights, widths, grid, title):
                    failed += 1
                    print(f'{fname}: table {e.dxf.handle}: {p}')
    print(f'{tables} tables, {checked_formulas} formulas checked, {failed} problems')
    return 1 if failed or not checked_formulas else 0


sys.exit(main())
