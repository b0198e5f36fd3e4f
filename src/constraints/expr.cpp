// Parsing and evaluating parameter expressions.
#include "constraints/expr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::constraints {

namespace {

// Text becomes a tree by recursive descent, and the tree becomes a number by walking it against a
// ParamEnv. Parser holds one cursor that its methods advance together, with sum calling product,
// product calling factor, and factor reaching primary, which calls sum again for a parenthesis.
// Evaluator parses a parameter's definition at the moment its name is met, so parsing also happens
// in the middle of an evaluation. Values found for names are kept in the environment, which is why
// a definition has to be changed through set_parameter_expression, where that cache is emptied.
// Failures travel upwards as ExprError values.
constexpr std::size_t kMaxText = 1024;
// The outermost sum uses one level itself, so 63 parentheses around a number are accepted and 64
// are refused.
constexpr int kMaxNesting = 64;
// Serves two counts: tree levels in depth_ok, where the root is level 1, and recursion in
// Evaluator, where the root is 0. Both admit 64 levels.
constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxStack = 64;

using Result = std::expected<ExprPtr, ExprError>;

ExprError syntax(std::string detail) { return {ExprError::Kind::Syntax, std::move(detail)}; }
ExprError too_complex() { return {ExprError::Kind::TooComplex, {}}; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }

ExprPtr node(auto v) { return std::make_unique<Expr>(Expr{std::move(v)}); }

// The length of the number token at i: digits and points, then an exponent only when
// a digit follows it.
std::size_t number_length(std::string_view t, std::size_t i) {
  // Points are not counted here, so `1.2.3` is taken as one token and the error can quote it
  // whole.
  std::size_t j = i;
  while (j < t.size() && (is_digit(t[j]) || t[j] == '.')) ++j;
  if (j < t.size() && (t[j] == 'e' || t[j] == 'E')) {
    // k looks ahead and j follows only once a digit is found. `2e+3` therefore has length 4, while
    // `2e` has length 1 and leaves the `e` to be reported as unexpected.
    std::size_t k = j + 1;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
    if (k < t.size() && is_digit(t[k])) {
      while (k < t.size() && is_digit(t[k])) ++k;
      j = k;
    }
  }
  return j - i;
}

// Does not check that the first character may start a name; callers test is_name_start before
// calling.
std::size_t name_length(std::string_view t, std::size_t i) {
  std::size_t j = i;
  while (j < t.size() && is_name_char(t[j])) ++j;
  return j - i;
}

// The text is only viewed, so it must outlive the parser. After an error the cursor stays where it
// stopped and nesting may stay raised, so a parser serves for one parse.
struct Parser {
  std::string_view t;
  std::size_t i = 0;
  int nesting = 0;

  void skip() {
    while (i < t.size() && is_space(t[i])) ++i;
  }
  Result sum() {
    // Tested before descending, so hostile or accidental runs of parentheses end in an error and
    // not in an exhausted call stack.
    if (++nesting > kMaxNesting) return std::unexpected(too_complex());
    auto left = product();
    if (!left) return left;
    for (;;) {
      skip();
      if (i >= t.size() || (t[i] != '+' && t[i] != '-')) break;
      const char op = t[i++];
      auto right = product();
      if (!right) return right;
      // The tree so far becomes the left child, which makes operators group to the left: 2-3-4 is
      // (2-3)-4 = -5. Each further operator also makes the tree one level deeper.
      left = node(Expr::Binary{op, std::move(*left), std::move(*right)});
    }
    --nesting;
    return left;
  }
  Result product() {
    auto left = factor();
    if (!left) return left;
    for (;;) {
      skip();
      if (i >= t.size() || (t[i] != '*' && t[i] != '/')) break;
      const char op = t[i++];
      auto right = factor();
      if (!right) return right;
      left = node(Expr::Binary{op, std::move(*left), std::move(*right)});
    }
    return left;
  }
  Result factor() {
    skip();
    // A sign is read below product, so it may follow an operator, as in `2*-3`, and it may be
    // repeated.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
      const char sign = t[i++];
      // Signs draw on the same limit as parentheses, because each one is a recursive call. A plus
      // counts too, although it adds no node.
      if (++nesting > kMaxNesting) return std::unexpected(too_complex());
      auto inner = factor();
      --nesting;
      if (!inner || sign == '+') return inner;
      return node(Expr::Negate{std::move(*inner)});
    }
    return primary();
  }
  Result primary() {
    skip();
    if (i >= t.size()) return std::unexpected(syntax("unexpected end"));
    const char c = t[i];
    if (c == '(') {
      ++i;
      auto inner = sum();
      if (!inner) return inner;
      skip();
      if (i >= t.size() || t[i] != ')') return std::unexpected(syntax("missing `)`"));
      ++i;
      return inner;
    }
    if (is_digit(c) || c == '.') {
      const std::size_t n = number_length(t, i);
      // strtod needs a terminated string, which a view into the text does not give.
      const std::string run(t.substr(i, n));
      i += n;
      char* end = nullptr;
      const double v = std::strtod(run.c_str(), &end);
      // strtod must use up the whole run: for `1.2.3` it stops at the second point. An overflowing
      // `1e999` passes here as infinity and is refused later by eval.
      if (end != run.c_str() + run.size() || run.find('.') != run.rfind('.') || run == ".")
        return std::unexpected(syntax(fmt::format("bad number `{}`", run)));
      return node(Expr::Number{v});
    }
    if (is_name_start(c)) {
      const std::size_t n = name_length(t, i);
      std::string name(t.substr(i, n));
      i += n;
      // The whole token is compared, in any letter case, so `PI` is the constant while `pi2`
      // remains a parameter name.
      if (base::ascii_iequal(name, "pi")) return node(Expr::Number{std::numbers::pi});
      return node(Expr::Name{std::move(name)});
    }
    // One whole UTF-8 character names what was unexpected.
    std::size_t n = 1;
    while (i + n < t.size() && (static_cast<unsigned char>(t[i + n]) & 0xC0) == 0x80) ++n;
    return std::unexpected(syntax(fmt::format("unexpected `{}`", t.substr(i, n))));
  }
};

