/*
 * Turns an ssget filter list into a tree of tests and groups, then decides whether an entity's
 * list of code and value pairs satisfies it. Parsing walks the top-level items with one shared
 * cursor, and each group consumes its members recursively up to its own closer. Evaluation
 * descends the tree, and its leaves compare values as wildcard text, numbers, points or plain
 * equal values. The parser gives each Not node exactly one child, and the evaluator relies on
 * that.
 */
#include "engine/lisp/ssget_filter.h"

#include <cmath>
#include <limits>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "base/ascii.h"
#include "engine/lisp/builtins_strings.h"

namespace quodra::lisp {

namespace {

using FilterKind = SsgetFilter::Kind;

std::unexpected<LispError> filter_error(std::string message) {
  return std::unexpected(LispError{std::move(message), false});
}

// Reals are accepted as codes and truncated toward zero, so 8.7 gives 8. NaN becomes 0 and values
// outside the int32 range are clamped first, because casting such a double is undefined behaviour.
// Any other type gives nullopt, which the parser reports as a bad argument.
std::optional<std::int32_t> group_code(const LispValue& car) {
  if (car.tag() == LispTag::Int) return car.as_int();
  if (car.tag() != LispTag::Real) return std::nullopt;
  const double r = car.as_real();
  if (std::isnan(r)) return 0;
  const double t = std::trunc(r);
  if (t <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  if (t >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<std::int32_t>(t);
}

// Only peeks at the item; the caller advances the cursor when this returns true.
bool is_closer(const LispValue& e, std::string_view closer) {
  if (!e.is_list()) return false;
  const LispValue& car = e.cons().car;
  const bool minus4 = (car.tag() == LispTag::Int && car.as_int() == -4) ||
                      (car.tag() == LispTag::Real && car.as_real() == -4.0);
  const LispValue& cdr = e.cons().cdr;
  return minus4 && cdr.tag() == LispTag::Str && base::ascii_iequal(cdr.text(), closer);
}

// `pos` is shared by all recursion levels: a nested term leaves it just past what it consumed, and
// the enclosing group carries on from there.
struct Parser {
  std::vector<LispValue> items;
  std::size_t pos = 0;

  std::expected<SsgetFilter, LispError> term(int depth) {
    // Bounds the recursion, so a deeply nested list ends in an error instead of exhausting the
    // stack.
    if (depth > kSsgetFilterMaxDepth) return filter_error("bad ssget filter: nested too deeply");
    if (pos >= items.size()) return filter_error("bad ssget filter");
    const LispValue e = items[pos++];
    std::optional<std::int32_t> code = e.is_list() ? group_code(e.cons().car) : std::nullopt;
    if (!code) return std::unexpected(lisp_bad_argument_error("ssget filter", e));
    const LispValue& cdr = e.cons().cdr;
    // A plain pair is a complete test with "=" as its operator: (8 . "WALLS") becomes code 8, "=",
    // "WALLS".
    if (*code != -4) return SsgetFilter{FilterKind::Test, "=", *code, cdr, {}};
    if (cdr.tag() != LispTag::Str) return std::unexpected(lisp_bad_argument_error("stringp", cdr));
    std::string op = base::ascii_to_upper(cdr.text());
    struct Group {
      std::string_view opener, closer;
      FilterKind kind;
    };
    static constexpr Group kGroups[] = {{"<AND", "AND>", FilterKind::And},
                                        {"<OR", "OR>", FilterKind::Or},
                                        {"<XOR", "XOR>", FilterKind::Xor},
                                        {"<NOT", "NOT>", FilterKind::Not}};
    for (const Group& g : kGroups) {
      if (op != g.opener) continue;
      std::vector<SsgetFilter> members;
      for (;;) {
        if (pos >= items.size()) return filter_error("bad ssget filter: no " + std::string(g.closer));
        // Only this group's own closer ends it. Reaching the end of the items first is an error,
        // so a group is never closed implicitly.
        if (is_closer(items[pos], g.closer)) {
          ++pos;
          break;
        }
        auto member = term(depth + 1);
        if (!member) return member;
        members.push_back(std::move(*member));
      }
      if (g.kind != FilterKind::Not) return SsgetFilter{g.kind, {}, 0, {}, std::move(members)};
      // Several members under NOT are joined by And first, so NOT over a and b means !(a && b),
      // not !a && !b. An empty NOT wraps an empty And, which is true, and therefore rejects
      // everything.
      SsgetFilter inner = members.size() == 1 ? std::move(members.front())
                                              : SsgetFilter{FilterKind::And, {}, 0, {}, std::move(members)};
      SsgetFilter out{FilterKind::Not, {}, 0, {}, {}};
      out.children.push_back(std::move(inner));
      return out;
    }
    // Any other text is the operator of the group that follows (a closer of an outer
    // group included).
    if (pos >= items.size()) return filter_error("bad ssget filter");
    const LispValue next = items[pos++];
    std::optional<std::int32_t> next_code = next.is_list() ? group_code(next.cons().car) : std::nullopt;
    if (!next_code) return std::unexpected(lisp_bad_argument_error("ssget filter", next));
    return SsgetFilter{FilterKind::Test, std::move(op), *next_code, next.cons().cdr, {}};
  }
};

// Truncates toward zero and saturates. The upper bound literal rounds to 2^63 as a double, so >=
// is needed to keep 2^63 itself out of the cast, where it would overflow.
std::int64_t to_i64(double x) {
  if (std::isnan(x)) return 0;
  const double t = std::trunc(x);
  if (t >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (t <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(t);
}

bool candidate_passes(const LispValue& have, const SsgetFilter& t) {
  const std::string_view op = t.op;
  if (op == "*") return true;
  const LispValue& want = t.value;
  if (have.tag() == LispTag::Str && want.tag() == LispTag::Str) {
    const bool m = lisp_wcmatch_text(lisp_upper_text(have.text()), lisp_upper_text(want.text()));
    // Two texts know only match and no match: any operator other than the three inequalities and
    // "*" counts as a match test.
    return (op == "!=" || op == "/=" || op == "<>") ? !m : m;
  }
  if (have.is_number() && want.is_number()) return filter_compare_numbers(have.number(), want.number(), op);
  if (have.is_list() && want.is_list()) {
    auto p = lisp_value_to_point(have), q = lisp_value_to_point(want);
    if (p && q) {
      std::vector<std::string_view> parts;
      for (std::size_t from = 0;;) {
        const std::size_t comma = op.find(',', from);
        parts.push_back(op.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
      }
      // A point operator may hold one part per axis, and a missing part falls back to the first.
      // ">,>,*" compares x and y and ignores z, while "<" alone applies to all three axes.
      const std::string_view px = parts[0];
      const std::string_view py = parts.size() > 1 ? parts[1] : parts[0];
      const std::string_view pz = parts.size() > 2 ? parts[2] : parts[0];
      return filter_compare_numbers(p->x, q->x, px) && filter_compare_numbers(p->y, q->y, py) &&
             filter_compare_numbers(p->z, q->z, pz);
    }
  }
  constexpr std::uint64_t kBudget = 50000000;
  std::uint64_t budget = kBudget;
  const bool same = lisp_equal(have, want, 0.0, 0, budget);
  // The part of the budget the comparison used is charged as work, at least 1 each time, so cheap
  // comparisons count too.
  lisp_charge_work(std::max<std::uint64_t>(1, kBudget - budget));
  return same;
}

bool test_group(const std::vector<LispValue>& items, const SsgetFilter& t) {
  bool any = false;
  for (const LispValue& it : items) {
    if (!it.is_list()) continue;
    const LispValue& car = it.cons().car;
    if (!car.is_number() || car.number() != static_cast<double>(t.code)) continue;
    any = true;
    // One passing item is enough when a code occurs several times: with values 1 and 2, "/=" 1
    // passes because of the 2.
    if (candidate_passes(it.cons().cdr, t)) return true;
  }
  // A filter for colour 256 (by layer) also keeps the entities that carry no colour.
  if (!any) return t.code == 62 && t.op == "=" && t.value.tag() == LispTag::Int && t.value.as_int() == 256;
  return false;
}

}  // namespace

std::expected<SsgetFilter, LispError> parse_ssget_filter(const LispValue& list) {
  Parser p{lisp_list_to_values(list)};
  // Top-level terms are joined by an implicit And, so an empty list gives a root that accepts
  // every entity.
  SsgetFilter root{FilterKind::And, {}, 0, {}, {}};
  while (p.pos < p.items.size()) {
    auto t = p.term(0);
    if (!t) return std::unexpected(t.error());
    root.children.push_back(std::move(*t));
  }
  return root;
}

// An operator that is not recognised falls back to equality instead of failing.
bool filter_compare_numbers(double a, double b, std::string_view op) {
  const bool recognised = (op.size() == 1 || op.size() == 2) && op.find(' ') == std::string_view::npos;
  if (!recognised) return a == b;
  if (op == "!=" || op == "/=" || op == "<>") return a != b;
  if (op == "<=") return a <= b;
  if (op == ">=") return a >= b;
  // "&=" needs all bits of b set in a, "&" at least one. With a = 5 and b = 6, the common bits are
  // 4, so "&" passes and "&=" does not.
  if (op == "&=") {
    const std::int64_t bb = to_i64(b);
    return (to_i64(a) & bb) == bb;
  }
  if (op == "&") return (to_i64(a) & to_i64(b)) != 0;
  if (op == "<") return a < b;
  if (op == ">") return a > b;
  if (op == "*") return true;
  return a == b;
}

bool ssget_filter_test(const std::vector<LispValue>& items, const SsgetFilter& node) {
  const SsgetFilter* n = &node;
  bool invert = false;
  // Unwraps a chain of Not nodes in a loop, flipping the result once per level, so the switch
  // below never sees a Not.
  while (n->kind == FilterKind::Not) {
    invert = !invert;
    n = &n->children.front();
  }
  bool result = false;
  switch (n->kind) {
    case FilterKind::And:
      result = true;
      for (const SsgetFilter& c : n->children)
        if (!ssget_filter_test(items, c)) {
          result = false;
          break;
        }
      break;
    case FilterKind::Or:
      for (const SsgetFilter& c : n->children)
        if (ssget_filter_test(items, c)) {
          result = true;
          break;
        }
      break;
    case FilterKind::Xor: {
      std::size_t hits = 0;
      for (const SsgetFilter& c : n->children) hits += ssget_filter_test(items, c) ? 1 : 0;
      // Xor means exactly one member holds, not an odd number: three true members give false.
      result = hits == 1;
      break;
    }
    case FilterKind::Test:
      result = test_group(items, *n);
      break;
    case FilterKind::Not:
      break;
  }
  return invert ? !result : result;
}

std::string lisp_upper_text(std::string_view text) {
  icu::UnicodeString u =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  // The root locale keeps the result independent of the user's language; Turkish rules, for
  // instance, would map "i" to a dotted capital.
  u.toUpper(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace quodra::lisp
