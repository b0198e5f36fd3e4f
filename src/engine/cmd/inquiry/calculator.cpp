// The calculator's expression reader: recursive descent in one pass, no tree, with
// two depth limits that bound the recursion.
#include "engine/cmd/inquiry/calculator.h"

#include <charconv>
#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"

namespace quodra::engine {

namespace {

// Evaluates calculator text to a number or a 2D point, formats the result, converts units and
// computes values from picked points. evaluate_expression hands the text to a CalcContext, whose
// whole() descends through sum, product, factor and primary; these share one read position and
// pass the first error straight up as a string. Function calls go through the kBuiltins table,
// which fixes the argument counts before a body runs. Angles are in degrees throughout, with
// radians used only inside the trigonometry. Unit conversion and picks stand apart from the parser
// but share its helpers and error style.
constexpr double kRadPerDeg = 0.017453292519943295;
constexpr double kDegPerRad = 57.29577951308232;
constexpr std::size_t kMaxText = 10000;
// Applied to two separate counters, depth_ and prefix_depth_. The outermost sum uses one level of
// the first, so 199 nested parentheses are accepted and the 200th is refused.
constexpr int kMaxDepth = 200;
// Matches the widest entry in kBuiltins, min and max; raising a count there needs this raised too.
constexpr std::size_t kMaxArgs = 8;

using Json = nlohmann::json;
using Vec2 = geom::Vec2;
using Result = std::expected<CalcValue, std::string>;

CalcValue num(double x) { return {x}; }
CalcValue pt(double x, double y) { return {Vec2{x, y}}; }
// std::get throws when the variant holds the other type, so callers test is_point() before using
// this or as_pt.
double as_num(const CalcValue& v) { return std::get<double>(v.v); }
Vec2 as_pt(const CalcValue& v) { return std::get<Vec2>(v.v); }

// fmod keeps the sign of its input, so a negative remainder needs one more turn: -450 gives -90
// and then 270.
double normalise_degrees(double a) {
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360.0 : a;
}
// Counterclockwise from the positive x axis. From 0,0 to 0,-1 atan2 gives -90, returned as 270;
// two equal points give 0.
double direction(Vec2 from, Vec2 to) { return normalise_degrees(std::atan2(to.y - from.y, to.x - from.x) * kDegPerRad); }
double vec_length(Vec2 v) { return std::hypot(v.x, v.y); }

// Used by trim for unit and mode names, where a form feed does count as blank.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
// Between the tokens of an expression only blanks, tabs and line ends are white space: a
// form feed there is a stray byte, not a gap.
bool is_token_gap(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }

// Takes a number or an array that starts with two numbers; further elements are ignored, so
// [1,2,3] is the point 1,2. Anything else, a boolean or a string for example, yields nothing and
// name() then reports the name as unknown.
std::optional<CalcValue> variable_value(const Json& v) {
  if (v.is_number()) return num(v.get<double>());
  if (v.is_array() && v.size() >= 2 && v[0].is_number() && v[1].is_number())
    return pt(v[0].get<double>(), v[1].get<double>());
  return std::nullopt;
}

// The arguments of one call in call order, with the function's name for the messages.
struct CalcArgs {
  // A view into the string held by the running call, so it must not be kept after the body
  // returns.
  std::string_view name;
  std::vector<CalcValue> values;
};

// One built-in: its name, its argument counts, and its body over checked arguments.
struct Builtin {
  std::string_view name;
  // Both ends are inclusive. Bodies rely on them when they index values without a check of their
  // own.
  std::size_t min_args, max_args;
  Result (*run)(const CalcArgs& args);
};

std::expected<double, std::string> calc_number_arg(const CalcArgs& a, std::size_t i) {
  if (i >= a.values.size()) return std::unexpected(fmt::format("`{}` needs more arguments", a.name));
  if (a.values[i].is_point()) return std::unexpected(fmt::format("{} needs a number, not a point", a.name));
  return as_num(a.values[i]);
}
// The first k arguments as numbers; the first missing one or point is the error.
std::expected<std::vector<double>, std::string> razivoduz_number_args(const CalcArgs& a, std::size_t k) {
  std::vector<double> out;
  out.reserve(k);
  for (std::size_t i = 0; i < k; ++i) {
    auto x = calc_number_arg(a, i);
    if (!x) return std::unexpected(x.error());
    out.push_back(*x);
  }
  return out;
}
std::expected<Vec2, std::string> calc_point_arg(const CalcArgs& a, std::size_t i) {
  if (i >= a.values.size()) return std::unexpected(fmt::format("`{}` needs more arguments", a.name));
  if (!a.values[i].is_point()) return std::unexpected(fmt::format("{} needs a point, not a number", a.name));
  return as_pt(a.values[i]);
}

// Equal limits print as one number and unequal ones as a range: atan() is told that it takes 1–2
// arguments, pow(1) that it takes 2.
std::expected<void, std::string> calc_check_arg_count(std::size_t count, std::string_view name, std::size_t least,
                                                      std::size_t most) {
  if (count >= least && count <= most) return {};
  return std::unexpected(fmt::format("`{}` takes {}{} argument(s)", name, least,
                                     least == most ? std::string() : fmt::format("\u2013{}", most)));
}

// The count is checked by the call against the table before any body runs.
template <double (*F)(double)>
Result calc_unary_fn(const CalcArgs& a) {
  auto x = razivoduz_number_args(a, 1);
  if (!x) return std::unexpected(x.error());
  return num(F((*x)[0]));
}

double sin_d(double x) { return std::sin(x * kRadPerDeg); }
double cos_d(double x) { return std::cos(x * kRadPerDeg); }
double tan_d(double x) { return std::tan(x * kRadPerDeg); }
// Input outside -1 to 1 gives NaN, which is not an error here. As with sqrt(-1), it travels on as
// a value until whole() rejects a result that is not finite.
double asin_d(double x) { return std::asin(x) * kDegPerRad; }
double acos_d(double x) { return std::acos(x) * kDegPerRad; }
double sqrt_f(double x) { return std::sqrt(x); }
double sqr_f(double x) { return x * x; }
double ln_f(double x) { return std::log(x); }
double log_f(double x) { return std::log10(x); }
double exp_f(double x) { return std::exp(x); }
double exp10_f(double x) { return std::pow(10.0, x); }
// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. trunc drops the fraction instead,
// so -2.7 becomes -2.
double round_f(double x) { return std::round(x); }
double trunc_f(double x) { return std::trunc(x); }
double r2d_f(double x) { return x * kDegPerRad; }
double d2r_f(double x) { return x * kRadPerDeg; }

// Reads every argument as a point (points) or a number (the rest) in order, so the first
// wrong one is reported.
std::expected<std::vector<Vec2>, std::string> points_of(const CalcArgs& a, std::size_t points) {
  std::vector<Vec2> out;
  // Reads only the leading arguments; a trailing number, as in plt, is left for the caller to
  // fetch by its index.
  for (std::size_t i = 0; i < points; ++i) {
    auto p = calc_point_arg(a, i);
    if (!p) return std::unexpected(p.error());
    out.push_back(*p);
  }
  return out;
}

// With two arguments the first is y and the second x, so the quadrant is kept: atan(1,-1) is 135,
// while atan(-1) is -45. The result is not brought into 0 to 360 as ang does.
Result fn_atan(const CalcArgs& a) {
  auto v = razivoduz_number_args(a, a.values.size() == 1 ? 1 : 2);
  if (!v) return std::unexpected(v.error());
  if (v->size() == 1) return num(std::atan((*v)[0]) * kDegPerRad);
  return num(std::atan2((*v)[0], (*v)[1]) * kDegPerRad);
}

Result fn_pow(const CalcArgs& a) {
  auto v = razivoduz_number_args(a, 2);
  if (!v) return std::unexpected(v.error());
  return num(std::pow((*v)[0], (*v)[1]));
}

Result fn_abs(const CalcArgs& a) {
  // The table demands exactly one argument, so index 0 exists. A point gives its length:
  // abs([3,4]) is 5.
  const CalcValue& v = a.values[0];
  return v.is_point() ? num(vec_length(as_pt(v))) : num(std::fabs(as_num(v)));
}

template <bool Max>
Result fn_extreme(const CalcArgs& a) {
  auto v = razivoduz_number_args(a, a.values.size());
  if (!v) return std::unexpected(v.error());
  double best = 0;
  for (std::size_t i = 0; i < v->size(); ++i) {
    const double x = (*v)[i];
    // Every comparison with NaN is false, so without this test max(1, sqrt(-1)) would return 1 and
    // hide the failed argument from the final check in whole().
    if (!std::isfinite(x)) return std::unexpected(std::string("result is not a finite number"));
    // The first value always replaces the initial 0; otherwise max(-5, -2) would come out as 0.
    if (i == 0 || (Max ? x > best : x < best)) best = x;
  }
  return num(best);
}

Result fn_dist(const CalcArgs& a) {
  auto p = points_of(a, 2);
  if (!p) return std::unexpected(p.error());
  return num(vec_length({(*p)[0].x - (*p)[1].x, (*p)[0].y - (*p)[1].y}));
}

Result fn_ang(const CalcArgs& a) {
  auto p = points_of(a, a.values.size());
  if (!p) return std::unexpected(p.error());
  const std::vector<Vec2>& q = *p;
  if (q.size() == 1) return num(direction({0, 0}, q[0]));
  if (q.size() == 2) return num(direction(q[0], q[1]));
  // The first point is the vertex, and the angle runs counterclockwise from the ray through the
  // second to the ray through the third. For ang([0,0],[0,1],[1,0]) that is 0 - 90, normalised to
  // 270.
  return num(normalise_degrees(direction(q[0], q[2]) - direction(q[0], q[1])));
}

Result fn_vec(const CalcArgs& a) {
  auto p = points_of(a, 2);
  if (!p) return std::unexpected(p.error());
  return pt((*p)[1].x - (*p)[0].x, (*p)[1].y - (*p)[0].y);
}

Result fn_vec1(const CalcArgs& a) {
  auto p = points_of(a, 2);
  if (!p) return std::unexpected(p.error());
  const Vec2 d{(*p)[1].x - (*p)[0].x, (*p)[1].y - (*p)[0].y};
  const double len = vec_length(d);
  // Equal points have no direction, and the division below would turn them into NaN. For [0,0] and
  // [3,4] the result is 0.6,0.8.
  if (len == 0) return std::unexpected(std::string("vec1 of two equal points"));
  return pt(d.x * (1 / len), d.y * (1 / len));
}

// Two points and a number: plt, pld and rot.
Result fn_two_points_and_number(const CalcArgs& a) {
  auto p = points_of(a, 2);
  if (!p) return std::unexpected(p.error());
  auto t = calc_number_arg(a, 2);
  if (!t) return std::unexpected(t.error());
  const Vec2 p1 = (*p)[0], p2 = (*p)[1];
  const Vec2 d{p2.x - p1.x, p2.y - p1.y};
  // The number is a fraction of the way from the first point to the second: 0.5 is the midpoint,
  // and values outside 0 to 1 extend the line.
  if (a.name == "plt") return pt(p1.x + *t * d.x, p1.y + *t * d.y);
  if (a.name == "pld") {
    const double len = vec_length(d);
    if (len == 0) return std::unexpected(std::string("pld of two equal points"));
    // Here the number is a distance along the line, so it is divided by the length: from 0,0
    // towards 3,4 by 10, k is 2 and the point is 6,8.
    const double k = *t / len;
    return pt(p1.x + k * d.x, p1.y + k * d.y);
  }
  // rot turns the first point about the second, counterclockwise for a positive angle: 1,0 about
  // 0,0 by 90 gives 0,1 up to rounding.
  const double c = std::cos(*t * kRadPerDeg), s = std::sin(*t * kRadPerDeg);
  const Vec2 r{p1.x - p2.x, p1.y - p2.y};
  return pt(p2.x + r.x * c - r.y * s, p2.y + r.y * c + r.x * s);
}

Result fn_ill(const CalcArgs& a) {
  auto p = points_of(a, 4);
  if (!p) return std::unexpected(p.error());
  auto x = calc_line_intersection((*p)[0], (*p)[1], (*p)[2], (*p)[3]);
  if (!x) return std::unexpected(x.error());
  return CalcValue{*x};
}

// Names must be lower case, because call() compares them with the lower-cased name. The counts are
// part of each body's contract: widening one without changing the body leaves extra arguments
// ignored or missing ones unreported.
constexpr Builtin kBuiltins[] = {
    {"sin", 1, 1, &calc_unary_fn<sin_d>},     {"cos", 1, 1, &calc_unary_fn<cos_d>},
    {"tan", 1, 1, &calc_unary_fn<tan_d>},     {"asin", 1, 1, &calc_unary_fn<asin_d>},
    {"acos", 1, 1, &calc_unary_fn<acos_d>},   {"atan", 1, 2, &fn_atan},
    {"sqrt", 1, 1, &calc_unary_fn<sqrt_f>},   {"sqr", 1, 1, &calc_unary_fn<sqr_f>},
    {"ln", 1, 1, &calc_unary_fn<ln_f>},       {"log", 1, 1, &calc_unary_fn<log_f>},
    {"exp", 1, 1, &calc_unary_fn<exp_f>},     {"exp10", 1, 1, &calc_unary_fn<exp10_f>},
    {"pow", 2, 2, &fn_pow},                   {"abs", 1, 1, &fn_abs},
    {"round", 1, 1, &calc_unary_fn<round_f>}, {"trunc", 1, 1, &calc_unary_fn<trunc_f>},
    {"min", 1, 8, &fn_extreme<false>},        {"max", 1, 8, &fn_extreme<true>},
    {"r2d", 1, 1, &calc_unary_fn<r2d_f>},     {"d2r", 1, 1, &calc_unary_fn<d2r_f>},
    {"dist", 2, 2, &fn_dist},                 {"ang", 1, 3, &fn_ang},
    {"vec", 2, 2, &fn_vec},                   {"vec1", 2, 2, &fn_vec1},
    {"plt", 3, 3, &fn_two_points_and_number}, {"pld", 3, 3, &fn_two_points_and_number},
    {"rot", 3, 3, &fn_two_points_and_number}, {"ill", 4, 4, &fn_ill},
};

// Holds the state of a single evaluation. Methods start at pos_ and leave it after what they
// consumed; after an error it is not restored, so the object serves for one call of whole().
class CalcContext {
 public:
  CalcContext(std::string_view text, const Json& vars) : text_(text), vars_(vars) {}

