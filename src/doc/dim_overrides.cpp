// Each override value is converted by the kind the field holds now, so that "2.5",
// "yes", "ByLayer" or a colour name reach a real, flag, lineweight or colour field.
#include "doc/dim_overrides.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_text.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/color_names.h"

namespace quodra::doc {

using nlohmann::json;

namespace {

bool is_lineweight(std::string_view field) { return field == "dimLineweight" || field == "extLineweight"; }

// Halves away from zero, saturating at the 64-bit limits.
std::int64_t round_saturating(double x) {
  const double r = std::round(x);
  if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return std::int64_t(r);
}

json convert(std::string_view field, const json& old, const json& value) {
  if (old.is_boolean()) {
    if (value.is_number()) return value.get<double>() != 0;
    if (value.is_string()) {
      const std::string t = base::ascii_to_lower(value.get_ref<const std::string&>());
      return t == "1" || t == "on" || t == "yes" || t == "true";
    }
    return value;
  }
  if (old.is_number()) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_string()) {
      const std::string_view t = base::trim_unicode(value.get_ref<const std::string&>());
      if (auto x = base::parse_decimal_real(t)) return std::isfinite(*x) ? json(*x) : json(nullptr);
      if (is_lineweight(field)) {
        const std::string w = base::ascii_to_lower(t);
        if (w == "bylayer") return -1;
        if (w == "byblock") return -2;
        if (w == "default") return -3;
      }
    }
    return value;
  }
  if (old.is_string()) {
    if (value.is_number_float()) return base::json_real_text(value.get<double>());
    if (value.is_number()) return value.dump();
    return value;
  }
  if (old.is_object()) {
    if (value.is_number_integer()) {
      // Any number a colour index can be stored as (-32768..32767) names a colour: 0 is
      // ByBlock, 1..255 an index, every other one ByLayer. Past that range it stays as
      // given, to be refused.
      const bool fits = value.is_number_unsigned() ? value.get<std::uint64_t>() <= 32767
                                                   : value.get<std::int64_t>() >= -32768 && value.get<std::int64_t>() <= 32767;
      if (!fits) return value;
      const std::int64_t i = value.get<std::int64_t>();
      const Color c = i == 0 ? Color::by_block() : i >= 1 && i <= 255 ? Color::index(std::uint8_t(i)) : Color::by_layer();
      return color_to_json(c);
    }
    if (value.is_string())
      if (auto c = parse_color(value.get_ref<const std::string&>())) return color_to_json(*c);
    return value;
  }
  return value;
}

// Integer fields take whole numbers; a real or a negative number is rounded when it
// lands in the byte range. None: the value is rejected.
std::optional<json> normalize(std::string_view field, const json& old, json value) {
  if (!old.is_number() || !value.is_number()) return value;
  if (is_lineweight(field)) return value.is_number_integer() ? value : json(round_saturating(value.get<double>()));
  if (!old.is_number_unsigned()) return value;
  if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) return value;
  const double x = value.get<double>();
  const double lower = field == "angularDecimals" ? -1.0 : 0.0;
  if (!std::isfinite(x) || x < lower || std::round(x) > 255) return std::nullopt;
  return json(std::max<std::int64_t>(0, round_saturating(x)));
}

bool in_range(std::string_view f, const json& value) {
  if (!value.is_number()) return true;
  const double x = value.get<double>();
  if (!std::isfinite(x)) return false;
  if (f == "scale" || f == "arrowSize" || f == "tickSize" || f == "fixedExtLength") return !(x < 0);
  if (f == "textHeight" || f == "tolScale") return !(x <= 0);
  if (f == "decimals" || f == "altDecimals" || f == "tolDecimals") return !(x < 0 || x > 8);
  if (f == "fit" || f == "angularZeroSuppression") return !(x > 3);
  if (f == "tolJust" || f == "textMove" || f == "textFill" || f == "arcSymbol") return !(x > 2);
  if (f == "jogAngle") return !(x < 5 || x > 90);
  if (is_lineweight(f)) return !(x < -3 || x > 211);
  return true;
}

}  // namespace

std::vector<std::string> apply_dim_style_overrides(DimStyle& style, const DimOverrides& overrides) {
  std::vector<std::string> rejected;
  for (const auto& [key, value] : overrides) {
    const std::optional<std::string_view> field = dim_style_field_name(key);
    if (!field || *field == "name") {
      rejected.push_back(key);
      continue;
    }
    // A value the field cannot read leaves it as it was.
    const json old = dim_style_field_value(style, *field);
    std::optional<json> next = normalize(*field, old, convert(*field, old, value.get()));
    if (!next || !in_range(*field, *next) || !set_dim_style_field(style, *field, *next)) rejected.push_back(key);
  }
  return rejected;
}

std::optional<json> normalize_dim_override(std::string_view name, const json& value) {
  const std::optional<std::string_view> field = dim_style_field_name(name);
  if (!field) return std::nullopt;
  DimStyle s = standard_dim_style();
  if (!apply_dim_style_overrides(s, DimOverrides{{std::string(*field), base::JsonValue(value)}}).empty()) return std::nullopt;
  json out = dim_style_field_value(s, *field);
  if (out.is_null()) return std::nullopt;
  return out;
}

DimStyle dim_style_with_overrides(const DimStyle& style, const DimOverrides& overrides) {
  DimStyle out = clone_dim_style(style);
  apply_dim_style_overrides(out, overrides);
  return out;
}

}  // namespace quodra::doc
