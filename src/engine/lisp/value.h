// LISP values: one small tagged value built from shared immutable cells and atoms,
// the symbol rule, the per-thread meters of a running evaluation, and the small
// operations on values every part of the interpreter uses.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::lisp {

enum class LispTag : std::uint32_t { Nil, Int, Real, Str, Sym, List, Ename, Pickset, File, Subr, Usubr };

struct LispBuiltin;

/// The shared part of a value: texts, cells, user functions and selection sets.
struct LispObject {
  std::atomic<std::uint32_t> refs{1};
  virtual ~LispObject() = default;
};

class LispValue;
struct LispCons;
struct LispText;
struct LispLambda;
struct LispSelectionSet;

/// One value. Copying shares the payload; payloads never change after they are made,
/// except a selection set's handle list, which changes under the set's own lock.
class LispValue {
 public:
  LispValue() = default;
  LispValue(const LispValue& o) : tag_(o.tag_), bits_(o.bits_) { retain(); }
  LispValue(LispValue&& o) noexcept : tag_(o.tag_), bits_(o.bits_) { o.tag_ = LispTag::Nil; }
  LispValue& operator=(const LispValue& o) {
    if (this != &o) {
      LispValue copy(o);
      swap(copy);
    }
    return *this;
  }
  LispValue& operator=(LispValue&& o) noexcept {
    if (this != &o) {
      release();
      tag_ = o.tag_;
      bits_ = o.bits_;
      o.tag_ = LispTag::Nil;
    }
    return *this;
  }
  ~LispValue() { release(); }
  void swap(LispValue& o) noexcept {
    std::swap(tag_, o.tag_);
    std::swap(bits_, o.bits_);
  }

  static LispValue integer(std::int32_t i) {
    LispValue v;
    v.tag_ = LispTag::Int;
    v.bits_.i = i;
    return v;
  }
  static LispValue real(double r) {
    LispValue v;
    v.tag_ = LispTag::Real;
    v.bits_.r = r;
    return v;
  }
  static LispValue ename(std::uint64_t handle) {
    LispValue v;
    v.tag_ = LispTag::Ename;
    v.bits_.h = handle;
    return v;
  }
  static LispValue file(std::uint32_t number) {
    LispValue v;
    v.tag_ = LispTag::File;
    v.bits_.h = number;
    return v;
  }
  static LispValue subr(const LispBuiltin* row) {
    LispValue v;
    v.tag_ = LispTag::Subr;
    v.bits_.subr = row;
    return v;
  }
  /// Takes over one reference of an object of the tag's kind.
  static LispValue adopt(LispTag tag, LispObject* obj) {
    LispValue v;
    v.tag_ = tag;
    v.bits_.obj = obj;
    return v;
  }

  LispTag tag() const { return tag_; }
  bool is_nil() const { return tag_ == LispTag::Nil; }
  bool is_list() const { return tag_ == LispTag::List; }
  bool is_number() const { return tag_ == LispTag::Int || tag_ == LispTag::Real; }
  std::int32_t as_int() const { return bits_.i; }
  double as_real() const { return bits_.r; }
  /// INT or REAL as a double; other kinds give 0.
  double number() const { return tag_ == LispTag::Int ? bits_.i : tag_ == LispTag::Real ? bits_.r : 0.0; }
  std::uint64_t handle() const { return bits_.h; }
  std::uint32_t file_number() const { return static_cast<std::uint32_t>(bits_.h); }
  const LispBuiltin* builtin() const { return bits_.subr; }
  const LispCons& cons() const;
  const LispText& text_object() const;
  /// The text of a STR or the name of a SYM.
  std::string_view text() const;
  const LispLambda& lambda() const;
  LispSelectionSet& pickset() const;
  const LispObject* object() const { return has_object() || tag_ == LispTag::Sym ? bits_.obj : nullptr; }
  /// True when this is the only reference to the payload (a text a built-in has just made).
  bool unshared() const { return has_object() && bits_.obj->refs.load(std::memory_order_acquire) == 1; }

 private:
  // Symbols are interned and live as long as the program, so copies of them are not
  // counted; every other payload is.
  static constexpr std::uint32_t kCountedTags = (1u << static_cast<int>(LispTag::Str)) |
                                                (1u << static_cast<int>(LispTag::List)) |
                                                (1u << static_cast<int>(LispTag::Usubr)) |
                                                (1u << static_cast<int>(LispTag::Pickset));
  bool has_object() const { return (kCountedTags >> static_cast<std::uint32_t>(tag_)) & 1u; }
  void retain() const {
    if (has_object()) bits_.obj->refs.fetch_add(1, std::memory_order_relaxed);
  }
  // Numbers, symbols and the other plain atoms release nothing; only the last
  // reference to a counted payload frees it.
  void release() {
    if (has_object()) release_counted();
  }
  void release_counted();
  static void free_object(LispObject* o);

