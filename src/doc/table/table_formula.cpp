// Tokeniser, parser and evaluator of table cell formulas.
#include "doc/table/table_formula.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/detail/digits.h"

namespace quodra::doc {

namespace {

using Expr = FormulaExpr;
using ExprPtr = std::unique_ptr<FormulaExpr>;
using Parsed = std::expected<ExprPtr, FormulaError>;

// Accepts ASCII letters only, whatever the locale, so the bytes of a character such as "é" can
// never become part of a name or a reference.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_punct(char c) {
  switch (c) {
    case '(': case ')': case '*': case '+': case ',': case '-': case '/': case ':': case ';': case '^': return true;
    default: return false;
  }
}

// Wraps one node kind into an owned tree node; the type of the argument decides which alternative
// of the variant is set.
template <class N>
ExprPtr make(N n) {
  return std::make_unique<Expr>(Expr{std::move(n)});
}

struct FunctionName {
  std::string_view name;
  FormulaFunction function;
};
// Names are compared without regard to case. Two spellings lead to Average, so a function name
// cannot be recovered from the enum value alone.
constexpr FunctionName kFunctions[] = {
    {"sum", FormulaFunction::Sum},     {"average", FormulaFunction::Average}, {"avg", FormulaFunction::Average},
    {"count", FormulaFunction::Count}, {"min", FormulaFunction::Min},         {"max", FormulaFunction::Max},
    {"abs", FormulaFunction::Abs},     {"round", FormulaFunction::Round},
};

// The evaluator indexes args[0] for Abs and Round without looking, so this check at parse time is
// what guarantees that the argument exists. The remaining functions need at least one argument,
// which makes "sum()" a syntax error.
bool arity_fits(FormulaFunction f, std::size_t n) {
  switch (f) {
    case FormulaFunction::Abs: return n == 1;
    case FormulaFunction::Round: return n == 1 || n == 2;
    default: return n >= 1;
  }
}

// Recursive descent over the token list; every nesting level is counted so that a
// deeply nested formula fails with a limit instead of exhausting the stack.
class Parser {
 public:
  // The text must be the very one the tokens were cut from, because call() reads function names
  // back through their byte offsets. Only a view is kept, so the text has to outlive the parser.
  Parser(std::string_view text, std::vector<FormulaToken> tokens) : text_(text), tokens_(std::move(tokens)) {}

  std::expected<FormulaExpr, FormulaError> parse() {
    Parsed e = sum();
    if (!e) return std::unexpected(e.error());
    // A complete expression may still leave tokens behind: "1 2" stops after the 1 and "#REF:A1"
    // stops before the colon. Both are refused here.
    if (pos_ < tokens_.size()) return std::unexpected(FormulaError::Syntax);
    return std::move(**e);
  }

 private:
  const FormulaToken* peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }
  bool at_punct(char c) const {
    const FormulaToken* t = peek();
    return t && t->kind == FormulaToken::Kind::Punct && t->punct == c;
  }

  // Builds one left-associative level: each operator is consumed, then the next operand is read by
  // the given member function. Both levels share the loop and differ only in their operators and
  // in the operand parser.
  Parsed chain(Parsed (Parser::*operand)(), char op1, char op2) {
    Parsed first = (this->*operand)();
    if (!first) return first;
    Expr::Chain c;
    while (at_punct(op1) || at_punct(op2)) {
      const char op = tokens_[pos_++].punct;
      Parsed next = (this->*operand)();
      if (!next) return next;
      c.rest.emplace_back(op, std::move(*next));
    }
    // A lone operand is passed up without a wrapper. gather() depends on this: in SUM(B1) the
    // argument must still be a Cell node so that text in B1 is skipped, whereas SUM(B1+0) holds a
    // Chain and fails with Value on the same text.
    if (c.rest.empty()) return first;
    c.first = std::move(*first);
    return make(std::move(c));
  }