  Result whole() {
    Result v = sum();
    if (!v) return v;
    skip_space();
    // sum() stops at the first character it can't use, so leftovers show up only here: "1 2"
    // reports an unexpected `2`.
    if (pos_ < text_.size()) return fail(fmt::format("unexpected `{}`", text_.substr(pos_)));
    // Overflow and domain errors inside the expression surface here: 1e308*10 becomes infinity and
    // is refused.
    const bool finite = v->is_point() ? std::isfinite(as_pt(*v).x) && std::isfinite(as_pt(*v).y)
                                      : std::isfinite(as_num(*v));
    if (!finite) return fail("result is not a finite number");
    return v;
  }

 private:
  static Result fail(std::string message) { return std::unexpected(std::move(message)); }

  // Raises a depth for the life of one part of the expression.
  struct Deeper {
    // Bound by reference and lowered in the destructor, so every early return on an error or a
    // finished operand restores the count.
    int& depth;
    explicit Deeper(int& d) : depth(d) { ++depth; }
    ~Deeper() { --depth; }
  };

  void skip_space() {
    while (pos_ < text_.size() && is_token_gap(text_[pos_])) ++pos_;
  }
  // Skips the gap even when the character doesn't match, which is why "sin (30)" reads as a call.
  bool calc_eat_char(char c) {
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  Result sum() {
    // Each parenthesis, argument and coordinate comes back through sum(), so testing here bounds
    // that whole cycle before it goes deeper.
    if (depth_ >= kMaxDepth) return fail("expression too deeply nested");
    Deeper deeper(depth_);
    Result left = product();
    if (!left) return left;
    for (;;) {
      skip_space();
      // Any other character ends the sum without an error; the caller decides whether a ) or a
      // comma is legal there. Folding into left makes 10-4-3 equal 3.
      if (pos_ >= text_.size() || (text_[pos_] != '+' && text_[pos_] != '-')) return left;
      const bool plus = text_[pos_++] == '+';
      Result right = product();
      if (!right) return right;
      if (left->is_point() != right->is_point()) return fail("can't add or subtract a number and a point");
      const double k = plus ? 1.0 : -1.0;
      if (left->is_point())
        left = pt(as_pt(*left).x + k * as_pt(*right).x, as_pt(*left).y + k * as_pt(*right).y);
      else
        left = num(plus ? as_num(*left) + as_num(*right) : as_num(*left) - as_num(*right));
    }
  }

  Result product() {
    Result left = factor();
    if (!left) return left;
    for (;;) {
      skip_space();
      if (pos_ >= text_.size()) return left;
      const char op = text_[pos_];
      if (op != '*' && op != '/' && op != '&') return left;
      ++pos_;
      // Checked before the right side is read, so a wrong left operand is reported ahead of any
      // error further on.
      if (op == '&' && !left->is_point()) return fail("& needs a point, not a number");
      Result right = factor();
      if (!right) return right;
      if (op == '&') {
        if (!right->is_point()) return fail("& needs a point, not a number");
        // The z part of the cross product: [1,0]&[0,1] is 1, and swapping the operands gives -1.
        left = num(as_pt(*left).x * as_pt(*right).y - as_pt(*left).y * as_pt(*right).x);
      } else if (op == '/') {
        if (right->is_point()) return fail("/ needs a number, not a point");
        const double d = as_num(*right);
        if (d == 0) return fail("division by zero");
        if (left->is_point())
          left = pt(as_pt(*left).x * (1 / d), as_pt(*left).y * (1 / d));
        else
          left = num(as_num(*left) / d);
      } else if (left->is_point() && right->is_point()) {
        // Two points multiply to their dot product, a number: [1,2]*[3,4] is 3 + 8 = 11.
        left = num(as_pt(*left).x * as_pt(*right).x + as_pt(*left).y * as_pt(*right).y);
      } else if (left->is_point()) {
        left = pt(as_pt(*left).x * as_num(*right), as_pt(*left).y * as_num(*right));
      } else if (right->is_point()) {
        left = pt(as_num(*left) * as_pt(*right).x, as_num(*left) * as_pt(*right).y);
      } else {
        left = num(as_num(*left) * as_num(*right));
      }
    }
  }

  Result factor() {
    skip_space();
    if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) {
      const bool minus = text_[pos_++] == '-';
      // Signs and exponents recurse through factor() without passing sum(), so depth_ would not
      // notice a long run of minus signs; this second counter does.
      if (prefix_depth_ >= kMaxDepth) return fail("expression too deeply nested");
      Deeper deeper(prefix_depth_);
      // The sign covers the whole power after it, so -2^2 is -(2^2) = -4.
      Result v = factor();
      if (!v || !minus) return v;
      if (v->is_point()) return pt(-as_pt(*v).x, -as_pt(*v).y);
      return num(-as_num(*v));
    }
    Result base = primary();
    if (!base || !calc_eat_char('^')) return base;
    if (prefix_depth_ >= kMaxDepth) return fail("expression too deeply nested");
    Deeper deeper(prefix_depth_);
    // Reading the exponent as a factor groups powers from the right and allows a sign: 2^3^2 is
    // 2^9 = 512, and 2^-1 is 0.5.
    Result exponent = factor();
    if (!exponent) return exponent;
    if (exponent->is_point() || base->is_point()) return fail("^ needs a number, not a point");
    return num(std::pow(as_num(*base), as_num(*exponent)));
  }