  LispTag tag_ = LispTag::Nil;
  union Bits {
    std::int32_t i;
    double r;
    std::uint64_t h;
    const LispBuiltin* subr;
    LispObject* obj;
  } bits_{.h = 0};
};

struct LispText final : LispObject {
  explicit LispText(std::string s) : text(std::move(s)) {}
  const std::string text;
};

struct LispCons final : LispObject {
  LispCons(LispValue a, LispValue d);
  ~LispCons() override;
  LispValue car, cdr;  // never changed after the cell is made
};

/// A user function made by DEFUN or LAMBDA.
struct LispLambda final : LispObject {
  std::vector<LispValue> params;  // symbols
  std::vector<LispValue> locals;  // symbols
  LispValue body;
  std::optional<std::string> name;
};

/// A selection set: its number and the handles it holds, shared by every copy.
struct LispSelectionSet final : LispObject {
  std::uint32_t number = 0;
  mutable std::mutex lock;
  std::vector<std::uint64_t> handles;
};

/// The error of a LISP operation. `fatal` marks the limits and cancellations that
/// VL-CATCH-ALL-APPLY cannot catch.
struct LispError {
  std::string message;
  bool fatal = false;
};
using LispResult = std::expected<LispValue, LispError>;

/// The meters of the evaluation running on this thread.
struct LispMeters {
  std::uint64_t cell_limit = UINT64_MAX;
  std::uint64_t text_used = 0;
  std::uint64_t text_limit = UINT64_MAX;
  std::uint64_t work = 0;
};
LispMeters& lisp_meters();
/// Cells alive in the whole process.
std::uint64_t live_cell_count();
inline void lisp_charge_work(std::uint64_t units) {
  LispMeters& m = lisp_meters();
  m.work = units > UINT64_MAX - m.work ? UINT64_MAX : m.work + units;
}

/// Longest text a built-in may make.
inline constexpr std::size_t kLispMaxText = 8388608;

// Making values.
/// ASCII letters upper-cased, every other byte kept. Symbols are interned, so two
/// symbols with the same name share their text.
LispValue lisp_symbol(std::string_view name);
LispValue lisp_symbol_t();
LispValue lisp_string_value(std::string text);
LispValue lisp_cons(LispValue car, LispValue cdr);
LispValue lisp_list_from_values(std::vector<LispValue> values);
LispValue lisp_list_with_tail(std::vector<LispValue> values, LispValue tail);
LispValue lisp_list_of_reals(std::span<const double> values);
inline LispValue lisp_bool(bool b) { return b ? lisp_symbol_t() : LispValue(); }

/// The values as arguments of a call that evaluates them: a symbol or a list becomes
/// (QUOTE value), so that it reaches the callee as it is; every other value evaluates to
/// itself and is kept.
std::vector<LispValue> quote_lisp_arguments(std::vector<LispValue> values);

// Taking lists apart.
LispValue lisp_car(const LispValue& v);
LispValue lisp_cdr(const LispValue& v);
/// The car of a list in the cursor, leaving the cdr there; none for any other value.
std::optional<LispValue> lisp_pop_car(LispValue& cursor);
std::vector<LispValue> lisp_list_to_values(const LispValue& v);
bool lisp_is_proper_list(const LispValue& v);
struct LispPoint {
  double x = 0, y = 0, z = 0;
  bool has_z = false;
};
std::optional<LispPoint> lisp_value_to_point(const LispValue& v);

// Equality.
bool lisp_atoms_equal(const LispValue& a, const LispValue& b, double tolerance);
bool lisp_eq(const LispValue& a, const LispValue& b);
bool lisp_equal(const LispValue& a, const LispValue& b, double tolerance, int depth, std::uint64_t& budget);
/// True for a SYM of exactly this (upper-case) name.
bool lisp_is_symbol(const LispValue& v, std::string_view name);

// Errors.
LispError lisp_bad_value_error();
/// "bad argument type: <predicate>: <value in PRIN1 form>".
LispError lisp_bad_argument_error(std::string_view predicate, const LispValue& v);
/// Adds printed or written bytes to the run's text total; the error when it passes the limit.
std::optional<LispError> lisp_charge_text(std::uint64_t bytes);

}  // namespace quodra::lisp
