// Building, searching and taking apart lists, and the type predicates.
#include <algorithm>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "engine/lisp/builtins.h"

namespace quodra::lisp {

namespace {

// Starting budget for one lisp_equal call; the part that is gone afterwards is charged as work.
constexpr std::uint64_t kEqualBudget = 50000000;

// Exact comparison (tolerance 0) shared by the searching functions. At least one unit is charged
// per call, so a long search over trivial elements still adds up: a budget left at 49999997
// charges 3, an untouched one charges 1.
bool search_equal(const LispValue& a, const LispValue& b) {
  std::uint64_t budget = kEqualBudget;
  bool r = lisp_equal(a, b, 0, 0, budget);
  lisp_charge_work(std::max<std::uint64_t>(1, kEqualBudget - budget));
  return r;
}

// The top-level elements of the list, each equal to the old value replaced by the new
// one; sub-lists are not searched.
std::vector<LispValue> subst_elements(const LispValue& replacement, const LispValue& old, const LispValue& list) {
  std::vector<LispValue> out;
  LispValue cursor = list;
  while (auto e = lisp_pop_car(cursor)) out.push_back(search_equal(*e, old) ? replacement : std::move(*e));
  return out;
}

// Keeps a count within the INT range; a larger one becomes 2147483647 instead of turning negative
// in the cast.
std::int32_t count_cap(std::size_t n) { return static_cast<std::int32_t>(std::min<std::size_t>(n, 2147483647)); }

// Applies the letters from right to left, as the nested calls would run. For "ad" on (1 2 3), d
// gives (2 3) and then a gives 2. Reaching nil early ends the walk with nil, while another atom in
// the way is an error.
LispBuiltinResult lisp_cxr(const Args& a, std::string_view letters) {
  LISP_ARITY(a, 1, 1);
  LispValue v = a[0];
  for (std::size_t i = letters.size(); i-- > 0;) {
    if (v.is_nil()) return LispValue();
    if (!v.is_list()) return bad_type("consp", v);
    // Taken into a separate value first, because the source lies inside the cell that v refers to
    // and overwriting v could release that cell.
    LispValue next = letters[i] == 'a' ? v.cons().car : v.cons().cdr;
    v = std::move(next);
  }
  return v;
}

// Sort key for bi_acad_strlsort. The root locale keeps the result independent of the user's
// language settings, such as the Turkish rules for the letter I.
std::string unicode_lower(std::string_view s) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

}  // namespace

// The letters are those between the c and the r of the function's name, in the same order;
// lisp_cxr does the reversing.
#define CXR(fn, letters) \
  LispBuiltinResult fn(LispContext&, Args& a) { return lisp_cxr(a, letters); }
CXR(bi_car, "a")
CXR(bi_cdr, "d")
CXR(bi_caar, "aa")
CXR(bi_cadr, "ad")
CXR(bi_cdar, "da")
CXR(bi_cddr, "dd")
CXR(bi_caaar, "aaa")
CXR(bi_caadr, "aad")
CXR(bi_cadar, "ada")
CXR(bi_caddr, "add")
CXR(bi_cdaar, "daa")
CXR(bi_cdadr, "dad")
CXR(bi_cddar, "dda")
CXR(bi_cdddr, "ddd")
CXR(bi_cadddr, "addd")
CXR(bi_cddddr, "dddd")
#undef CXR

LispBuiltinResult bi_cons(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 2);
  return lisp_cons(std::move(a[0]), std::move(a[1]));
}
LispBuiltinResult bi_list(LispContext&, Args& a) { return lisp_list_from_values(std::move(a)); }
// Collects the elements of the arguments in one vector and builds a new list from it, the last
// argument included. A nil argument adds no elements, and one improper list fails the call.
LispBuiltinResult bi_append(LispContext&, Args& a) {
  std::vector<LispValue> all;
  for (const LispValue& l : a) {
    if (!lisp_is_proper_list(l)) return bad_type("listp", l);
    std::size_t n = 0;
    for (const LispValue* p = &l; p->is_list(); p = &p->cons().cdr) ++n;
    // Counted and tested before copying, so a list that would pass the cell limit is refused
    // before its elements are gathered. The test adds the elements held so far, this list's length
    // and the cells already alive.
    if (all.size() + n + live_cell_count() > lisp_meters().cell_limit)
      return std::unexpected(LispError{"out of memory: too many list cells", true});
    LispValue cursor = l;
    while (auto e = lisp_pop_car(cursor)) all.push_back(std::move(*e));
  }
  return lisp_list_from_values(std::move(all));
}
LispBuiltinResult bi_reverse(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (!lisp_is_proper_list(a[0])) return bad_type("listp", a[0]);
  LispValue out;
  // Putting each element in front of the result turns the order round: (1 2 3) grows as (1), (2
  // 1), (3 2 1).
  LispValue cursor = a[0];
  while (auto e = lisp_pop_car(cursor)) out = lisp_cons(std::move(*e), std::move(out));
  return out;
}
LispBuiltinResult bi_length(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (!lisp_is_proper_list(a[0])) return bad_type("listp", a[0]);
  std::size_t n = 0;
  for (const LispValue* p = &a[0]; p->is_list(); p = &p->cons().cdr) ++n;
  return LispValue::integer(count_cap(n));
}
// Differs from bi_length in one point: a value that isn't a proper list gives nil, not an error,
// so a routine can use it as a test.
LispBuiltinResult bi_vl_list_length(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (!lisp_is_proper_list(a[0])) return LispValue();
  std::size_t n = 0;
  for (const LispValue* p = &a[0]; p->is_list(); p = &p->cons().cdr) ++n;
  return LispValue::integer(count_cap(n));
}
LispBuiltinResult bi_last(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (!lisp_is_proper_list(a[0])) return bad_type("listp", a[0]);
  LispValue last;
  for (const LispValue* p = &a[0]; p->is_list(); p = &p->cons().cdr) last = p->cons().car;
  return last;
}
// Counts from zero. A negative index and one past the end both give nil; only an index that isn't
// an INT is an error.
LispBuiltinResult bi_nth(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 2);
  if (a[0].tag() != LispTag::Int) return bad_type("fixnump", a[0]);
  std::int32_t n = a[0].as_int();
  if (n < 0) return LispValue();
  LispValue cursor = a[1];
  for (std::int32_t i = 0;; ++i) {
    std::optional<LispValue> e = lisp_pop_car(cursor);
    if (!e) return LispValue();
    if (i == n) return std::move(*e);
  }
}
LispBuiltinResult bi_member(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 2);
  // Returns the rest of the list from the match on, not the element: looking for 2 in (1 2 3)
  // gives (2 3). The pointer walks the argument's own cells, so the result shares them.
  for (const LispValue* p = &a[1]; p->is_list(); p = &p->cons().cdr)
    if (search_equal(p->cons().car, a[0])) return *p;
  return LispValue();
}
LispBuiltinResult bi_assoc(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 2);
  LispValue cursor = a[1];
  // Elements that aren't lists are passed over without an error. The whole matching entry is
  // returned, so the key 2 in ((1 . "a") (2 . "b")) gives (2 . "b").
  while (auto e = lisp_pop_car(cursor))
    if (e->is_list() && search_equal(e->cons().car, a[0])) return std::move(*e);
  return LispValue();
}
// Gives the zero-based place of the first match, so c in (a b c) gives 2, and nil when there is
// none. Place 0 is an INT and therefore not nil.
LispBuiltinResult bi_vl_position(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 2);
  LispValue cursor = a[1];
  std::size_t i = 0;
  while (auto e = lisp_pop_car(cursor)) {
    if (search_equal(*e, a[0])) return LispValue::integer(count_cap(i));
    ++i;
  }
  return LispValue();
}
LispBuiltinResult bi_vl_remove(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 2);
  if (!lisp_is_proper_list(a[1])) return bad_type("listp", a[1]);
  std::vector<LispValue> kept;
  LispValue cursor = a[1];
  while (auto e = lisp_pop_car(cursor))
    if (!search_equal(*e, a[0])) kept.push_back(std::move(*e));
  return lisp_list_from_values(std::move(kept));
}
// A value that isn't a proper list is compared as a whole and either replaced or returned
// unchanged.
LispBuiltinResult bi_subst(LispContext&, Args& a) {
  LISP_ARITY(a, 3, 3);
  if (!lisp_is_proper_list(a[2])) return search_equal(a[2], a[1]) ? a[0] : a[2];
  return lisp_list_from_values(subst_elements(a[0], a[1], a[2]));
}
// Sorts without regard to case but returns the strings as they were given. The lower-case keys are
// made once per string, not at each comparison.
LispBuiltinResult bi_acad_strlsort(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (!lisp_is_proper_list(a[0])) return bad_type("listp", a[0]);
  std::vector<std::pair<std::string, LispValue>> keyed;
  LispValue cursor = a[0];
  while (auto e = lisp_pop_car(cursor)) {
    if (e->tag() != LispTag::Str) return bad_type("stringp", *e);
    keyed.emplace_back(unicode_lower(e->text()), std::move(*e));
  }
  // The stable sort keeps strings that differ only in case in their given order: ("b" "a" "A")
  // becomes ("a" "A" "b").
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<LispValue> out;
  for (auto& k : keyed) out.push_back(std::move(k.second));
  return lisp_list_from_values(std::move(out));
}
LispBuiltinResult bi_atom(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  return lisp_bool(!a[0].is_list());
}
// nil counts as a list here and as an atom in bi_atom, whereas bi_vl_consp accepts cells alone.
LispBuiltinResult bi_listp(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  return lisp_bool(a[0].is_list() || a[0].is_nil());
}
LispBuiltinResult bi_vl_consp(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  return lisp_bool(a[0].is_list());
}
LispBuiltinResult bi_null(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  return lisp_bool(a[0].is_nil());
}
LispBuiltinResult bi_vl_symbolp(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  return lisp_bool(a[0].tag() == LispTag::Sym);
}
LispBuiltinResult bi_type(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  // Indexed by the tag's numeric value, so the order must match LispTag; a tag added or moved
  // there needs the same change here. nil is answered before the lookup.
  static constexpr const char* names[] = {"",    "INT",     "REAL", "STR",  "SYM",
                                          "LIST", "ENAME", "PICKSET", "FILE", "SUBR", "USUBR"};
  if (a[0].is_nil()) return LispValue();
  return lisp_symbol(names[static_cast<int>(a[0].tag())]);
}
LispBuiltinResult bi_eq(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 2);
  return lisp_bool(lisp_eq(a[0], a[1]));
}
LispBuiltinResult bi_equal(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 3);
  double tolerance = 0;
  if (a.size() == 3) {
    if (!a[2].is_number()) return bad_type("numberp", a[2]);
    tolerance = a[2].number();
  }
  // Same budget and charge as search_equal, but with the caller's tolerance, which is 0 when left
  // out.
  std::uint64_t budget = kEqualBudget;
  bool r = lisp_equal(a[0], a[1], tolerance, 0, budget);
  lisp_charge_work(std::max<std::uint64_t>(1, kEqualBudget - budget));
  return lisp_bool(r);
}
LispBuiltinResult bi_vl_symbol_name(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (a[0].tag() != LispTag::Sym) return bad_type("symbolp", a[0]);
  return lisp_string_value(std::string(a[0].text()));
}
LispBuiltinResult bi_nothing(LispContext&, Args&) { return LispValue(); }

}  // namespace quodra::lisp