  Result primary() {
    skip_space();
    if (pos_ >= text_.size()) return fail("expected a number");
    const char c = text_[pos_];
    if (is_digit(c) || c == '.') return number();
    if (is_name_start(c)) return name();
    if (c == '(') {
      ++pos_;
      Result v = sum();
      if (!v) return v;
      if (!calc_eat_char(')')) return fail("missing )");
      return v;
    }
    if (c == '[') return point_literal();
    return fail("expected a number");
  }

  Result number() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && (is_digit(text_[pos_]) || text_[pos_] == '.')) ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      std::size_t e = pos_ + 1;
      if (e < text_.size() && (text_[e] == '+' || text_[e] == '-')) ++e;
      // The e is consumed only when digits follow it. In "2e" the number is 2 and the e is left
      // over, to be reported as unexpected.
      if (e < text_.size() && is_digit(text_[e])) {
        while (e < text_.size() && is_digit(text_[e])) ++e;
        pos_ = e;
      }
    }
    const std::string_view literal = text_.substr(start, pos_ - start);
    double x = 0;
    const auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), x);
    if (ec == std::errc::invalid_argument || end != literal.data() + literal.size())
      return fail(fmt::format("bad number `{}`", literal));
    // Out of range: the nearest real is the infinity or the zero of that sign.
    if (ec == std::errc::result_out_of_range) x = std::strtod(std::string(literal).c_str(), nullptr);
    return num(x);
  }

  Result name() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
    const std::string typed(text_.substr(start, pos_ - start));
    std::string lower = typed;
    for (char& ch : lower) ch = base::ascii_lower(ch);
    // The parenthesis alone decides between a function and a value, so a variable may share its
    // name with a function.
    if (calc_eat_char('(')) return call(typed, lower);
    // e and pi are tested before the variables, so a variable of either name can't replace the
    // constant.
    if (lower == "e") return num(2.718281828459045);
    if (lower == "pi") return num(3.141592653589793);
    if (vars_.is_object()) {
      // An exact lower-case key wins; only without one does the scan take the first key that
      // matches in any case.
      auto it = vars_.find(lower);
      if (it == vars_.end())
        for (auto i = vars_.begin(); i != vars_.end(); ++i)
          if (base::ascii_iequal(i.key(), lower)) {
            it = i;
            break;
          }
      if (it != vars_.end())
        if (auto v = variable_value(*it)) return *v;
    }
    return fail(fmt::format("unknown name `{}`", lower));
  }

  // Functions are found whatever their case; the argument checks name them as typed.
  Result call(const std::string& typed, const std::string& fn) {
    std::vector<CalcValue> args;
    if (!calc_eat_char(')')) {
      for (;;) {
        Result a = sum();
        if (!a) return a;
        args.push_back(*a);
        if (calc_eat_char(')')) break;
        if (!calc_eat_char(',')) return fail("missing ,");
        // Tested after a comma, so eight arguments pass and a ninth is refused before it is read.
        if (args.size() == kMaxArgs) return fail(fmt::format("too many arguments to `{}`", fn));
      }
    }
    // The arguments are already evaluated at this point, so an error inside them is reported
    // before an unknown function name.
    for (const Builtin& b : kBuiltins) {
      if (b.name != fn) continue;
      if (auto ok = calc_check_arg_count(args.size(), typed, b.min_args, b.max_args); !ok) return fail(ok.error());
      return b.run(CalcArgs{typed, std::move(args)});
    }
    return fail(fmt::format("unknown function `{}`", fn));
  }

  Result point_literal() {
    ++pos_;  // '['
    // A point literal takes one level for itself and another for the sum in each coordinate, so
    // nested points reach the limit sooner than parentheses.
    if (depth_ >= kMaxDepth) return fail("expression too deeply nested");
    Deeper deeper(depth_);
    auto coordinate = [&](std::string_view what) -> std::expected<double, std::string> {
      Result v = sum();
      if (!v) return std::unexpected(v.error());
      if (v->is_point()) return std::unexpected(fmt::format("{} needs a number, not a point", what));
      return as_num(*v);
    };
    auto first = coordinate("a point coordinate");
    if (!first) return fail(first.error());
    // Polar form, distance then angle in degrees: [10<90] is 0,10 up to rounding.
    if (calc_eat_char('<')) {
      auto angle = coordinate("a polar angle");
      if (!angle) return fail(angle.error());
      if (!calc_eat_char(']')) return fail("missing ]");
      const double a = *angle * kRadPerDeg;
      return pt(*first * std::cos(a), *first * std::sin(a));
    }
    if (!calc_eat_char(',')) return fail("missing ,");
    auto second = coordinate("a point coordinate");
    if (!second) return fail(second.error());
    if (calc_eat_char(',')) {
      // A third coordinate must be a valid number but is then dropped: [1,2,3] is the point 1,2.
      auto third = coordinate("a point coordinate");
      if (!third) return fail(third.error());
    }
    if (!calc_eat_char(']')) return fail("missing ]");
    return pt(*first, *second);
  }

  std::string_view text_;
  const Json& vars_;
  // Index of the next unread byte, shared by all the parsing methods.
  std::size_t pos_ = 0;
  int depth_ = 0;
  int prefix_depth_ = 0;
};