  Parsed sum() {
    // The outermost expression already takes one level, each parenthesis takes one more, and a
    // call takes two: its own and that of the argument being read. Hence 31 nested parentheses
    // pass and 32 fail.
    if (++depth_ > kMaxFormulaDepth) return std::unexpected(FormulaError::Limit);
    Parsed e = chain(&Parser::product, '+', '-');
    // The level is given back only on success; an error ends the whole parse, so the counter is
    // not read again.
    if (e) --depth_;
    return e;
  }
  Parsed product() { return chain(&Parser::power, '*', '/'); }

  // Both sides of "^" are read by unary(), so a sign binds tighter than the power: "-2^2" is
  // (-2)^2 = 4 and "2^-2" is 0.25. The operands stay in written order, and the evaluator applies
  // them from the right.
  Parsed power() {
    Parsed first = unary();
    if (!first) return first;
    if (!at_punct('^')) return first;
    Expr::Power p;
    p.operands.push_back(std::move(*first));
    while (at_punct('^')) {
      ++pos_;
      Parsed next = unary();
      if (!next) return next;
      p.operands.push_back(std::move(*next));
    }
    return make(std::move(p));
  }

  Parsed unary() {
    // Signs are consumed in a loop rather than by recursion, so they have a count of their own and
    // do not use up nesting depth. Only the parity of the minus signs matters: "--1" yields a
    // plain Number node and "---1" a single Negate.
    std::size_t signs = 0;
    bool negate = false;
    while (at_punct('+') || at_punct('-')) {
      if (++signs > kMaxFormulaDepth) return std::unexpected(FormulaError::Limit);
      negate ^= tokens_[pos_++].punct == '-';
    }
    Parsed p = primary();
    if (!p || !negate) return p;
    return make(Expr::Negate{std::move(*p)});
  }

  Parsed primary() {
    const FormulaToken* t = peek();
    if (!t) return std::unexpected(FormulaError::Syntax);
    switch (t->kind) {
      case FormulaToken::Kind::Number: ++pos_; return make(Expr::Number{t->number});
      case FormulaToken::Kind::RefMarker: ++pos_; return make(Expr::RefError{});
      case FormulaToken::Kind::Reference: return reference();
      case FormulaToken::Kind::Name: return call();
      case FormulaToken::Kind::Punct: break;
    }
    // Of the punctuation, only an opening parenthesis can begin an operand here, since unary() has
    // already taken the signs. The inner expression is returned as it is, so parentheses leave no
    // trace in the tree.
    if (t->punct != '(') return std::unexpected(FormulaError::Syntax);
    ++pos_;
    Parsed inner = sum();
    if (!inner) return inner;
    if (!at_punct(')')) return std::unexpected(FormulaError::Syntax);
    ++pos_;
    return inner;
  }

  Parsed reference() {
    const CellRef a = tokens_[pos_++].ref;
    // A range is formed only when a colon directly follows a reference token; blanks between them
    // do not matter because they produce no tokens.
    if (!at_punct(':')) return make(Expr::Cell{a});
    ++pos_;
    const FormulaToken* t = peek();
    // A range whose second end is "#REF" still parses, and evaluates to the Ref error instead of a
    // syntax error.
    if (t && t->kind == FormulaToken::Kind::RefMarker) {
      ++pos_;
      return make(Expr::RefError{});
    }
    if (!t || t->kind != FormulaToken::Kind::Reference) return std::unexpected(FormulaError::Syntax);
    const CellRef b = t->ref;
    ++pos_;
    // The corners may be typed in any order. "C3:C1" has rows 2 and 0 and becomes rows 0 to 2,
    // which gives the ordered range that the size and bounds checks rely on.
    return make(Expr::Range{{std::min(a.row, b.row), std::min(a.col, b.col), std::max(a.row, b.row),
                             std::max(a.col, b.col)}});
  }