// Operator chains are built in a loop and never raise nesting, so depth needs this separate check:
// 64 ones joined by `+` give depth 64 and pass, 65 do not. The walk stops at the limit, so its own
// recursion is bounded.
bool depth_ok(const Expr& e, int level) {
  if (level > kMaxDepth) return false;
  return std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Expr::Negate>) return depth_ok(*v.child, level + 1);
        else if constexpr (std::is_same_v<V, Expr::Binary>)
          return depth_ok(*v.left, level + 1) && depth_ok(*v.right, level + 1);
        else return true;
      },
      e.v);
}

// The stack lists the names whose definitions are being evaluated at this moment, which is how a
// cycle is recognised. The depth d runs on through definitions and does not restart in each one.
struct Evaluator {
  ParamEnv& env;
  std::vector<std::string> stack;

  std::expected<double, ExprError> name(const std::string& n, int d) {
    if (d >= kMaxDepth) return std::unexpected(too_complex());
    // A cached value answers first, without parsing. A name still being evaluated is not cached
    // yet, so this cannot hide a cycle.
    if (auto it = env.values.find(n); it != env.values.end()) return it->second;
    for (const std::string& s : stack)
      if (s == n) return std::unexpected(ExprError{ExprError::Kind::SelfReference, n});
    if (stack.size() >= kMaxStack) return std::unexpected(too_complex());
    auto def = env.definitions.find(n);
    if (def == env.definitions.end()) return std::unexpected(ExprError{ExprError::Kind::UnknownParameter, n});
    auto tree = parse_expression(def->second);
    if (!tree) return std::unexpected(tree.error());
    stack.push_back(n);
    auto v = eval(**tree, d);
    // eval reports failure by value, so the name is taken off again after a failed evaluation as
    // well.
    stack.pop_back();
    // Errors are not cached; a failing definition is parsed and evaluated again at the next
    // request.
    if (v) env.values[n] = *v;
    return v;
  }

  std::expected<double, ExprError> eval(const Expr& e, int d) {
    if (d >= kMaxDepth) return std::unexpected(too_complex());
    std::expected<double, ExprError> r = std::visit(
        [&](const auto& v) -> std::expected<double, ExprError> {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, Expr::Number>) {
            return v.value;
          } else if constexpr (std::is_same_v<V, Expr::Name>) {
            return name(v.name, d + 1);
          } else if constexpr (std::is_same_v<V, Expr::Negate>) {
            auto c = eval(*v.child, d + 1);
            if (!c) return c;
            return -*c;
          } else {
            auto a = eval(*v.left, d + 1);
            // The left error is returned before the right side is looked at, so the leftmost
            // failure is the one reported.
            if (!a) return a;
            auto b = eval(*v.right, d + 1);
            if (!b) return b;
            switch (v.op) {
              case '+': return *a + *b;
              case '-': return *a - *b;
              case '*': return *a * *b;
              default:
                // The parser builds only four operators, so this branch is the division. Negative
                // zero compares equal to 0.0 and is refused too.
                if (*b == 0.0) return std::unexpected(ExprError{ExprError::Kind::DivisionByZero, {}});
                return *a / *b;
            }
          }
        },
        e.v);
    // Checked at every node and not just at the root: 1/(1e308*10) fails, where a check of the
    // final value alone would let 0 through.
    if (r && !std::isfinite(*r)) return std::unexpected(ExprError{ExprError::Kind::NotFinite, {}});
    return r;
  }
};

}  // namespace