// Each factor is the size of the unit in the base unit of its table, the one with factor 1: m, m2,
// m3 and rad. New rows must keep to that base or conversions go wrong.
constexpr UnitDef kLength[] = {{"um", "\u00b5m", 1e-6}, {"mm", "mm", 0.001},  {"cm", "cm", 0.01},
                               {"dm", "dm", 0.1},       {"m", "m", 1},        {"km", "km", 1000},
                               {"in", "in", 0.0254},    {"ft", "ft", 0.3048}, {"yd", "yd", 0.9144},
                               {"mi", "mi", 1609.344},  {"nmi", "nmi", 1852}};
constexpr UnitDef kArea[] = {{"mm2", "mm\u00b2", 1e-6},       {"cm2", "cm\u00b2", 1e-4},
                             {"m2", "m\u00b2", 1},            {"ha", "ha", 10000},
                             {"km2", "km\u00b2", 1e6},        {"in2", "in\u00b2", 0.00064516},
                             {"ft2", "ft\u00b2", 0.09290304}, {"yd2", "yd\u00b2", 0.83612736},
                             {"acre", "acre", 4046.8564224},  {"mi2", "mi\u00b2", 2589988.110336}};
constexpr UnitDef kVolume[] = {{"mm3", "mm\u00b3", 1e-9},           {"cm3", "cm\u00b3", 1e-6},
                               {"ml", "ml", 1e-6},                  {"l", "l", 0.001},
                               {"m3", "m\u00b3", 1},                {"in3", "in\u00b3", 1.6387064e-5},
                               {"ft3", "ft\u00b3", 0.028316846592}, {"yd3", "yd\u00b3", 0.764554857984},
                               {"galus", "gal (US)", 0.003785411784}, {"galuk", "gal (UK)", 0.00454609}};