  Parsed call() {
    const FormulaToken& name = tokens_[pos_++];
    // The token carries no spelling, only its span, so the word is cut out of the text again. A
    // word that is no known function, or that has no parenthesis after it, is a syntax error.
    const std::string_view word = text_.substr(name.start, name.end - name.start);
    const FunctionName* f = nullptr;
    for (const FunctionName& fn : kFunctions)
      if (base::ascii_iequal(word, fn.name)) f = &fn;
    if (!f || !at_punct('(')) return std::unexpected(FormulaError::Syntax);
    ++pos_;
    if (++depth_ > kMaxFormulaDepth) return std::unexpected(FormulaError::Limit);
    Expr::Call c;
    c.function = f->function;
    // An empty argument list gets through the loop stage and is then turned down by arity_fits().
    if (at_punct(')')) {
      ++pos_;
    } else {
      for (;;) {
        Parsed arg = sum();
        if (!arg) return arg;
        c.args.push_back(std::move(*arg));
        if (at_punct(',') || at_punct(';')) {
          // The count is tested only when another separator follows, so exactly kMaxFormulaArgs
          // arguments are accepted and the separator after the last of them is the one refused.
          if (c.args.size() >= kMaxFormulaArgs) return std::unexpected(FormulaError::Limit);
          ++pos_;
          continue;
        }
        if (!at_punct(')')) return std::unexpected(FormulaError::Syntax);
        ++pos_;
        break;
      }
    }
    --depth_;
    if (!arity_fits(c.function, c.args.size())) return std::unexpected(FormulaError::Syntax);
    return make(std::move(c));
  }

  std::string_view text_;
  std::vector<FormulaToken> tokens_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
};

// Needs an ordered range, or the subtractions would wrap around. Overflow is found by division
// before multiplying. The largest range that can be typed, 9999999 rows by 18278 columns, is about
// 1.8e11 cells and fits in 64 bits.
std::uint64_t range_cells(const CellRange& r, bool& overflow) {
  const std::uint64_t rows = r.last_row - r.first_row + 1, cols = r.last_col - r.first_col + 1;
  if (rows != 0 && cols > UINT64_MAX / rows) {
    overflow = true;
    return UINT64_MAX;
  }
  return rows * cols;
}

// A1:Z10000 covers 10000 × 26 = 260000 cells and is too large; a range of exactly kMaxRangeCells
// is still accepted.
bool range_too_large(const CellRange& r) {
  bool overflow = false;
  return range_cells(r, overflow) > kMaxRangeCells || overflow;
}

// Turns infinity and NaN into the Value error, for instance after an overflowing product or a
// negative base with a fractional exponent.
FormulaResult finite_or_value(double v) {
  if (!std::isfinite(v)) return std::unexpected(FormulaError::Value);
  return v;
}

// std::round already rounds halves away from zero.
double round_half_away(double v) { return std::round(v); }

// The numbers that aggregate arguments contribute; the first error ends the walk.
std::optional<FormulaError> gather(const FormulaContext& ctx, std::span<const FormulaExpr* const> args,
                                   std::vector<double>& numbers) {
  // A blank or textual cell adds nothing to the list, not even a zero, so an average divides by
  // the number of numeric cells only.
  auto add_cell = [&](std::uint64_t row, std::uint64_t col) -> std::optional<FormulaError> {
    const CellValue v = formula_cell_value(ctx, row, col);
    if (v.kind == CellValue::Kind::Error) return v.error;
    if (v.kind == CellValue::Kind::Number) numbers.push_back(v.number);
    return std::nullopt;
  };
  for (const FormulaExpr* a : args) {
    // Cells and ranges written directly as arguments are read leniently, while any other argument
    // is evaluated as an expression and must produce a number.
    if (const auto* c = std::get_if<Expr::Cell>(&a->node)) {
      if (auto e = add_cell(c->ref.row, c->ref.col)) return e;
    } else if (const auto* r = std::get_if<Expr::Range>(&a->node)) {
      // The size limit goes first so that a huge range fails the same way in any table.
      if (range_too_large(r->range)) return FormulaError::Limit;
      // Testing the last corner is enough, because the range is ordered and its first corner
      // cannot lie further out.
      if (r->range.last_row >= ctx.rows || r->range.last_col >= ctx.cols) return FormulaError::Ref;
      for (std::uint64_t row = r->range.first_row; row <= r->range.last_row; ++row)
        for (std::uint64_t col = r->range.first_col; col <= r->range.last_col; ++col)
          if (auto e = add_cell(row, col)) return e;
    } else {
      const FormulaResult v = evaluate_formula(ctx, *a);
      if (!v) return v.error();
      numbers.push_back(*v);
    }
  }
  return std::nullopt;
}

