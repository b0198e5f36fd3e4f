// Units. The call clamps rather than refuses, so a script's out-of-range value still
// leaves a usable setting; the dialogue writes each answer at the step that asks for it.
#include "engine/cmd/styles/units.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/units/unit_format.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

// Reads and writes the unit settings held in the drawing's header, by one call or by a dialogue.
// units_api clamps the integers it is given, stores them and answers all five values.
// UnitsPromptCommand goes through steps 0 to 5: prompt asks the question of step_, and input
// stores the answer and moves on. Both read the header afresh through read_units_settings, so
// step_ is the only state between answers, and a dialogue left halfway keeps what was already
// answered.
struct UnitVariable {
  std::string_view key;
  std::string_view variable;
  std::int64_t low, high, fallback;
};

// The ranges and fallbacks of the first four are repeated in read_units_settings, so change both
// together.
constexpr std::array<UnitVariable, 5> kUnitVariables{{{"lunits", "LUNITS", 1, 5, 2},
                                                      {"luprec", "LUPREC", 0, 8, 4},
                                                      {"aunits", "AUNITS", 0, 4, 0},
                                                      {"auprec", "AUPREC", 0, 8, 0},
                                                      {"insunits", "INSUNITS", 0, 24, 1}}};

// A missing variable and one that cannot be read as an integer both give nullopt, and the caller
// picks the fallback.
std::optional<std::int64_t> stored_int(const doc::HeaderMap& header, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(header, name);
  return v ? doc::header_value_as_int(*v) : std::nullopt;
}

void set_int(doc::HeaderMap& header, std::string_view name, std::int64_t value) {
  doc::set_header_var(header, name, doc::HeaderValue{value});
}

struct UnitsSettings {
  std::int64_t lunits = 2, luprec = 4, aunits = 0, auprec = 0;
  double angbase = 0.0;
  bool angdir = false;
};

// Answers usable values whatever the header holds, and the defaults when there is no drawing.
UnitsSettings read_units_settings(const doc::Drawing* d) {
  UnitsSettings s;
  if (!d) return s;
  auto clamped = [&](std::string_view name, std::int64_t low, std::int64_t high, std::int64_t fallback) {
    // Callers rely on these limits: LUPREC is used as a shift count, and 0 to 8 keeps the
    // denominator between 1 and 256.
    return std::clamp(stored_int(d->header, name).value_or(fallback), low, high);
  };
  s.lunits = clamped("LUNITS", 1, 5, 2);
  s.luprec = clamped("LUPREC", 0, 8, 4);
  s.aunits = clamped("AUNITS", 0, 4, 0);
  s.auprec = clamped("AUPREC", 0, 8, 0);
  // A value that is not finite is passed over, leaving the base angle at 0.
  if (const doc::HeaderValue* v = doc::header_var(d->header, "ANGBASE"))
    if (std::optional<double> a = doc::header_value_as_real(*v); a && std::isfinite(*a)) s.angbase = *a;
  s.angdir = stored_int(d->header, "ANGDIR").value_or(0) != 0;
  return s;
}

