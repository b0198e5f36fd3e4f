/*
 * Turns a JSON number or text into a scale: a ratio is divided out, a factor loses its trailing x,
 * and each parsed result passes through the same check for a positive finite value.
 */
#include "engine/plotting/viewport_scale_text.h"

#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/number_syntax.h"
#include "base/utf8.h"

namespace quodra::engine {

namespace {

std::optional<double> positive(std::optional<double> v) {
  if (v && std::isfinite(*v) && *v > 0) return v;
  return std::nullopt;
}

}  // namespace

std::optional<double> parse_viewport_scale(const nlohmann::json& value) {
  if (value.is_number()) return positive(value.get<double>());
  if (!value.is_string()) return std::nullopt;
  std::string_view text = base::trim_unicode(value.get_ref<const std::string&>());
  // The ratio branch returns before any x is stripped. "1:50" gives 1 / 50 = 0.02.
  if (auto cut = text.find_first_of(":/"); cut != std::string_view::npos) {
    auto a = base::parse_decimal_real(base::trim_unicode(text.substr(0, cut)));
    auto b = base::parse_decimal_real(base::trim_unicode(text.substr(cut + 1)));
    if (!a || !b) return std::nullopt;
    // A zero divisor yields an infinity or NaN, which positive() rejects.
    return positive(*a / *b);
  }
  while (!text.empty() && (text.back() == 'x' || text.back() == 'X')) text.remove_suffix(1);
  return positive(base::parse_decimal_real(text));
}

}  // namespace quodra::engine