FormulaResult aggregate(const FormulaContext& ctx, FormulaFunction f, std::span<const FormulaExpr* const> args) {
  std::vector<double> numbers;
  // Gathering comes first for each function, so even a count fails when one of its cells holds an
  // error.
  if (auto e = gather(ctx, args, numbers)) return std::unexpected(*e);
  double total = 0;
  for (double v : numbers) total += v;
  double out = 0;
  switch (f) {
    case FormulaFunction::Average:
      // With no numbers an average would divide by zero and reports that, while the minimum and
      // maximum of nothing are 0 and so is the sum.
      if (numbers.empty()) return std::unexpected(FormulaError::DivZero);
      out = total / static_cast<double>(numbers.size());
      break;
    case FormulaFunction::Count: out = static_cast<double>(numbers.size()); break;
    case FormulaFunction::Min:
      out = numbers.empty() ? 0.0 : *std::min_element(numbers.begin(), numbers.end());
      break;
    case FormulaFunction::Max:
      out = numbers.empty() ? 0.0 : *std::max_element(numbers.begin(), numbers.end());
      break;
    default: out = total; break;
  }
  return finite_or_value(out);
}

}  // namespace

std::string_view formula_error_text(FormulaError e) {
  switch (e) {
    case FormulaError::Syntax: return "#SYNTAX";
    case FormulaError::Ref: return "#REF";
    case FormulaError::Cycle: return "#CYCLE";
    case FormulaError::DivZero: return "#DIV/0";
    case FormulaError::Value: return "#VALUE";
    case FormulaError::Limit: return "#LIMIT";
  }
  return "#SYNTAX";
}

// The smaller of the two row counts is used, so a row of cells without a height lies outside the
// grid and references to it give Ref. The context only points at the table and the results; both
// must outlive it.
FormulaContext formula_context(const Table& t, const std::unordered_map<CellRef, FormulaResult, CellRefHash>* results) {
  return {&t, results, std::min<std::uint64_t>(t.cells.size(), t.row_heights.size()), t.col_widths.size()};
}

std::optional<std::uint64_t> column_index_from_letters(std::string_view letters) {
  // Three letters at most keep the value small: "ZZZ" gives 18277, so the arithmetic below cannot
  // overflow.
  if (letters.empty() || letters.size() > 3) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : letters) {
    if (!is_letter(c)) return std::nullopt;
    // Letters count from 1 to 26 with no zero digit. "AA" gives 1 × 26 + 1 = 27, and taking one
    // off at the end yields the zero-based index 26.
    v = v * 26 + static_cast<std::uint64_t>(base::ascii_upper(c) - 'A' + 1);
  }
  return v - 1;
}

// Dollar signs are dropped wherever they stand, so "$B$2" and "B2" give the same position and the
// result does not tell them apart.
std::optional<CellRef> parse_cell_reference(std::string_view text) {
  std::string s;
  for (char c : base::trim_unicode(text))
    if (c != '$') s.push_back(c);
  const std::size_t digit = s.find_first_of("0123456789");
  if (digit == std::string::npos) return std::nullopt;
  const std::string_view letters = std::string_view(s).substr(0, digit), number = std::string_view(s).substr(digit);
  // Everything from the first digit on must be a digit, which refuses "A1B". Seven digits at most
  // bound the row to 9999999.
  if (number.empty() || number.size() > 7 || !std::all_of(number.begin(), number.end(), detail::is_digit))
    return std::nullopt;
  const std::optional<std::uint64_t> col = column_index_from_letters(letters);
  if (!col) return std::nullopt;
  std::uint64_t row = 0;
  for (char c : number) row = row * 10 + static_cast<std::uint64_t>(c - '0');
  // Rows are written from 1, so "A0" names no cell, and the subtraction below would wrap around
  // without this test.
  if (row < 1) return std::nullopt;
  return CellRef{row - 1, *col};
}