std::string ExprError::message() const {
  switch (kind) {
    case Kind::Syntax: return "syntax error: " + payload;
    case Kind::UnknownParameter: return fmt::format("unknown parameter `{}`", payload);
    case Kind::SelfReference: return fmt::format("parameter `{}` refers to itself", payload);
    case Kind::DivisionByZero: return "division by zero";
    case Kind::TooComplex: return "expression too long or too deeply nested";
    case Kind::NotFinite: return "result is not a finite number";
  }
  // Reached only if kind holds a value outside the enumerators.
  return {};
}

std::expected<ExprPtr, ExprError> parse_expression(std::string_view text) {
  if (text.size() > kMaxText) return std::unexpected(too_complex());
  if (base::trim_unicode(text).empty()) return std::unexpected(syntax("empty expression"));
  Parser p{text};
  auto tree = p.sum();
  if (!tree) return tree;
  p.skip();
  // sum stops at the first character it cannot use and does not call that an error; what is left
  // is rejected here, as the `4` in `3 4`.
  if (p.i < text.size())
    return std::unexpected(syntax(fmt::format("unexpected `{}`", base::trim_unicode(text.substr(p.i)))));
  if (!depth_ok(**tree, 1)) return std::unexpected(too_complex());
  return tree;
}

// Parameter values worked out on the way stay in env, so later calls with the same environment
// reuse them.
std::expected<double, ExprError> evaluate_expression(ParamEnv& env, std::string_view text) {
  auto tree = parse_expression(text);
  if (!tree) return std::unexpected(tree.error());
  return Evaluator{env, {}}.eval(**tree, 0);
}

std::expected<double, ExprError> parameter_value(ParamEnv& env, const std::string& name) {
  return Evaluator{env, {}}.name(name, 0);
}

void set_parameter_expression(ParamEnv& env, const std::string& name, std::string text) {
  env.definitions[name] = std::move(text);
  // No record is kept of which value depends on which definition, so all of them go. With h
  // defined as `w * 2`, a new w would otherwise leave the old h in place.
  env.values.clear();
}

bool is_valid_parameter_name(std::string_view name) {
  // `pi` is refused in any letter case because the parser would read it as the constant and never
  // reach the parameter.
  if (name.empty() || name.size() > 64 || !is_name_start(name[0]) || base::ascii_iequal(name, "pi")) return false;
  for (char c : name)
    if (!is_name_char(c)) return false;
  return true;
}

// Looks at this tree only and does not follow the names into their definitions. `pi` does not
// appear, since the parser has already made it a number.
std::vector<std::string> expression_names(const Expr& e) {
  std::vector<std::string> out;
  // A lambda cannot refer to itself by name, so it receives itself as the first argument.
  auto walk = [&](auto& self, const Expr& x) -> void {
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, Expr::Name>) {
            if (std::find(out.begin(), out.end(), v.name) == out.end()) out.push_back(v.name);
          } else if constexpr (std::is_same_v<V, Expr::Negate>) {
            self(self, *v.child);
          } else if constexpr (std::is_same_v<V, Expr::Binary>) {
            self(self, *v.left);
            self(self, *v.right);
          }
        },
        x.v);
  };
  walk(walk, e);
  return out;
}

// Cuts the text with the parser's own token scanners but does not parse it, so text with syntax
// errors is handled as well. The comparison is case-sensitive.
std::string rename_in_expression(std::string_view text, std::string_view old_name, std::string_view new_name) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    // Taking a number whole keeps the `e` of `2e3` from being mistaken for a parameter called `e`.
    if (is_digit(text[i]) || text[i] == '.') n = number_length(text, i);
    else if (is_name_start(text[i])) n = name_length(text, i);
    const std::string_view tok = text.substr(i, n);
    out += (is_name_start(text[i]) && tok == old_name) ? new_name : tok;
    i += n;
  }
  return out;
}

std::string format_expr_number(double v) {
  std::string s = fmt::format("{:.6f}", v);
  // Infinity and NaN are printed without a point and skip the trimming. With a point, the loop
  // over zeros ends there at the latest, so 100.000000 becomes `100` and keeps its own zeros.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

}  // namespace quodra::constraints