constexpr UnitDef kAngle[] = {{"deg", "\u00b0", 0.017453292519943295},
                              {"rad", "rad", 1},
                              {"grad", "grad", 0.015707963267948967},
                              {"rev", "rev", 6.283185307179586}};

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Ids match in any case but symbols only exactly, after trimming. Blank text matches nothing.
std::optional<double> find_unit(const UnitType& type, std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  for (const UnitDef& u : type.units)
    if (base::ascii_iequal(u.id, text) || u.symbol == text) return u.factor;
  return std::nullopt;
}

}  // namespace

std::expected<CalcValue, std::string> evaluate_expression(std::string_view text, const nlohmann::json& vars) {
  if (text.size() > kMaxText) return std::unexpected(std::string("expression too long"));
  return CalcContext(text, vars).whole();
}

std::string format_calc_number(double x) {
  const double a = std::fabs(x);
  // Plain decimals cover magnitudes from 1e-6 up to but not including 1e15. NaN fails these
  // comparisons and infinity the upper one, so both go to the scientific branch.
  if (x == 0 || (a >= 1e-6 && a < 1e15)) {
    // Ten decimals always print a point, so stripping zeros stops there and can't eat into the
    // whole part: 100.0000000000 becomes "100." and then "100".
    std::string s = fmt::format("{:.10f}", x);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? std::string("0") : s;
  }
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string s(buf, r.ptr);
  // "1.5e-07" becomes "1.5e-7", "1e+15" becomes "1e15".
  const std::size_t e = s.find('e');
  // Infinity and NaN print as words without an e and are returned as they are.
  if (e == std::string::npos) return s;
  std::string mantissa = s.substr(0, e);
  std::string_view exp = std::string_view(s).substr(e + 1);
  const bool negative = !exp.empty() && exp.front() == '-';
  if (!exp.empty() && (exp.front() == '-' || exp.front() == '+')) exp.remove_prefix(1);
  while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
  return mantissa + "e" + (negative ? "-" : "") + std::string(exp);
}

