// Current colour text and annotation scale of a drawing.
#include "engine/sysvars/drawing_helpers.h"

#include <cmath>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "engine/args/property_values.h"
#include "doc/anno_scales.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"

namespace quodra::engine {

std::string current_color_text(const doc::Drawing& d) {
  if (const doc::HeaderValue* v = doc::header_var(d.header, "CECOLOR_RGB")) {
    auto rgb = doc::header_value_as_int(*v);
    // A packed colour read from a file may carry bits above blue, green and red (the
    // top byte of a 32-bit value); each component is its own byte.
    if (rgb && *rgb >= 0 && *rgb <= 0xFFFFFFFF)
      return fmt::format("RGB:{},{},{}", (*rgb >> 16) & 0xFF, (*rgb >> 8) & 0xFF, *rgb & 0xFF);
  }
  // The index is a 16-bit field: higher bits a file may carry do not change it.
  const auto n = static_cast<std::uint16_t>(doc::header_int_or(d.header, "CECOLOR", 256));
  if (n == 0) return "BYBLOCK";
  if (n <= 255) return std::to_string(n);
  return "BYLAYER";
}

void set_current_color(doc::Drawing& d, const doc::Color& color) {
  std::int64_t index = 256;
  std::optional<std::int64_t> rgb;
  std::visit(
      [&](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, doc::Color::ByBlock>) index = 0;
        else if constexpr (std::is_same_v<T, doc::Color::Index>) index = c.value;
        else if constexpr (std::is_same_v<T, doc::Color::True>) {
          index = doc::nearest_aci(c.value);
          rgb = std::int64_t{c.value.r} * 65536 + std::int64_t{c.value.g} * 256 + c.value.b;
        }
      },
      color.v);
  doc::set_header_var(d.header, "CECOLOR", index);
  if (rgb) doc::set_header_var(d.header, "CECOLOR_RGB", *rgb);
  else doc::remove_header_var(d.header, "CECOLOR_RGB");
}

std::optional<doc::Color> current_color_from_json(const nlohmann::json& value) {
  if (value.is_string()) {
    const std::string_view text = base::trim_unicode(value.get_ref<const std::string&>());
    // The text CECOLOR reads back for a true colour goes back in.
    if (text.size() >= 4 && base::ascii_iequal(text.substr(0, 4), "rgb:")) {
      std::optional<doc::Color> c = doc::parse_color(text.substr(4));
      if (c && std::holds_alternative<doc::Color::True>(c->v)) return c;
      return std::nullopt;
    }
    return doc::parse_color(text);
  }
  if (value.is_number_integer()) return parse_color_value(value);
  return std::nullopt;
}

doc::AnnoScale current_anno_scale(const doc::Drawing& d) { return doc::current_anno_scale(d); }

}  // namespace quodra::engine
