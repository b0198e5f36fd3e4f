/*
 * Keeps the reference counts behind LISP values, interns symbols, and builds, walks and compares
 * lists. Releasing the last reference to a counted payload leads to a per-thread queue that
 * deletes objects one after another. Symbols stay outside that path: a process-wide table under a
 * mutex holds them for good. List walkers charge their steps to the calling thread's work meter,
 * and text output is held to the same thread's text limit.
 */
#include "engine/lisp/value.h"

#include <cmath>
#include <unordered_map>

#include "engine/lisp/printer.h"

namespace quodra::lisp {

namespace {

std::atomic<std::uint64_t> g_live_cells{0};

// Objects whose last reference went while another object is being freed wait here, so
// that freeing a long or deeply nested list never recurses.
thread_local std::vector<LispObject*>* t_freeing = nullptr;

}  // namespace

// The outermost call on a thread owns the queue. Deleting a cell destroys its car and cdr, whose
// releases come back here and only append. For (1 2 3), deleting the first cell queues the second,
// which then queues the third, so stack use stays flat.
void LispValue::free_object(LispObject* o) {
  if (t_freeing) {
    t_freeing->push_back(o);
    return;
  }
  std::vector<LispObject*> work{o};
  t_freeing = &work;
  while (!work.empty()) {
    LispObject* x = work.back();
    // The pointer must leave the queue before the delete, because the delete may push onto the
    // same vector.
    work.pop_back();
    delete x;
  }
  // The queue is a local, so the thread's pointer to it has to be cleared before returning.
  t_freeing = nullptr;
}

namespace {

struct SymbolTable {
  std::mutex lock;
  std::unordered_map<std::string, LispValue> names;
};
SymbolTable& symbols() {
  static SymbolTable* table = new SymbolTable;  // symbols live as long as the program
  return *table;
}

}  // namespace

// Acquire-release ordering makes other threads' earlier use of the object visible before the
// thread that drops the count from 1 deletes it.
void LispValue::release_counted() {
  LispObject* o = bits_.obj;
  tag_ = LispTag::Nil;
  if (o->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) free_object(o);
}

// These casts check nothing: the caller must have tested the tag first. Only text() tests it
// itself, giving an empty view for other kinds.
const LispCons& LispValue::cons() const { return *static_cast<const LispCons*>(bits_.obj); }
const LispText& LispValue::text_object() const { return *static_cast<const LispText*>(bits_.obj); }
std::string_view LispValue::text() const {
  return tag_ == LispTag::Str || tag_ == LispTag::Sym ? std::string_view(text_object().text) : std::string_view();
}
const LispLambda& LispValue::lambda() const { return *static_cast<const LispLambda*>(bits_.obj); }
LispSelectionSet& LispValue::pickset() const { return *static_cast<LispSelectionSet*>(bits_.obj); }

LispCons::LispCons(LispValue a, LispValue d) : car(std::move(a)), cdr(std::move(d)) {
  g_live_cells.fetch_add(1, std::memory_order_relaxed);
}
LispCons::~LispCons() {
  std::uint64_t n = g_live_cells.load(std::memory_order_relaxed);
  // The exchange loop stops at zero, where a plain subtraction would wrap round.
  while (n > 0 && !g_live_cells.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) {
  }
}

LispMeters& lisp_meters() {
  thread_local LispMeters meters;
  return meters;
}
std::uint64_t live_cell_count() { return g_live_cells.load(std::memory_order_relaxed); }

LispValue lisp_symbol(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  SymbolTable& t = symbols();
  // The lock covers both lookup and insertion, so two threads asking for one new name cannot make
  // two different texts.
  std::lock_guard guard(t.lock);
  auto it = t.names.find(upper);
  if (it != t.names.end()) return it->second;
  LispValue v = LispValue::adopt(LispTag::Sym, new LispText(upper));
  t.names.emplace(std::move(upper), v);
  return v;
}

LispValue lisp_symbol_t() {
  static const LispValue t = lisp_symbol("T");
  return t;
}

LispValue lisp_string_value(std::string text) { return LispValue::adopt(LispTag::Str, new LispText(std::move(text))); }

LispValue lisp_cons(LispValue car, LispValue cdr) {
  return LispValue::adopt(LispTag::List, new LispCons(std::move(car), std::move(cdr)));
}

LispValue lisp_list_with_tail(std::vector<LispValue> values, LispValue tail) {
  LispValue list = std::move(tail);
  // Cells are made from the last value backwards, since each needs its finished cdr. Values 1 and
  // 2 with tail 3 give (1 2 . 3); no values give the tail itself.
  for (std::size_t i = values.size(); i-- > 0;) list = lisp_cons(std::move(values[i]), std::move(list));
  return list;
}
LispValue lisp_list_from_values(std::vector<LispValue> values) { return lisp_list_with_tail(std::move(values), {}); }

std::vector<LispValue> quote_lisp_arguments(std::vector<LispValue> values) {
  for (LispValue& v : values)
    if (v.tag() == LispTag::Sym || v.is_list()) v = lisp_list_from_values({lisp_symbol("QUOTE"), std::move(v)});
  return values;
}

LispValue lisp_list_of_reals(std::span<const double> values) {
  std::vector<LispValue> v;
  v.reserve(values.size());
  for (double d : values) v.push_back(LispValue::real(d));
  return lisp_list_from_values(std::move(v));
}

LispValue lisp_car(const LispValue& v) { return v.is_list() ? v.cons().car : LispValue(); }
LispValue lisp_cdr(const LispValue& v) { return v.is_list() ? v.cons().cdr : LispValue(); }

// At the end the cursor becomes nil, whatever was there, so a caller cannot tell (1 2 . 3) from (1
// 2) afterwards.
std::optional<LispValue> lisp_pop_car(LispValue& cursor) {
  if (!cursor.is_list()) {
    cursor = LispValue();
    return std::nullopt;
  }
  lisp_charge_work(16);
  LispValue car = cursor.cons().car;
  // This copy keeps the tail alive when assigning the cursor frees the cell it came from.
  LispValue rest = cursor.cons().cdr;
  cursor = std::move(rest);
  return car;
}

std::vector<LispValue> lisp_list_to_values(const LispValue& v) {
  std::vector<LispValue> out;
  LispValue cursor = v;
  while (auto e = lisp_pop_car(cursor)) out.push_back(std::move(*e));
  return out;
}

// Nil counts as a proper list; an atom or a dotted tail does not.
bool lisp_is_proper_list(const LispValue& v) {
  const LispValue* p = &v;
  std::uint64_t cells = 0;
  while (p->is_list()) {
    ++cells;
    p = &p->cons().cdr;
  }
  lisp_charge_work(cells * 16);
  return p->is_nil();
}

std::optional<LispPoint> lisp_value_to_point(const LispValue& v) {
  LispValue cursor = v;
  double c[3] = {0, 0, 0};
  int n = 0;
  while (n < 3) {
    std::optional<LispValue> e = lisp_pop_car(cursor);
    if (!e) break;
    if (!e->is_number()) return std::nullopt;
    c[n++] = e->number();
  }
  // Refuses a fourth element, and checks the original list because popping loses a dotted tail: (1
  // 2 . 3) is no point.
  if (n < 2 || lisp_pop_car(cursor) || !lisp_is_proper_list(v)) return std::nullopt;
  return LispPoint{c[0], c[1], c[2], n == 3};
}

bool lisp_atoms_equal(const LispValue& a, const LispValue& b, double tolerance) {
  if (a.is_number() && b.is_number()) {
    // Two integers compare exactly, whatever the tolerance; a mixed pair compares as doubles, so 1
    // equals 1.0.
    if (a.tag() == LispTag::Int && b.tag() == LispTag::Int) return a.as_int() == b.as_int();
    return tolerance >= std::abs(a.number() - b.number());
  }
  if (a.tag() != b.tag()) return false;
  switch (a.tag()) {
    case LispTag::Nil:
      return true;
    case LispTag::Str:
    case LispTag::Sym:
      return a.object() == b.object() || a.text() == b.text();
    case LispTag::Ename:
      return a.handle() == b.handle();
    case LispTag::Pickset:
      return a.pickset().number == b.pickset().number;
    case LispTag::File:
      return a.file_number() == b.file_number();
    case LispTag::Subr:
      return a.builtin() == b.builtin();
    case LispTag::Usubr:
      return a.object() == b.object();
    default:
      return false;
  }
}

bool lisp_eq(const LispValue& a, const LispValue& b) {
  // Lists are the same only when they share their first cell; equal contents are not enough.
  if (a.tag() == LispTag::List && b.tag() == LispTag::List) return a.object() == b.object();
  return lisp_atoms_equal(a, b, 0);
}

// Recurses into each car but loops along the cdrs, so only nesting uses stack, not length. The
// budget is shared by the whole comparison and each call spends one unit; running out, or nesting
// too deep, gives false even for equal values.
bool lisp_equal(const LispValue& a, const LispValue& b, double tolerance, int depth, std::uint64_t& budget) {
  if (depth >= 2001 || budget == 0) return false;
  --budget;
  const LispValue* x = &a;
  const LispValue* y = &b;
  while (true) {
    if (budget == 0) return false;
    if (!x->is_list() || !y->is_list()) return lisp_atoms_equal(*x, *y, tolerance);
    if (!lisp_equal(x->cons().car, y->cons().car, tolerance, depth + 1, budget)) return false;
    x = &x->cons().cdr;
    y = &y->cons().cdr;
  }
}

bool lisp_is_symbol(const LispValue& v, std::string_view name) { return v.tag() == LispTag::Sym && v.text() == name; }

LispError lisp_bad_value_error() { return {"bad argument value", false}; }

LispError lisp_bad_argument_error(std::string_view predicate, const LispValue& v) {
  std::string m = "bad argument type: ";
  m += predicate;
  m += ": ";
  // Only the printed value is held to the text limit: the words before it always stand.
  m += lisp_cut_text(lisp_value_to_text(v, true));
  return {std::move(m), false};
}

std::optional<LispError> lisp_charge_text(std::uint64_t bytes) {
  LispMeters& m = lisp_meters();
  // The sum saturates instead of wrapping, so a huge request cannot slip under the limit. With 90
  // of 100 used, 10 more pass and 11 fail; the total keeps the refused bytes.
  m.text_used = bytes > UINT64_MAX - m.text_used ? UINT64_MAX : m.text_used + bytes;
  if (m.text_used > m.text_limit) return LispError{"out of memory: the routine made too much text", true};
  return std::nullopt;
}

}  // namespace quodra::lisp
