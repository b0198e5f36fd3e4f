// Readers of the array prompts' answers.
#include "engine/cmd/array/array_answers.h"

#include <cmath>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "doc/extents/extents.h"
#include "engine/cmd/array/array_engine.h"
#include "engine/grips/transform_entities.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

// Turns one prompt input into a value for the array commands. Enter gives back the caller's
// current value unchecked, while typed text is parsed and checked for range. The readers that
// return an Answer report a bad value as a message and leave the answer empty for input of another
// kind, so the caller can tell the two apart; the yes or no reader gives nullopt for both. The
// upper bound for a count comes from count_limit.
Answer<double> read_angle_answer(const CommandInput& in, std::int64_t aunits, double current) {
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return {current};
  const auto* t = std::get_if<CommandInput::Text>(&in.v);
  if (!t) return {};
  std::optional<AngleReading> a = parse_angle(t->text, aunits);
  if (!a || !std::isfinite(a->radians)) return {std::string("Requires a valid angle in degrees.")};
  return {a->radians * 180.0 / M_PI};
}

Answer<std::uint64_t> read_count_answer(const CommandInput& in, std::uint64_t current, std::uint64_t limit) {
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return {current};
  const auto* t = std::get_if<CommandInput::Text>(&in.v);
  if (!t) return {};
  std::optional<double> v = base::parse_decimal_real(base::trim_ascii(t->text));
  // The negated comparison also turns away NaN, and the floor test turns away fractions: 3 passes,
  // 2.5 fails.
  if (!v || !(*v >= 1) || *v > double(limit) || std::floor(*v) != *v)
    return {fmt::format("Requires an integer between 1 and {} (MAXARRAY limits the size of the array).", limit)};
  return {std::uint64_t(*v)};
}

std::optional<bool> read_yes_no_answer(const CommandInput& in, bool fallback) {
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return fallback;
  std::string_view text;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) text = k->text;
  else if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) text = t->text;
  else return std::nullopt;
  text = base::trim_ascii(text);
  if (text.empty()) return std::nullopt;
  // The cast matters because tolower is undefined for negative char values.
  const char c = char(std::tolower(static_cast<unsigned char>(text.front())));
  if (c == 'y') return true;
  if (c == 'n') return false;
  return std::nullopt;
}

Answer<double> read_distance_answer(geom::Vec2 reference, const CommandInput& in, double fallback) {
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return {fallback};
  std::optional<double> d;
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) d = std::hypot(p->x - reference.x, p->y - reference.y);
  else if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) d = parse_distance(t->text);
  else return {};
  // A typed distance may be negative, so its size is tested. A point picked on the reference gives
  // 0 and is refused.
  if (!d || !std::isfinite(*d) || !(std::fabs(*d) > 1e-12)) return {std::string("Requires a nonzero distance.")};
  return {*d};
}

std::uint64_t count_limit(const Session& session, std::uint64_t other_a, std::uint64_t other_b, std::size_t objects) {
  // With maxarray 1000, other counts 4 and 5 and 2 objects, the limit is 1000 / 40 = 25.
  // Saturation keeps a huge product from wrapping to a small divisor, and the lower bounds of 1
  // prevent division by zero.
  const std::uint64_t p = std::max<std::uint64_t>(saturating_mul(other_a, other_b), 1);
  return std::max<std::uint64_t>(1, session.settings.maxarray / saturating_mul(p, std::max<std::uint64_t>(objects, 1)));
}

std::string four_decimals(double v) { return fmt::format("{:.4f}", v); }

}  // namespace quodra::engine