std::string calc_value_text(const CalcValue& v) {
  if (!v.is_point()) return format_calc_number(as_num(v));
  return format_calc_number(as_pt(v).x) + "," + format_calc_number(as_pt(v).y);
}

nlohmann::json calc_value_json(const CalcValue& v) {
  // JSON has no infinity or NaN, so such values are written as null.
  const auto finite = [](double x) { return std::isfinite(x) ? Json(x) : Json(nullptr); };
  if (!v.is_point()) return Json{{"value", finite(as_num(v))}};
  return Json{{"point", Json::array({finite(as_pt(v).x), finite(as_pt(v).y)})}};
}

std::expected<geom::Vec2, std::string> calc_line_intersection(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4) {
  const Vec2 d1{p2.x - p1.x, p2.y - p1.y}, d2{p4.x - p3.x, p4.y - p3.y};
  const double den = d1.x * d2.y - d1.y * d2.x;
  // The cross product grows with both lengths, so the tolerance is scaled by them and depends on
  // the angle, not the drawing's size. The negated form also sends NaN to the error, and a line of
  // zero length counts as parallel.
  if (!(std::fabs(den) > 1e-12 * std::max(vec_length(d1), 1e-300) * std::max(vec_length(d2), 1e-300)))
    return std::unexpected(std::string("the lines are parallel"));
  // Position along the first line, not limited to 0 to 1, so both lines are infinite. For 0,0 to
  // 1,0 and 3,1 to 3,2, den is 1, t is 3, and they meet at 3,0.
  const double t = ((p3.x - p1.x) * d2.y - (p3.y - p1.y) * d2.x) / den;
  return Vec2{p1.x + t * d1.x, p1.y + t * d1.y};
}

