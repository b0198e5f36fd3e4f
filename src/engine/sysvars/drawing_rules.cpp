// The switch and rule tables with their read, store and listing operations.
#include "engine/sysvars/drawing_rules.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "doc/dim_style.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "base/utf8.h"
#include "engine/forms/json_helpers.h"
#include "engine/session/session.h"
#include "engine/sysvars/drawing_helpers.h"
#include "engine/sysvars/sysvar_access.h"
#include "engine/sysvars/sysvar_tables.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

using nlohmann::json;

// A row ties a name to a pointer to a bool member of Settings, so the setter and the getter reach
// the field through `settings.*field` without code per name. The values live in the session and
// not in a drawing header, which is why a switch can be read and set with no drawing open. The
// array size is part of the declaration in the header and has to change together with the rows.
const std::array<SwitchVariable, 8> SWITCH_VARIABLES = {{
    {"AUDITCTL", &Settings::auditctl},
    {"ATTREQ", &Settings::attreq},
    {"DBLCLKEDIT", &Settings::dblclkedit},
    {"MTEXTFIT", &Settings::mtextfit},
    {"TRANSPARENCYDISPLAY", &Settings::transparencyDisplay},
    {"TEMPOVERRIDES", &Settings::tempoverrides},
    {"BLOCKEDITLOCK", &Settings::blockeditlock},
    {"PSTYLEPOLICY", &Settings::pstylepolicy},
}};

// Null tells both callers to go on to the rule table, so a name must not appear in both tables:
// the switch would win.
const SwitchVariable* find_switch_variable(std::string_view name) {
  for (const SwitchVariable& s : SWITCH_VARIABLES)
    if (s.name == name) return &s;
  return nullptr;
}

namespace {

// The rules hold a bare pointer to one of these arrays and a separately written count: 2, 3 and
// 24. The arrays have static storage, so the pointers stay valid for the whole run, but a value
// added here is ignored until the count in the matching rows grows too.
constexpr std::int64_t kBinary[] = {0, 1};
constexpr std::int64_t kTernary[] = {0, 1, 2};
constexpr std::int64_t kLineweights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                         53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// The four builders fill SysvarRule by position, so a member inserted or moved in the struct has
// to be followed here. `n` must not exceed the length of `c`, since the setter reads every choice
// below that count.
constexpr SysvarRule choice(std::string_view name, const std::int64_t* c, std::size_t n, std::int64_t def) {
  return SysvarRule{SysvarKind::IntChoice, false, c, n, 0, 0, 0.0, name, SysvarDefault{def}};
}
// Both ends are accepted: POLYSIDES takes 3 and 1024 and refuses 2 and 1025.
constexpr SysvarRule range(std::string_view name, std::int64_t lo, std::int64_t hi, std::int64_t def) {
  return SysvarRule{SysvarKind::IntRange, false, nullptr, 0, lo, hi, 0.0, name, SysvarDefault{def}};
}
// The bound is fixed at 0.0, so `strict` decides about zero itself: DONUTID may be 0, while
// DONUTOD must be above it.
constexpr SysvarRule at_least(std::string_view name, bool strict, SysvarDefault def) {
  return SysvarRule{SysvarKind::RealAtLeast, strict, nullptr, 0, 0, 0, 0.0, name, def};
}
constexpr SysvarRule of_kind(SysvarKind kind, std::string_view name, SysvarDefault def) {
  return SysvarRule{kind, false, nullptr, 0, 0, 0, 0.0, name, def};
}
using BM = SysvarDefault::ByMeasurement;

}  // namespace