// A trimmed text of an optional sign and digits, within the 64-bit range.
std::optional<std::int64_t> parse_whole(std::string_view text) {
  text = base::trim_unicode(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    // Just one sign is taken off, so "+-5" fails at its second sign and a lone "-" is left empty
    // and refused.
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Built downwards, so the smallest value fits too; leading zeros cost nothing.
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Tests for overflow before multiplying. With value at -922337203685477580, the digit 8 passes
    // and gives exactly the smallest value; with 9 the limit becomes -922337203685477579 and the
    // text is refused.
    if (value < (kLeast + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  // The smallest value has no positive counterpart, so 9223372036854775808 is accepted only with a
  // minus sign.
  if (value == kLeast) return std::nullopt;
  return -value;
}

// Text too large for 64 bits gets the first message, as "abc" does; a number such as 9 for a range
// of 1 to 5 gets the second.
std::expected<std::int64_t, CommandError> parse_int_in_range(std::string_view text, std::int64_t low,
                                                             std::int64_t high) {
  const std::optional<std::int64_t> v = parse_whole(text);
  if (!v) return std::unexpected(CommandError::message("Requires an integer value."));
  if (*v < low || *v > high)
    return std::unexpected(CommandError::message(fmt::format("Requires an integer between {} and {}.", low, high)));
  return *v;
}

// Angles are stored counter-clockwise, so with ANGDIR set the sign is turned for display: a stored
// pi/2 is formatted as -pi/2.
std::string shown_angle(const UnitsSettings& s, double a) {
  return format_angle(s.angdir ? 0.0 - a : a, s.aunits, s.auprec);  // never a negative zero
}

// The numbers in this table are the LUNITS values themselves.
constexpr std::array<std::string_view, 10> kLinearTable{
    "Report formats:      (Examples)",
    "  1.  Scientific      1.55E+01",
    "  2.  Decimal         15.50",
    "  3.  Engineering     1'-3.50\"",
    "  4.  Architectural   1'-3 1/2\"",
    "  5.  Fractional      15 1/2",
    "With the exception of Engineering and Architectural formats,",
    "these formats can be used with any basic unit of measurement.",
    "For example, Decimal mode is perfect for metric units as well",
    "as decimal English units."};

// These numbers are one above the AUNITS values, so the dialogue adds 1 to show a choice and takes
// 1 off to store it.
constexpr std::array<std::string_view, 6> kAngleTable{
    "Systems of angle measure:      (Examples)",
    "  1.  Decimal degrees           45.0000",
    "  2.  Degrees/minutes/seconds   45d0'0\"",
    "  3.  Grads                     50.0000g",
    "  4.  Radians                   0.7854r",
    "  5.  Surveyor's units          N 45d0'0\" E"};

constexpr std::string_view kDenominatorLine = "Enter denominator of smallest fraction to display";

class UnitsPromptCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "-UNITS"; }

  StepResult start(Session& session) override {
    for (std::string_view line : kLinearTable) session_echo(session, line);
    return Step::Continue;
  }

  Prompt prompt(Session& session) override {
    // Read anew for each prompt, so the default offered reflects what the previous step wrote.
    const UnitsSettings s = read_units_settings(current(session));
    auto number = [](std::string_view text, std::string shown) {
      return prompt_with_default_string(new_prompt(text, false, true, true, false, true), std::move(shown));
    };
    switch (step_) {
      case 0: return number("Enter choice, 1 to 5", std::to_string(s.lunits));
      case 1:
        // LUPREC holds the power of two, so 4 is shown as the denominator 16.
        if (fractional(s))
          return number("(1, 2, 4, 8, 16, 32, 64, 128, or 256)", std::to_string(std::int64_t{1} << s.luprec));
        return number("Enter number of digits to right of decimal point (0 to 8)", std::to_string(s.luprec));
      case 2: return number("Enter choice, 1 to 5", std::to_string(s.aunits + 1));
      case 3: return number("Enter number of fractional places for display of angles (0 to 8)", std::to_string(s.auprec));
      case 4:
        // The question names the zero direction as it looks in the chosen format; the default is
        // the stored base angle.
        return prompt_with_default_string(
            new_prompt(fmt::format("Enter direction for angle {}", shown_angle(s, 0)), false, false, true, false, true),
            shown_angle(s, s.angbase));
      default: {
        Prompt p = prompt_with_default_string(
            prompt_with_keywords(new_prompt("Measure angles clockwise?", false, false, true, false, true), {"Yes", "No"}),
            s.angdir ? "Y" : "N");
        // The answer is read here: only y, yes, n and no count, so "ye" is refused.
        p.whole_keywords = true;
        return p;
      }
    }
  }

  // Enter leaves `text` empty, which every step takes as keeping the value shown. Keywords and
  // typed text are treated alike, and any other input leaves the same question standing.
  StepResult input(Session& session, const CommandInput& in) override {
    std::optional<std::string> text;
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) text = k->text;
    else if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) text = t->text;
    else if (!std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Continue;

    DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    // A copy from before this answer is stored; a step that needs the new values has to read them
    // again.
    const UnitsSettings s = read_units_settings(slot->drawing.get());
    // The writable drawing is asked for only when a value is stored, so a refused answer does not
    // touch the drawing.
    auto header = [&]() -> doc::HeaderMap& { return doc::drawing_make_mut(slot->drawing).header; };

    switch (step_) {
      case 0: {
        if (text) {
          std::expected<std::int64_t, CommandError> choice = parse_int_in_range(*text, 1, 5);
          if (!choice) return std::unexpected(choice.error());
          // Precision goes back to 4 only when the format really changes; choosing the same format
          // again keeps it.
          if (*choice != s.lunits) {
            set_int(header(), "LUNITS", *choice);
            set_int(header(), "LUPREC", 4);
          }
        }
        step_ = 1;
        // `s` still holds the old format here, so the header is read again to decide whether step
        // 1 asks for a denominator.
        if (fractional(read_units_settings(slot->drawing.get()))) session_echo(session, kDenominatorLine);
        return Step::Continue;
      }
      case 1: {
        if (fractional(s)) {
          std::optional<std::int64_t> m = text ? parse_whole(*text) : std::optional<std::int64_t>(1 << s.luprec);
          // n & (n - 1) clears the lowest set bit, so only powers of two give 0: 16 & 15 is 0, but
          // 12 & 11 is 8. The range test is needed as well, since 0 would pass the bit test.
          const bool power = m && *m >= 1 && *m <= 256 && (*m & (*m - 1)) == 0;
          if (!power) {
            echo_refused_input(session, "Invalid choice.");
            session_echo(session, kDenominatorLine);
            // step_ is unchanged, so the denominator is asked for again.
            return Step::Continue;
          }
          // Stores the exponent, not the denominator: 16 has four trailing zero bits and is stored
          // as 4.
          set_int(header(), "LUPREC", std::countr_zero(static_cast<std::uint64_t>(*m)));
        } else {
          std::int64_t prec = s.luprec;
          if (text) {
            std::expected<std::int64_t, CommandError> p = parse_int_in_range(*text, 0, 8);
            if (!p) return std::unexpected(p.error());
            prec = *p;
          }
          // Enter writes too, which brings a stored value outside 0 to 8 back to the clamped one.
          set_int(header(), "LUPREC", prec);
        }
        step_ = 2;
        for (std::string_view line : kAngleTable) session_echo(session, line);
        return Step::Continue;
      }
      case 2: {
        if (text) {
          std::expected<std::int64_t, CommandError> choice = parse_int_in_range(*text, 1, 5);
          if (!choice) return std::unexpected(choice.error());
          // Compared and stored one lower than typed; as with LUNITS, only a real change sets the
          // precision back to 4.
          if (*choice - 1 != s.aunits) {
            set_int(header(), "AUNITS", *choice - 1);
            set_int(header(), "AUPREC", 4);
          }
        }
        step_ = 3;
        return Step::Continue;
      }
      case 3: {
        std::int64_t prec = s.auprec;
        if (text) {
          std::expected<std::int64_t, CommandError> p = parse_int_in_range(*text, 0, 8);
          if (!p) return std::unexpected(p.error());
          prec = *p;
        }
        set_int(header(), "AUPREC", prec);
        step_ = 4;
        // Read after AUPREC is stored, so the compass lines below use the precision just chosen.
        const UnitsSettings now = read_units_settings(slot->drawing.get());
        constexpr double kDeg = std::numbers::pi / 180.0;
        session_echo_string(session, fmt::format("Direction for angle {}:", shown_angle(now, 0)));
        for (auto [compass, degrees] : {std::pair{"East    3", 0.0}, {"North  12", 90.0}, {"West    9", 180.0},
                                        {"South   6", 270.0}})
          session_echo_string(session, fmt::format("   {} o'clock  =  {}", compass, shown_angle(now, degrees * kDeg)));
        return Step::Continue;
      }
      case 4: {
        if (text) {
          const std::optional<double> a = direction(s, *text);
          if (!a) return std::unexpected(CommandError::message("Requires valid numeric angle or two points."));
          const double turn = 2 * std::numbers::pi;
          // Undoes the sign turned by shown_angle, then brings the angle into one turn from 0.
          // Typed as 90 degrees with clockwise angles, r is -pi/2, nothing is cut off, and adding
          // a turn gives 3pi/2. Typed as 450 counter-clockwise, one whole turn is cut off and pi/2
          // is stored.
          double r = (s.angdir ? -*a : *a);
          r -= turn * std::trunc(r / turn);
          if (r < 0) r += turn;
          doc::set_header_var(header(), "ANGBASE", doc::HeaderValue{r});
        }
        step_ = 5;
        return Step::Continue;
      }
      default: {
        bool clockwise = s.angdir;
        if (text) {
          // Blanks and leading underscores are dropped before the comparison, so "_Yes" counts as
          // yes.
          std::string_view rest = base::trim_unicode(*text);
          while (!rest.empty() && rest.front() == '_') rest.remove_prefix(1);
          const std::string answer = base::ascii_to_lower(rest);
          if (answer == "y" || answer == "yes") clockwise = true;
          else if (answer == "n" || answer == "no") clockwise = false;
          else return std::unexpected(CommandError::message("Invalid option keyword."));
        }
        // Written on Enter as well, and always as 0 or 1, even if another non-zero value was
        // stored.
        set_int(header(), "ANGDIR", clockwise ? 1 : 0);
        return Step::Done;
      }
    }
  }

 private:
  static const doc::Drawing* current(const Session& session) {
    const DocumentSlot* slot = session.current_document();
    return slot ? slot->drawing.get() : nullptr;
  }
  // Architectural and Fractional in kLinearTable, the two formats whose precision is a
  // denominator.
  static bool fractional(const UnitsSettings& s) { return s.lunits == 4 || s.lunits == 5; }

  static std::optional<double> direction(const UnitsSettings& s, std::string_view typed) {
    const std::string lower = base::ascii_to_lower(base::trim_unicode(typed));
    // The single compass letters count only when AUNITS is 4; all other text goes to parse_angle.
    if (s.aunits == 4 && lower.size() == 1) {
      constexpr double pi = std::numbers::pi;
      if (lower == "e") return 0.0;
      if (lower == "n") return pi / 2;
      if (lower == "w") return pi;
      if (lower == "s") return 3 * pi / 2;
    }
    const std::optional<AngleReading> a = parse_angle(typed, s.aunits);
    // Keeps infinity and NaN out of ANGBASE.
    if (!a || !std::isfinite(a->radians)) return std::nullopt;
    return a->radians;
  }

  // Moves on only after an answer is accepted, so an error leaves the same question current.
  int step_ = 0;
};

}  // namespace