std::string format_cell_reference(std::uint64_t row, std::uint64_t col) {
  std::string letters;
  for (;;) {
    letters.push_back(static_cast<char>('A' + col % 26));
    if (col < 26) break;
    // The extra minus one is the counterpart of the missing zero digit. Column 26 first pushes
    // "A", becomes 26 / 26 - 1 = 0 and pushes a second "A", giving "AA". Letters come out last
    // first and are reversed afterwards.
    col = col / 26 - 1;
  }
  std::reverse(letters.begin(), letters.end());
  return letters + std::to_string(row + 1);
}

// Spans are byte offsets into the given text and leave out the blanks between tokens. Tokens are
// not checked against each other here; their order is the parser's concern.
std::optional<std::vector<FormulaToken>> tokenize_table_formula(std::string_view text) {
  std::vector<FormulaToken> out;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    FormulaToken t;
    t.start = i;
    // Only space and tab separate tokens; a line break within the formula makes it fail.
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '#') {
      if (n - i < 4 || !base::ascii_iequal(text.substr(i + 1, 3), "REF")) return std::nullopt;
      t.kind = FormulaToken::Kind::RefMarker;
      i += 4;
    } else if (is_punct(c)) {
      t.kind = FormulaToken::Kind::Punct;
      t.punct = c;
      ++i;
    } else if (detail::is_digit(c) || c == '.') {
      std::size_t j = i;
      while (j < n && (detail::is_digit(text[j]) || text[j] == '.')) ++j;
      // The exponent is taken only when a digit follows it. "1e3" is one number, while "1e" is the
      // number 1 followed by the name "e", which the parser then rejects.
      if (j < n && (text[j] == 'e' || text[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
        if (k < n && detail::is_digit(text[k])) {
          while (k < n && detail::is_digit(text[k])) ++k;
          j = k;
        }
      }
      const std::optional<double> v = base::parse_decimal_real(text.substr(i, j - i));
      if (!v) return std::nullopt;
      t.kind = FormulaToken::Kind::Number;
      t.number = *v;
      i = j;
    } else if (is_letter(c) || c == '$') {
      std::size_t j = i;
      while (j < n && (is_letter(text[j]) || detail::is_digit(text[j]) || text[j] == '_' || text[j] == '$')) ++j;
      const std::string_view word = text.substr(i, j - i);
      const std::size_t first = word.find_first_not_of('$');
      // A reference is tried before a name, so up to three letters followed by digits are always
      // read as a cell: "SUM1" is column SUM, row 1. Words of letters alone become names, and
      // whether such a function exists is decided in call().
      const std::optional<CellRef> ref = parse_cell_reference(word);
      if (ref && first != std::string_view::npos && is_letter(word[first])) {
        t.kind = FormulaToken::Kind::Reference;
        t.ref = *ref;
      } else if (std::all_of(word.begin(), word.end(), is_letter)) {
        t.kind = FormulaToken::Kind::Name;
      } else {
        return std::nullopt;
      }
      i = j;
    } else {
      return std::nullopt;
    }
    t.end = i;
    out.push_back(t);
  }
  return out;
}

std::expected<FormulaExpr, FormulaError> parse_table_formula(std::string_view text) {
  std::string_view body = base::trim_unicode(text);
  // Only one equals sign is dropped; a second one is not a token and makes "==1" a syntax error.
  if (!body.empty() && body.front() == '=') body.remove_prefix(1);
  // The length is tested before tokenising, so an overlong text reports Limit even if it is also
  // malformed. The outer white space is gone by then, but blanks inside the formula count.
  if (base::first_chars(body, kMaxFormulaChars).size() < body.size()) return std::unexpected(FormulaError::Limit);
  std::optional<std::vector<FormulaToken>> tokens = tokenize_table_formula(body);
  if (!tokens) return std::unexpected(FormulaError::Syntax);
  // The tree holds numbers, positions and operators but no views, so it may outlive the text it
  // was parsed from.
  return Parser(body, std::move(*tokens)).parse();
}