// The type held by a default has to suit the kind. The getter calls std::get for std::int64_t on
// the two integer kinds and for std::string_view on the three name kinds, and a mismatch throws.
// Real and angle defaults go through default_real, with angles in radians. A ByMeasurement pair
// lists the imperial value first, so CMLSCALE falls back to 1.0 or 20.0. Defaults are not run
// through the rule.
const std::array<SysvarRule, 33> SYSVAR_RULES = {{
    range("AFLAGS", 0, 63, 16),
    choice("ATTDIA", kBinary, 2, 0),
    at_least("CENTEREXE", false, SysvarDefault{BM{0.12, 3.5}}),
    at_least("CHAMFERA", false, SysvarDefault{0.0}),
    at_least("CHAMFERB", false, SysvarDefault{0.0}),
    at_least("CHAMFERC", false, SysvarDefault{0.0}),
    of_kind(SysvarKind::AngleDeg, "CHAMFERD", SysvarDefault{0.0}),
    choice("CHAMMODE", kBinary, 2, 0),
    at_least("CIRCLERAD", false, SysvarDefault{0.0}),
    choice("CMLJUST", kTernary, 3, 0),
    of_kind(SysvarKind::RealAny, "CMLSCALE", SysvarDefault{BM{1.0, 20.0}}),
    of_kind(SysvarKind::PlotStyleName, "CPLOTSTYLE", SysvarDefault{std::string_view("ByLayer")}),
    choice("DIMASSOC", kTernary, 3, 2),
    at_least("DONUTID", false, SysvarDefault{0.5}),
    at_least("DONUTOD", true, SysvarDefault{1.0}),
    of_kind(SysvarKind::AngleDeg, "HPANG", SysvarDefault{0.0}),
    choice("HPDLGMODE", kBinary, 2, 1),
    of_kind(SysvarKind::PatternName, "HPNAME", SysvarDefault{std::string_view("ANSI31")}),
    at_least("HPSCALE", true, SysvarDefault{1.0}),
    of_kind(SysvarKind::BlockName, "INSNAME", SysvarDefault{std::string_view("")}),
    range("INSUNITS", 0, 24, 0),
    range("INSUNITSDEFSOURCE", 0, 24, 0),
    range("INSUNITSDEFTARGET", 0, 24, 0),
    choice("LWDEFAULT", kLineweights, 24, 25),
    of_kind(SysvarKind::RealAny, "OFFSETDIST", SysvarDefault{-1.0}),
    choice("OFFSETLAYER", kBinary, 2, 0),
    range("POLYSIDES", 3, 1024, 4),
    at_least("REVCLOUDARCLEN", true, SysvarDefault{BM{0.5, 15.0}}),
    range("SPLINESEGS", -32768, 32767, 8),
    choice("SPLKNOTS", kTernary, 3, 0),
    choice("TEXTFILL", kBinary, 2, 1),
    choice("TRIMMODE", kBinary, 2, 1),
    choice("WIPEOUTFRAME", kTernary, 3, 1),
}};

std::vector<std::string> integers_as_text(std::span<const std::int64_t> values) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (std::int64_t v : values) out.push_back(std::to_string(v));
  return out;
}

// The comparison is exact, so a lower-case name finds nothing; callers pass the normalised
// upper-case form.
const SysvarRule* find_sysvar_rule(std::string_view name) {
  for (const SysvarRule& r : SYSVAR_RULES)
    if (r.name == name) return &r;
  return nullptr;
}

bool is_builtin_hatch_pattern(std::string_view name) {
  static constexpr std::string_view kPatterns[] = {
      "SOLID", "ANSI31", "ANSI32", "ANSI33", "ANSI34", "ANSI35", "ANSI36", "ANSI37", "ANSI38", "LINE",    "NET",    "NET3",
      "DOTS",  "DASH",   "BRICK",  "SQUARE", "CROSS",  "EARTH",  "GRASS",  "HONEY",  "ZIGZAG", "AR-CONC", "AR-SAND"};
  for (std::string_view p : kPatterns)
    if (base::ascii_iequal(p, name)) return true;
  return false;
}