const std::array<UnitType, 4> UNIT_CATALOGUE = {
    {{"length", kLength}, {"area", kArea}, {"volume", kVolume}, {"angle", kAngle}}};

nlohmann::json unit_rows(std::span<const UnitDef> units) {
  Json rows = Json::array();
  // The factors are left out; callers get only what is needed to list and name the units.
  for (const UnitDef& u : units) rows.push_back({{"id", u.id}, {"symbol", u.symbol}});
  return rows;
}

nlohmann::json unit_lists_json() {
  Json out = Json::object();
  for (const UnitType& t : UNIT_CATALOGUE) out[std::string(t.name)] = unit_rows(t.units);
  return out;
}

std::expected<double, std::string> convert_units(std::optional<std::string_view> type, std::string_view from,
                                                 std::string_view to, double value) {
  const auto cannot = [&] { return std::unexpected(fmt::format("can't convert `{}` to `{}`", from, to)); };
  std::optional<double> f, g;
  if (type) {
    const UnitType* chosen = nullptr;
    for (const UnitType& t : UNIT_CATALOGUE)
      if (base::ascii_iequal(t.name, *type)) chosen = &t;
    if (!chosen)
      return std::unexpected(fmt::format("unit type must be length, area, volume or angle, got `{}`", *type));
    f = find_unit(*chosen, from);
    g = find_unit(*chosen, to);
  } else {
    // Both lookups are redone for each type, so the two units can't come from different ones: mm
    // to m2 finds one in length and the other in area, and fails.
    for (const UnitType& t : UNIT_CATALOGUE) {
      f = find_unit(t, from);
      g = find_unit(t, to);
      if (f && g) break;
    }
  }
  if (!f || !g) return cannot();
  // Into the base unit and out again: 1 in to mm is 1 * 0.0254 / 0.001 = 25.4.
  double w = value * *f / *g;
  if (std::isfinite(w) && w != 0) {
    // Through the decimal text: scaling by a power of ten is inexact for large or small
    // magnitudes and would leave the last digit one unit off (1e18 read as 9.999999999999999e17).
    const std::string digits = fmt::format("{:.13e}", w);
    // Starts as w because from_chars leaves its output untouched on failure. The text carries 14
    // significant digits, one before the point and 13 after.
    double rounded = w;
    std::from_chars(digits.data(), digits.data() + digits.size(), rounded);
    if (std::isfinite(rounded)) w = rounded;
  }
  // Catches an infinite input as well as overflow in the scaling, such as 1e308 km to mm.
  if (!std::isfinite(w)) return std::unexpected(std::string("result is not a finite number"));
  return w;
}