bool collect_formula_ranges(const FormulaExpr& e, std::vector<CellRange>& out) {
  return std::visit(
      [&](const auto& n) -> bool {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, Expr::Cell>) {
          // A single cell is reported as a range of one cell, so callers handle one shape only.
          out.push_back({n.ref.row, n.ref.col, n.ref.row, n.ref.col});
        } else if constexpr (std::is_same_v<N, Expr::Range>) {
          // Only the size is tested, not whether the range lies in the table. Ranges appended
          // before a failure stay in the output.
          if (range_too_large(n.range)) return false;
          out.push_back(n.range);
        } else if constexpr (std::is_same_v<N, Expr::Negate>) {
          return collect_formula_ranges(*n.operand, out);
        } else if constexpr (std::is_same_v<N, Expr::Chain>) {
          if (!collect_formula_ranges(*n.first, out)) return false;
          for (const auto& [op, operand] : n.rest)
            if (!collect_formula_ranges(*operand, out)) return false;
        } else if constexpr (std::is_same_v<N, Expr::Power>) {
          for (const auto& operand : n.operands)
            if (!collect_formula_ranges(*operand, out)) return false;
        } else if constexpr (std::is_same_v<N, Expr::Call>) {
          for (const auto& arg : n.args)
            if (!collect_formula_ranges(*arg, out)) return false;
        }
        return true;
      },
      e.node);
}

CellValue formula_cell_value(const FormulaContext& ctx, std::uint64_t row, std::uint64_t col) {
  auto error = [](FormulaError e) { return CellValue{CellValue::Kind::Error, 0.0, e}; };
  if (row >= ctx.rows || col >= ctx.cols) return error(FormulaError::Ref);
  // A computed result takes precedence over the cell's own text, which may still show an earlier
  // value.
  if (ctx.results) {
    if (auto it = ctx.results->find({row, col}); it != ctx.results->end()) {
      if (!it->second) return error(it->second.error());
      return {CellValue::Kind::Number, *it->second, FormulaError::Syntax};
    }
  }
  const std::vector<TableCell>& cells = ctx.table->cells[row];
  // A row may hold fewer cells than the grid has columns; the missing ones read as blank, not as
  // an error.
  if (col >= cells.size()) return {};
  const TableCell& cell = cells[col];
  // A formula cell with no result yet reads as a cycle. Formulas must therefore be evaluated after
  // the cells they refer to, with their results put in the map first.
  if (cell.formula) return error(FormulaError::Cycle);
  std::string_view text = base::trim_unicode(cell.text);
  if (text.empty() || text.size() > 64) return {};
  double scale = 1.0;
  if (text.back() == '%') {
    text.remove_suffix(1);
    scale = 0.01;
  }
  std::string digits;
  // Spaces and commas are treated as grouping marks and removed, so "1,234" reads as 1234 and
  // "1,5" as 15, not 1.5.
  for (char c : text)
    if (c != ' ' && c != ',') digits.push_back(c);
  const std::optional<double> v = base::parse_decimal_real(digits);
  if (!v || !std::isfinite(*v * scale)) return {};
  return {CellValue::Kind::Number, *v * scale, FormulaError::Syntax};
}

FormulaResult evaluate_aggregate(const FormulaContext& ctx, FormulaFunction f,
                                 const std::vector<std::unique_ptr<FormulaExpr>>& args) {
  // Borrows the argument nodes for the duration of the call; the expression keeps ownership.
  std::vector<const FormulaExpr*> raw;
  raw.reserve(args.size());
  for (const auto& a : args) raw.push_back(a.get());
  return aggregate(ctx, f, raw);
}