// Brings the JSON forms a caller may use for an integer to one type, so that true, 1, 1.0 and "1"
// all switch a variable on. The 1e15 limit applies to JSON numbers; text is bounded by what
// parse_int64 takes.
std::optional<std::int64_t> json_value_as_int(const json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  // Unsigned has to be tested before is_number_integer, which is also true for unsigned values.
  // Read as signed, 18446744073709551615 would turn into -1 and slip under the limit.
  if (v.is_number_unsigned()) {
    std::uint64_t u = v.get<std::uint64_t>();
    if (u >= 1000000000000000ULL) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) {
    std::int64_t i = v.get<std::int64_t>();
    if (i <= -1000000000000000LL || i >= 1000000000000000LL) return std::nullopt;
    return i;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The cast below is defined only for a finite value that fits, so these tests come first. 3.0
    // passes and 2.5 fails the trunc comparison; below 1e15 a double still holds integers exactly.
    if (!std::isfinite(d) || std::fabs(d) >= 1e15 || d != std::trunc(d)) return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  if (v.is_string()) {
    std::string_view t = base::trim_unicode(v.get_ref<const std::string&>());
    std::string_view digits = t;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    // One sign at most is stripped before this test, so "+-5", a lone "-", blank text and "1.0"
    // are all refused, although the JSON number 1.0 is accepted. The parse then gets the text with
    // its sign.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return base::parse_int64(t);
  }
  return std::nullopt;
}

namespace {

CommandError invalid_value_expecting(std::string_view name, std::string_view expectation) {
  return CommandError::invalid_params("setvar", fmt::format("invalid value for {} ({})", name, expectation));
}

std::string shortest(double v) { return fmt::format("{}", v); }

// The text ends up in the refusal message, for example "0, 1, 2" for DIMASSOC.
std::string choice_list(const SysvarRule& r) {
  std::string out;
  for (const std::string& t : integers_as_text(std::span(r.choices, r.choice_count))) {
    if (!out.empty()) out += ", ";
    out += t;
  }
  return out;
}

// A ByMeasurement default depends on the drawing: CENTEREXE gives 3.5 when MEASUREMENT is 1 and
// 0.12 for any other value or when it is absent. As the default is worked out at each read and not
// stored, it follows a later change of MEASUREMENT.
double default_real(const SysvarRule& r, const doc::Drawing& d) {
  if (auto* x = std::get_if<double>(&r.fallback.v)) return *x;
  if (auto* bm = std::get_if<SysvarDefault::ByMeasurement>(&r.fallback.v))
    return doc::header_int_or(d.header, "MEASUREMENT", 0) == 1 ? bm->metric : bm->imperial;
  if (auto* i = std::get_if<std::int64_t>(&r.fallback.v)) return static_cast<double>(*i);
  return 0.0;
}

}  // namespace

// Tries the switches, then the rules, and validates into `stored` before it looks for a drawing,
// so a bad value is reported as such even with none open. An unknown name is a success holding
// NotDrawingVariable, not an error; a caller has to tell it from the monostate that means stored.
DrawingVariableResult set_drawing_variable(Session& session, std::string_view name, const json& value) {
  if (const SwitchVariable* sw = find_switch_variable(name)) {
    auto i = json_value_as_int(value);
    if (!i || (*i != 0 && *i != 1)) return std::unexpected(invalid_value_expecting(name, "0 or 1"));
    session.settings.*(sw->field) = *i == 1;
    return std::monostate{};
  }
  const SysvarRule* rule = find_sysvar_rule(name);
  if (!rule) return NotDrawingVariable{};

  doc::HeaderValue stored;
  switch (rule->kind) {
    case SysvarKind::IntChoice: {
      auto i = json_value_as_int(value);
      bool ok = false;
      // Testing `i` in the loop condition keeps a value that was no integer from being
      // dereferenced; `ok` then stays false and the refusal below lists the choices. LWDEFAULT
      // takes 25 and refuses 26.
      for (std::size_t k = 0; i && k < rule->choice_count; ++k) ok = ok || rule->choices[k] == *i;
      if (!ok) return std::unexpected(invalid_value_expecting(name, choice_list(*rule)));
      stored = *i;
      break;
    }
    case SysvarKind::IntRange: {
      auto i = json_value_as_int(value);
      if (!i || *i < rule->lower || *i > rule->upper)
        return std::unexpected(invalid_value_expecting(name, fmt::format("{} to {}", rule->lower, rule->upper)));
      stored = *i;
      break;
    }
    case SysvarKind::RealAtLeast: {
      auto r = sysvar_real_value(value);
      // The comparisons are negated on purpose of NaN: every comparison with it is false, so `!(*r
      // >= bound)` refuses it where `*r < bound` would let it through.
      if (!r || (rule->strict ? !(*r > rule->bound) : !(*r >= rule->bound)))
        return std::unexpected(invalid_value_expecting(
            name, (rule->strict ? "a number above " : "a number of at least ") + shortest(rule->bound)));
      stored = *r;
      break;
    }
    case SysvarKind::RealAny: {
      auto r = sysvar_real_value(value);
      if (!r) return std::unexpected(invalid_value_expecting(name, "a number"));
      stored = *r;
      break;
    }
    case SysvarKind::AngleDeg: {
      std::optional<double> r;
      // A JSON number is taken as degrees whatever the drawing's units, so 90 becomes about
      // 1.5708. Text is read by parse_angle in the drawing's AUNITS.
      if (value.is_number()) {
        r = value.get<double>() * 0.017453292519943295;
      } else if (value.is_string()) {
        const DocumentSlot* doc = session.current_document();
        // With no drawing the text is read with unit 0, just to get through validation; the
        // missing drawing is refused after the switch.
        std::int64_t aunits = doc && doc->drawing ? angle_settings(doc->drawing->header).aunits : 0;
        if (auto a = parse_angle(value.get_ref<const std::string&>(), aunits)) r = a->radians;
      }
      if (!r || !std::isfinite(*r)) return std::unexpected(invalid_value_expecting(name, "an angle"));
      constexpr double kTau = 2 * std::numbers::pi;
      // Brings the angle into 0 up to but not including a full turn. fmod keeps the sign of its
      // operand, so 450 degrees becomes 90, while -90 stays negative and needs the added turn to
      // become 270.
      double a = std::fmod(*r, kTau);
      if (a < 0) a += kTau;
      // A tiny negative angle such as -1e-20 plus a full turn rounds to the full turn itself,
      // which lies outside the range, so it is stored as 0.
      if (!(a < kTau)) a = 0;
      stored = a;
      break;
    }
    case SysvarKind::PatternName: {
      if (!value.is_string()) return std::unexpected(invalid_value_expecting(name, "a hatch pattern name"));
      // The trimmed upper-case spelling is what gets stored, so " ansi31 " reads back as ANSI31.
      std::string upper = base::ascii_to_upper(base::trim_unicode(value.get_ref<const std::string&>()));
      if (!is_builtin_hatch_pattern(upper))
        return std::unexpected(invalid_value_expecting(name, "a hatch pattern name"));
      stored = upper;
      break;
    }
    case SysvarKind::BlockName: {
      if (!value.is_string()) return std::unexpected(invalid_value_expecting(name, "a name, or . for none"));
      std::string_view t = base::trim_unicode(value.get_ref<const std::string&>());
      // A shortened result means the name is longer than the limit; it is refused here and not
      // silently cut.
      if (base::first_chars(t, 255).size() != t.size())
        return std::unexpected(invalid_value_expecting(name, "a name, or . for none"));
      // A lone dot stands for no name. Other text is copied, because `t` is a view into the
      // caller's JSON value.
      stored = t == "." ? std::string() : std::string(t);
      break;
    }
    case SysvarKind::PlotStyleName: {
      std::optional<std::string> n;
      if (value.is_string()) n = normalize_plot_style_name(value.get_ref<const std::string&>());
      if (!n) return std::unexpected(invalid_value_expecting(name, "ByLayer, ByBlock or a plot style name"));
      stored = *n;
      break;
    }
  }
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  // This waits until a drawing is known because the mode belongs to the drawing. The getter
  // answers "ByColor" in the same mode, so a name stored now would not be readable.
  if (rule->kind == SysvarKind::PlotStyleName && plot_style_mode(*doc->drawing) == PlotStyleMode::ColorDependent)
    return std::unexpected(CommandError::invalid_params(
        "setvar", fmt::format("{} can't be set: this drawing uses colour-dependent plot styles, so objects print by "
                              "their colour (CONVERTPSTYLES converts it to named plot styles)",
                              name)));
  // Write access is taken after the last check, so a refusal leaves the drawing untouched.
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  doc::set_header_var(d.header, name, std::move(stored));
  return std::monostate{};
}

// Switches answer without a drawing; a rule variable needs one, and falls back to its default when
// the header lacks it. None covers both an unknown name and a missing drawing.
std::optional<json> get_drawing_variable(const Session& session, std::string_view name) {
  if (const SwitchVariable* sw = find_switch_variable(name)) return json(session.settings.*(sw->field) ? 1 : 0);
  const SysvarRule* rule = find_sysvar_rule(name);
  if (!rule) return std::nullopt;
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::nullopt;
  const doc::Drawing& d = *doc->drawing;
  switch (rule->kind) {
    case SysvarKind::IntChoice:
    case SysvarKind::IntRange: {
      std::int64_t def = std::get<std::int64_t>(rule->fallback.v);
      return json(doc::header_int_or(d.header, name, def));
    }
    case SysvarKind::AngleDeg:
      // The header keeps radians and callers see degrees: a value set as 450 is stored as about
      // 1.5708 and reads back as 90, give or take rounding.
      return json_number_or_null(degrees_of_radians(doc::header_real_or(d.header, name, default_real(*rule, d))));
    case SysvarKind::RealAtLeast:
    case SysvarKind::RealAny:
      return json_number_or_null(doc::header_real_or(d.header, name, default_real(*rule, d)));
    case SysvarKind::PlotStyleName:
      if (plot_style_mode(d) == PlotStyleMode::ColorDependent) return json("ByColor");
      [[fallthrough]];
    case SysvarKind::PatternName:
    case SysvarKind::BlockName: {
      std::string_view def = std::get<std::string_view>(rule->fallback.v);
      return json(doc::header_text_or(d.header, name, def));
    }
  }
  return std::nullopt;
}

// Fills gaps in a list the caller has already built: a name that is present keeps its value, and
// one that has no value now is left out. Lookups go through get_system_variable and not
// get_drawing_variable, because the dimension variables in the last loop are resolved there.
void add_drawing_variables(const Session& session, json& list) {
  auto add = [&](std::string_view name) {
    if (list.contains(name)) return;
    if (auto v = get_system_variable(session, name)) list[std::string(name)] = std::move(*v);
  };
  for (const SwitchVariable& s : SWITCH_VARIABLES) add(s.name);
  for (const SysvarRule& r : SYSVAR_RULES) add(r.name);
  for (const doc::DimVariable& v : doc::DIM_STYLE_VARS) add(v.variable);
}

}  // namespace quodra::engine
