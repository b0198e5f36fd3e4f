// Integer and real arithmetic, comparisons and the mathematical functions. INT wraps
// modulo 2^32; one REAL anywhere makes a fold REAL.
#include <cmath>

#include "engine/lisp/builtins.h"

namespace quodra::lisp {

namespace {

// Keeps the low 32 bits by going through the unsigned type: 2147483647 + 1 becomes -2147483648.
std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Folds from left to right. No arguments give 1 for a product and 0 otherwise; a single one is
// returned as it is, except that '-' negates it. The type of the whole fold is settled before the
// first step, so (/ 7 2) gives 3, but (/ 7 2 2.0) gives 1.75 because 7 / 2 is already done in
// REAL.
LispBuiltinResult lisp_arith_fold(const Args& a, char op) {
  if (a.empty()) return LispValue::integer(op == '*' ? 1 : 0);
  bool all_int = true;
  for (const LispValue& v : a) all_int = all_int && v.tag() == LispTag::Int;
  if (all_int) {
    std::int32_t acc = a[0].as_int();
    if (a.size() == 1) return LispValue::integer(op == '-' ? wrap(-static_cast<std::int64_t>(acc)) : acc);
    for (std::size_t i = 1; i < a.size(); ++i) {
      // Widened to 64 bits so that the sum, difference or product of two INTs can't overflow
      // before wrap cuts it down.
      std::int64_t x = acc, y = a[i].as_int();
      switch (op) {
        case '+': acc = wrap(x + y); break;
        case '-': acc = wrap(x - y); break;
        case '*': acc = wrap(x * y); break;
        // Division, truncating towards zero. In 64 bits -2147483648 / -1 is a valid 2147483648,
        // which wraps back to -2147483648; in 32 bits it would overflow.
        default:
          if (y == 0) return fail("divide by zero");
          acc = wrap(x / y);
      }
    }
    return LispValue::integer(acc);
  }
  // Reached when at least one argument isn't an INT, which includes values that aren't numbers.
  // They are rejected here, before any arithmetic or zero test.
  for (const LispValue& v : a)
    if (!v.is_number()) return bad_type("numberp", v);
  double acc = a[0].number();
  if (a.size() == 1) return LispValue::real(op == '-' ? -acc : acc);
  for (std::size_t i = 1; i < a.size(); ++i) {
    double y = a[i].number();
    switch (op) {
      case '+': acc += y; break;
      case '-': acc -= y; break;
      case '*': acc *= y; break;
      default:
        if (y == 0) return fail("divide by zero");
        acc /= y;
    }
  }
  return LispValue::real(acc);
}

// Turns an infinity or NaN into an error, so that (exp 1000), too large for a double, doesn't come
// back as a value.
LispBuiltinResult finite(double r) {
  if (!std::isfinite(r)) return fail("function undefined for argument");
  return LispValue::real(r);
}

LispBuiltinResult unary_real(const Args& a, double (*f)(double)) {
  LISP_ARITY(a, 1, 1);
  if (!a[0].is_number()) return bad_type("numberp", a[0]);
  return finite(f(a[0].number()));
}

// -1, 0 or 1; an error for values that cannot be ordered.
std::expected<int, LispError> lisp_compare(const LispValue& x, const LispValue& y) {
  // Two strings are ordered by their characters' codes, so "B" comes before "a". A string paired
  // with a number falls through to the number tests and is the value named in the error.
  if (x.tag() == LispTag::Str && y.tag() == LispTag::Str) {
    int c = x.text().compare(y.text());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (!x.is_number()) return std::unexpected(lisp_bad_argument_error("numberp", x));
  if (!y.is_number()) return std::unexpected(lisp_bad_argument_error("numberp", y));
  double p = x.number(), q = y.number();
  // A NaN is neither smaller nor larger than anything, so without this test it would come out as
  // 0, meaning equal.
  if (std::isnan(p) || std::isnan(q)) return std::unexpected(lisp_bad_value_error());
  return p < q ? -1 : p > q ? 1 : 0;
}

// Compares neighbours, with ok judging the -1, 0 or 1 from lisp_compare. The first pair that fails
// ends the call, so later arguments go unchecked: (< 1 3 2 "x") gives nil at 3 and 2 and doesn't
// reach the string. A single argument gives T, whatever its type.
LispBuiltinResult ordered(const Args& a, bool (*ok)(int)) {
  if (a.empty()) return fail("too few arguments");
  for (std::size_t i = 0; i + 1 < a.size(); ++i) {
    auto c = lisp_compare(a[i], a[i + 1]);
    if (!c) return std::unexpected(c.error());
    if (!ok(*c)) return LispValue();
  }
  return lisp_symbol_t();
}

// Tests neighbours only, so with want_equal false the values 1 2 1 give T although the first and
// last are equal.
LispBuiltinResult lisp_num_equal(const Args& a, bool want_equal) {
  if (a.empty()) return fail("too few arguments");
  for (std::size_t i = 0; i + 1 < a.size(); ++i) {
    const LispValue &x = a[i], &y = a[i + 1];
    bool equal;
    if ((x.tag() == LispTag::Str && y.tag() == LispTag::Str) || (x.is_number() && y.is_number())) {
      auto c = lisp_compare(x, y);
      if (!c) return std::unexpected(c.error());
      equal = *c == 0;
    } else {
      // Values of different kinds are compared by lisp_eq instead of raising a type error, unlike
      // in ordered.
      equal = lisp_eq(x, y);
    }
    if (equal != want_equal) return LispValue();
  }
  return lisp_symbol_t();
}

// The types are checked before the first operation, so a bad argument at the end still fails the
// call. No arguments give 0 for both operations.
LispBuiltinResult int_fold(const Args& a, bool is_and) {
  for (const LispValue& v : a)
    if (v.tag() != LispTag::Int) return bad_type("fixnump", v);
  if (a.empty()) return LispValue::integer(0);
  std::int32_t acc = a[0].as_int();
  for (std::size_t i = 1; i < a.size(); ++i) acc = is_and ? (acc & a[i].as_int()) : (acc | a[i].as_int());
  return LispValue::integer(acc);
}

}  // namespace

LispBuiltinResult bi_add(LispContext&, Args& a) { return lisp_arith_fold(a, '+'); }
LispBuiltinResult bi_sub(LispContext&, Args& a) { return lisp_arith_fold(a, '-'); }
LispBuiltinResult bi_mul(LispContext&, Args& a) { return lisp_arith_fold(a, '*'); }
LispBuiltinResult bi_div(LispContext&, Args& a) {
  // Needed because lisp_arith_fold would answer 0 for an empty list.
  if (a.empty()) return fail("too few arguments");
  return lisp_arith_fold(a, '/');
}
// An INT wraps at the ends of its range, so stepping 2147483647 up gives -2147483648; a REAL stays
// REAL.
static LispBuiltinResult step_by_one(const Args& a, int delta) {
  LISP_ARITY(a, 1, 1);
  if (a[0].tag() == LispTag::Int) return LispValue::integer(wrap(static_cast<std::int64_t>(a[0].as_int()) + delta));
  if (!a[0].is_number()) return bad_type("numberp", a[0]);
  return LispValue::real(a[0].number() + delta);
}
LispBuiltinResult bi_inc(LispContext&, Args& a) { return step_by_one(a, 1); }
LispBuiltinResult bi_dec(LispContext&, Args& a) { return step_by_one(a, -1); }
// Folds from left to right: 17 7 2 gives 17 % 7 = 3, then 3 % 2 = 1. The result takes the sign of
// the dividend, so -7 and 3 give -1, in the INT and the REAL branch alike.
LispBuiltinResult bi_rem(LispContext&, Args& a) {
  if (a.empty()) return fail("too few arguments");
  bool all_int = true;
  for (const LispValue& v : a) all_int = all_int && v.tag() == LispTag::Int;
  if (all_int) {
    std::int32_t acc = a[0].as_int();
    for (std::size_t i = 1; i < a.size(); ++i) {
      std::int32_t y = a[i].as_int();
      if (y == 0) return fail("divide by zero");
      // The remainder by -1 is 0 for every integer, and computing -2147483648 % -1 would overflow
      // in C++.
      acc = y == -1 ? 0 : acc % y;
    }
    return LispValue::integer(acc);
  }
  for (const LispValue& v : a)
    if (!v.is_number()) return bad_type("numberp", v);
  double acc = a[0].number();
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (a[i].number() == 0) return fail("divide by zero");
    acc = std::fmod(acc, a[i].number());
  }
  return LispValue::real(acc);
}
LispBuiltinResult bi_abs(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (a[0].tag() == LispTag::Int) return LispValue::integer(wrap(std::llabs(a[0].as_int())));
  if (!a[0].is_number()) return bad_type("numberp", a[0]);
  return LispValue::real(std::fabs(a[0].number()));
}
// Remembers the index of the best value; the strict comparison keeps the first of equal ones. One
// REAL among the arguments makes the result REAL even if an INT wins: the largest of 1 2 0.5 is
// 2.0.
static LispBuiltinResult lisp_min_max(const Args& a, bool is_max) {
  if (a.empty()) return fail("too few arguments");
  bool all_int = true;
  for (const LispValue& v : a) {
    if (!v.is_number()) return bad_type("numberp", v);
    all_int = all_int && v.tag() == LispTag::Int;
  }
  std::size_t best = 0;
  for (std::size_t i = 1; i < a.size(); ++i)
    if (is_max ? a[i].number() > a[best].number() : a[i].number() < a[best].number()) best = i;
  return all_int ? a[best] : LispValue::real(a[best].number());
}
LispBuiltinResult bi_min(LispContext&, Args& a) { return lisp_min_max(a, false); }
LispBuiltinResult bi_max(LispContext&, Args& a) { return lisp_min_max(a, true); }
LispBuiltinResult bi_sin(LispContext&, Args& a) { return unary_real(a, [](double x) { return std::sin(x); }); }
LispBuiltinResult bi_cos(LispContext&, Args& a) { return unary_real(a, [](double x) { return std::cos(x); }); }
LispBuiltinResult bi_exp(LispContext&, Args& a) { return unary_real(a, [](double x) { return std::exp(x); }); }
// The domain is tested before the argument count, so a bad first value is reported even when there
// are too many arguments. A missing argument is read as nil and fails as a non-number. Zero is
// allowed for the root but not for the logarithm.
static LispBuiltinResult sqrt_log(const Args& a, bool is_log) {
  LispValue x = arg_or_nil(a, 0);
  if (!x.is_number()) return bad_type("numberp", x);
  double v = x.number();
  if (is_log ? v <= 0 : v < 0) return fail("function undefined for argument");
  if (a.size() > 1) return fail("too many arguments");
  return finite(is_log ? std::log(v) : std::sqrt(v));
}
LispBuiltinResult bi_sqrt(LispContext&, Args& a) { return sqrt_log(a, false); }
LispBuiltinResult bi_log(LispContext&, Args& a) { return sqrt_log(a, true); }
LispBuiltinResult bi_atan(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 2);
  for (const LispValue& v : a)
    if (!v.is_number()) return bad_type("numberp", v);
  // With two arguments the first is y and the second x, and their signs choose the quadrant: 1 and
  // -1 give about 2.356, where the quotient alone would give -0.785.
  return LispValue::real(a.size() == 1 ? std::atan(a[0].number()) : std::atan2(a[0].number(), a[1].number()));
}
LispBuiltinResult bi_expt(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 2);
  // INTs with an exponent of zero or more are multiplied by repeated squaring, in unsigned
  // arithmetic so that overflow wraps. For 3 to the 5th, the lowest bit sets result to 3, base
  // goes to 9 and then 81, and the last bit gives 3 * 81 = 243. An exponent of 0 skips the loop
  // and gives 1.
  if (a[0].tag() == LispTag::Int && a[1].tag() == LispTag::Int && a[1].as_int() >= 0) {
    std::uint32_t base = static_cast<std::uint32_t>(a[0].as_int()), result = 1;
    for (std::uint32_t e = static_cast<std::uint32_t>(a[1].as_int()); e; e >>= 1) {
      if (e & 1) result *= base;
      base *= base;
    }
    return LispValue::integer(static_cast<std::int32_t>(result));
  }
  if (!a[0].is_number()) return bad_type("numberp", a[0]);
  if (!a[1].is_number()) return bad_type("numberp", a[1]);
  // Takes REALs and negative INT exponents, so 2 and -1 give 0.5. Zero to the power -1 is infinite
  // and becomes an error in finite.
  return finite(std::pow(a[0].number(), a[1].number()));
}
LispBuiltinResult bi_fix(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (a[0].tag() == LispTag::Int) return a[0];
  if (!a[0].is_number()) return bad_type("numberp", a[0]);
  double t = std::trunc(a[0].number());
  // The range is tested before the cast because converting a double outside it is undefined. Such
  // a value stays REAL with its fraction cut off; -2.7 gives the INT -2.
  if (t >= -2147483648.0 && t <= 2147483647.0) return LispValue::integer(static_cast<std::int32_t>(t));
  return LispValue::real(t);
}
LispBuiltinResult bi_float(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (!a[0].is_number()) return bad_type("numberp", a[0]);
  return LispValue::real(a[0].number());
}
LispBuiltinResult bi_gcd(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 2);
  for (const LispValue& v : a)
    if (v.tag() != LispTag::Int) return bad_type("fixnump", v);
  if (a[0].as_int() == 0 && a[1].as_int() == 0) return fail("bad argument value: 0");
  // Negates in unsigned arithmetic, since the magnitude of -2147483648 doesn't fit in an INT.
  auto mag = [](std::int32_t v) { return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v); };
  std::uint32_t x = mag(a[0].as_int()), y = mag(a[1].as_int());
  // Euclid's method: 12 and 18 go through (18, 12), (12, 6) and (6, 0) to 6. If one value is 0,
  // the other's magnitude is the result.
  while (y) {
    std::uint32_t r = x % y;
    x = y;
    y = r;
  }
  return LispValue::integer(static_cast<std::int32_t>(std::min<std::uint32_t>(x, 2147483647u)));
}
LispBuiltinResult bi_logand(LispContext&, Args& a) { return int_fold(a, true); }
LispBuiltinResult bi_logior(LispContext&, Args& a) { return int_fold(a, false); }
// A positive second argument shifts left and a negative one right. A lone argument is returned
// unchanged.
LispBuiltinResult bi_lsh(LispContext&, Args& a) {
  if (a.size() > 2) return fail("too many arguments");
  if (a.empty()) return LispValue::integer(0);
  for (const LispValue& v : a)
    if (v.tag() != LispTag::Int) return bad_type("fixnump", v);
  if (a.size() == 1) return a[0];
  std::uint32_t v = static_cast<std::uint32_t>(a[0].as_int());
  std::int32_t s = a[1].as_int();
  // Shifting a 32-bit value by 32 or more is undefined in C++, so these distances are answered
  // here: no bits would be left.
  if (s > 31 || s < -31) return LispValue::integer(0);
  // Being unsigned, v is filled with zeros from the left, so -1 shifted by -1 gives 2147483647 and
  // not -1.
  v = s >= 0 ? v << s : v >> -s;
  return LispValue::integer(static_cast<std::int32_t>(v));
}
LispBuiltinResult bi_lognot(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (a[0].tag() != LispTag::Int) return bad_type("fixnump", a[0]);
  return LispValue::integer(~a[0].as_int());
}
LispBuiltinResult bi_num_eq(LispContext&, Args& a) { return lisp_num_equal(a, true); }
LispBuiltinResult bi_num_ne(LispContext&, Args& a) { return lisp_num_equal(a, false); }
LispBuiltinResult bi_lt(LispContext&, Args& a) { return ordered(a, [](int c) { return c < 0; }); }
LispBuiltinResult bi_gt(LispContext&, Args& a) { return ordered(a, [](int c) { return c > 0; }); }
LispBuiltinResult bi_le(LispContext&, Args& a) { return ordered(a, [](int c) { return c <= 0; }); }
LispBuiltinResult bi_ge(LispContext&, Args& a) { return ordered(a, [](int c) { return c >= 0; }); }
// A REAL negative zero counts as zero here, and bi_minusp doesn't count it as negative.
LispBuiltinResult bi_zerop(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (!a[0].is_number()) return bad_type("numberp", a[0]);
  return lisp_bool(a[0].number() == 0);
}
LispBuiltinResult bi_minusp(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (!a[0].is_number()) return bad_type("numberp", a[0]);
  return lisp_bool(a[0].number() < 0);
}
LispBuiltinResult bi_numberp(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  return lisp_bool(a[0].is_number());
}

}  // namespace quodra::lisp