std::optional<PickMode> parse_pick_mode(std::string_view text) {
  std::string t(trim(text));
  for (char& c : t) c = base::ascii_lower(c);
  if (t == "p" || t == "point" || t == "coordinates") return PickMode::Point;
  if (t == "d" || t == "distance") return PickMode::Distance;
  if (t == "a" || t == "angle") return PickMode::Angle;
  if (t == "i" || t == "intersection") return PickMode::Intersection;
  return std::nullopt;
}

std::size_t pick_point_count(PickMode mode) {
  switch (mode) {
    case PickMode::Point: return 1;
    case PickMode::Intersection: return 4;
    // Distance and angle both need two points.
    default: return 2;
  }
}

std::expected<CalcValue, std::string> compute_pick(PickMode mode, std::span<const geom::Vec2> points) {
  const std::size_t n = pick_point_count(mode);
  const auto finite = [](Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  // The exact count is required, so the indexing below stays in range; extra points are refused,
  // not ignored.
  if (points.size() != n || !std::all_of(points.begin(), points.end(), finite))
    return std::unexpected(fmt::format("{} point(s) are needed", n));
  switch (mode) {
    case PickMode::Point: return CalcValue{points[0]};
    case PickMode::Distance: return num(vec_length({points[1].x - points[0].x, points[1].y - points[0].y}));
    case PickMode::Angle: return num(direction(points[0], points[1]));
    case PickMode::Intersection: {
      auto x = calc_line_intersection(points[0], points[1], points[2], points[3]);
      if (!x) return std::unexpected(x.error());
      return CalcValue{*x};
    }
  }
  return std::unexpected(std::string("unknown pick"));
}

}  // namespace quodra::engine