FormulaResult evaluate_formula(const FormulaContext& ctx, const FormulaExpr& e) {
  return std::visit(
      [&](const auto& n) -> FormulaResult {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, Expr::Number>) {
          // A literal is returned unchecked: "1e999" alone stays infinite, whereas "1e999+0" goes
          // through the chain and ends as a Value error.
          return n.value;
        } else if constexpr (std::is_same_v<N, Expr::Cell>) {
          const CellValue v = formula_cell_value(ctx, n.ref.row, n.ref.col);
          if (v.kind == CellValue::Kind::Error) return std::unexpected(v.error);
          if (v.kind == CellValue::Kind::Number) return v.number;
          // A blank or missing cell counts 0; text that is no number cannot be computed with.
          const auto& rows = ctx.table->cells;
          // The value alone does not separate blank from textual, so the cell is looked up again,
          // and the row may be too short to contain it.
          const bool exists = n.ref.row < rows.size() && n.ref.col < rows[n.ref.row].size();
          if (exists && !base::trim_unicode(rows[n.ref.row][n.ref.col].text).empty())
            return std::unexpected(FormulaError::Value);
          return 0.0;
        } else if constexpr (std::is_same_v<N, Expr::Range>) {
          // A range used as an operand stands for its sum. The node itself is passed as the single
          // argument, so that C1:C3*2 over 2, 3 and 4 gives 9 × 2 = 18.
          const FormulaExpr* self = &e;
          return aggregate(ctx, FormulaFunction::Sum, std::span<const FormulaExpr* const>(&self, 1));
        } else if constexpr (std::is_same_v<N, Expr::RefError>) {
          return std::unexpected(FormulaError::Ref);
        } else if constexpr (std::is_same_v<N, Expr::Negate>) {
          const FormulaResult v = evaluate_formula(ctx, *n.operand);
          if (!v) return v;
          return -*v;
        } else if constexpr (std::is_same_v<N, Expr::Chain>) {
          FormulaResult acc = evaluate_formula(ctx, *n.first);
          if (!acc) return acc;
          double v = *acc;
          for (const auto& [op, operand] : n.rest) {
            const FormulaResult x = evaluate_formula(ctx, *operand);
            if (!x) return x;
            switch (op) {
              case '+': v += *x; break;
              case '-': v -= *x; break;
              case '*': v *= *x; break;
              default:
                // The comparison also holds for negative zero, so "1/-0" reports a division by
                // zero just as "1/0" does.
                if (*x == 0.0) return std::unexpected(FormulaError::DivZero);
                v /= *x;
                break;
            }
          }
          return finite_or_value(v);
        } else if constexpr (std::is_same_v<N, Expr::Power>) {
          FormulaResult acc = evaluate_formula(ctx, *n.operands.back());
          if (!acc) return acc;
          double v = *acc;
          // Works from the last operand to the first: for 2^3^2 it starts with 2, forms 3^2 = 9,
          // then 2^9 = 512. If several operands fail, the error of the rightmost one is returned.
          for (std::size_t i = n.operands.size() - 1; i-- > 0;) {
            const FormulaResult x = evaluate_formula(ctx, *n.operands[i]);
            if (!x) return x;
            v = std::pow(*x, v);
          }
          return finite_or_value(v);
        } else {
          switch (n.function) {
            case FormulaFunction::Abs: {
              const FormulaResult v = evaluate_formula(ctx, *n.args[0]);
              if (!v) return v;
              return std::fabs(*v);
            }
            case FormulaFunction::Round: {
              const FormulaResult x = evaluate_formula(ctx, *n.args[0]);
              if (!x) return x;
              double digits = 0;
              if (n.args.size() > 1) {
                const FormulaResult d = evaluate_formula(ctx, *n.args[1]);
                if (!d) return d;
                // The digit count is rounded and held between -8 and 8, so asking for 12 digits
                // rounds to 8. NaN is replaced first because clamping cannot order it.
                digits = std::isnan(*d) ? 0.0 : std::clamp(round_half_away(*d), -8.0, 8.0);
              }
              // Scaling by a power of ten above one on either side keeps 1234.5678 to
              // -2 digits exactly 1200.
              const double p = std::pow(10.0, std::fabs(digits));
              const double r = digits >= 0 ? round_half_away(*x * p) / p : round_half_away(*x / p) * p;
              // Scaling can overflow for large inputs: ROUND(1e305,8) forms 1e313, which is
              // infinite and becomes a Value error.
              return finite_or_value(r);
            }
            default: return evaluate_aggregate(ctx, n.function, n.args);
          }
        }
      },
      e.node);
}

}  // namespace quodra::doc