HandlerResult units_api(Session& session, const Json& args) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // Gathered first, so a call with nothing to store never asks for the writable drawing. The
  // pointers lead into the constant table and stay valid.
  std::vector<std::pair<const UnitVariable*, std::int64_t>> writes;
  if (args.is_object())
    for (const UnitVariable& u : kUnitVariables) {
      auto it = args.find(u.key);
      // A number with a fraction part in its notation, such as 3.0, is no integer here and is
      // skipped, not rounded.
      if (it == args.end() || !it->is_number_integer()) continue;
      // Such a value would turn negative in the signed read below and be clamped to the low end,
      // so it is skipped instead.
      if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        continue;
      // For `lunits`, 99 is stored as 5 and -3 as 1.
      writes.emplace_back(&u, std::clamp(it->get<std::int64_t>(), u.low, u.high));
    }
  if (!writes.empty()) {
    doc::HeaderMap& header = doc::drawing_make_mut(slot->drawing).header;
    for (auto [u, value] : writes) set_int(header, u->variable, value);
  }
  Json out = Json::object();
  // Reads the header after the writes and answers every key, given or not. Stored values are not
  // clamped here, unlike in read_units_settings.
  for (const UnitVariable& u : kUnitVariables)
    out[std::string(u.key)] = stored_int(slot->drawing->header, u.variable).value_or(u.fallback);
  return out;
}

// Does not look for a document: without one the prompts show the defaults, and the first answer is
// refused by input.
std::expected<CommandPtr, CommandError> new_units_prompt_command(Session&) {
  return CommandPtr(std::make_unique<UnitsPromptCommand>());
}

}  // namespace quodra::engine
