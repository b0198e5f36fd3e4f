/*
 * Turns JSON numbers and texts into colours, lineweights and transparencies, answering nullopt for
 * a value it cannot read. Numeric lineweight and transparency texts go through `decimal`, which
 * takes the whole text or nothing, and then meet the same limits as JSON numbers. Those limits
 * differ: a finite lineweight out of range is moved to the nearest end, while an integer colour or
 * a transparency out of range is refused.
 */
#include "engine/args/property_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"

namespace quodra::engine {

namespace {

// Works in hundredths of a millimetre: 0.3 becomes 30, and 5 becomes 500, held to 211. NaN has to
// be turned away first, since clamp lets it through and converting it to an integer is undefined.
std::optional<doc::Lineweight> lineweight_from_mm(double mm) {
  if (!std::isfinite(mm)) return std::nullopt;
  const double w = std::clamp(std::round(mm * 100.0), 0.0, 211.0);
  return doc::Lineweight::mm100(static_cast<std::uint16_t>(w));
}

// from_chars also reads "inf" and "nan" as numbers, so callers still have to check that the result
// is finite.
std::optional<double> decimal(std::string_view t) {
  double v = 0;
  const char* end = t.data() + t.size();
  auto [p, ec] = std::from_chars(t.data(), end, v);
  if (t.empty() || ec != std::errc() || p != end) return std::nullopt;
  return v;
}

}  // namespace

std::optional<doc::Color> parse_color_value(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    // The cap keeps a huge unsigned value from overflowing the signed type; 1000 is still outside
    // 0 to 256 and gives none.
    const std::int64_t i = value.is_number_unsigned() ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                                            value.get<std::uint64_t>(), 1000))
                                                      : value.get<std::int64_t>();
    if (i == 0) return doc::Color::by_block();
    if (i == 256) return doc::Color::by_layer();
    if (i >= 1 && i <= 255) return doc::Color::index(static_cast<std::uint8_t>(i));
    return std::nullopt;
  }
  if (value.is_string()) return doc::parse_color(value.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<doc::Lineweight> parse_lineweight_arg(const nlohmann::json& value) {
  if (value.is_number()) return lineweight_from_mm(value.get<double>());
  if (!value.is_string()) return std::nullopt;
  std::string s = base::ascii_to_lower(value.get_ref<const std::string&>());
  if (s == "bylayer") return doc::Lineweight::by_layer();
  if (s == "byblock") return doc::Lineweight::by_block();
  if (s == "default") return doc::Lineweight::default_weight();
  while (s.ends_with("mm")) s.resize(s.size() - 2);
  const std::optional<double> mm = decimal(base::trim_unicode(s));
  return mm ? lineweight_from_mm(*mm) : std::nullopt;
}

std::optional<doc::Transparency> parse_transparency_value(const nlohmann::json& value) {
  double v = 0;
  if (value.is_number()) {
    v = value.get<double>();
  } else if (value.is_string()) {
    std::string_view t = base::trim_unicode(value.get_ref<const std::string&>());
    if (base::ascii_iequal(t, "bylayer")) return doc::Transparency::by_layer();
    if (base::ascii_iequal(t, "byblock")) return doc::Transparency::by_block();
    while (!t.empty() && t.back() == '%') t.remove_suffix(1);
    // This second trim lets "50 %" through as 50, while "50% %" still ends in a percent sign here
    // and is refused.
    std::optional<double> read = decimal(base::trim_unicode(t));
    if (!read) return std::nullopt;
    v = *read;
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(v) || v < 0.0 || v > 90.0) return std::nullopt;
  return doc::Transparency::percent(static_cast<std::uint8_t>(std::round(v)));
}

}  // namespace quodra::engine
