/*
 * Writes colours, dimension styles and text styles as JSON, and reads colours and page setup flags
 * back from parsed JSON. The style writers append to the caller's string piece by piece: put_key
 * places the comma and the key, then the put_value overload chosen by the field's type writes the
 * value. Colour reading ends in the document model's readers, with the checks here deciding which
 * form reaches them. No state is kept between calls.
 */
#include "ui/look/style_forms.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/ascii.h"
#include "base/json_text.h"
#include "doc/color_names.h"
#include "doc/dim_style.h"
#include "doc/plot_style_table.h"
#include "doc/properties.h"
#include "doc/text_style.h"
#include "engine/forms/plot_record_json.h"

namespace quodra::ui {

namespace {

// In the order of ColorKind's enumerators: an index is cast to the kind and a kind back to the
// index, so the two must change together.
constexpr std::string_view kKindNames[] = {"byLayer", "byBlock", "index", "true"};

// `first` belongs to one object: it starts true and the first key clears it, so each later key
// gets a comma in front.
void put_key(std::string& out, bool& first, std::string_view key) {
  if (!first) out += ',';
  first = false;
  base::append_json_string(out, key);
  out += ':';
}

void put_value(std::string& out, const std::string& v) { base::append_json_string(out, v); }
void put_value(std::string& out, double v) { base::append_json_real(out, v); }
// A string literal passed as the value would land here, because pointer to bool is a standard
// conversion and is preferred to building a std::string.
void put_value(std::string& out, bool v) { out += v ? "true" : "false"; }
void put_value(std::string& out, std::uint8_t v) { out += fmt::format("{}", v); }
void put_value(std::string& out, std::int16_t v) { out += fmt::format("{}", v); }
// Index 7 gives {"kind":"index","value":7}; by-layer and by-block colours get no value key. The
// last branch takes True as the remaining alternative, and std::get would throw on a different
// one.
void put_value(std::string& out, const doc::Color& c) {
  out += "{\"kind\":";
  if (c.is_by_layer()) {
    out += "\"byLayer\"";
  } else if (c.is_by_block()) {
    out += "\"byBlock\"";
  } else if (const auto* i = std::get_if<doc::Color::Index>(&c.v)) {
    out += fmt::format("\"index\",\"value\":{}", i->value);
  } else {
    const doc::Rgb& rgb = std::get<doc::Color::True>(c.v).value;
    out += fmt::format("\"true\",\"value\":[{},{},{}]", rgb.r, rgb.g, rgb.b);
  }
  out += '}';
}

// The order of these calls is the order of the text, so swapping two changes the bytes written for
// the same style.
void write_text_style(const doc::TextStyle& s, std::string& out) {
  bool first = true;
  out += '{';
  put_key(out, first, "name"), put_value(out, s.name);
  put_key(out, first, "font"), put_value(out, s.font);
  put_key(out, first, "bigFont"), put_value(out, s.big_font);
  put_key(out, first, "height"), put_value(out, s.height);
  put_key(out, first, "widthFactor"), put_value(out, s.width_factor);
  put_key(out, first, "oblique"), put_value(out, s.oblique);
  put_key(out, first, "backwards"), put_value(out, s.backwards);
  put_key(out, first, "upsideDown"), put_value(out, s.upside_down);
  put_key(out, first, "vertical"), put_value(out, s.vertical);
  put_key(out, first, "annotative"), put_value(out, s.annotative);
  out += '}';
}

// Values are not converted: a 0 or a "yes" under the key gives `otherwise`, just as an absent key
// does.
bool setup_flag(const nlohmann::json& setup, const char* key, bool otherwise) {
  if (!setup.is_object()) return otherwise;
  auto it = setup.find(key);
  return it != setup.end() && it->is_boolean() ? it->get<bool>() : otherwise;
}

}  // namespace

base::JsonValue color_to_json_value(const doc::Color& c) { return base::JsonValue(doc::color_to_json(c)); }

std::expected<void, std::string> dim_style_to_json_text(const doc::DimStyle& style, std::string& out) {
  bool first = true;
  out += '{';
// Expands once per entry of the field list. Just the member and its key are used; the member's
// type selects the put_value overload, so a field of a new type needs an overload of its own.
#define QUODRA_PUT_DIM_FIELD(type, field, key, standard) put_key(out, first, key), put_value(out, style.field);
  QUODRA_DIM_STYLE_FIELDS(QUODRA_PUT_DIM_FIELD)
#undef QUODRA_PUT_DIM_FIELD
  out += '}';
  return {};
}

std::expected<void, std::string> text_styles_to_json_text(std::span<const doc::TextStyle> styles, std::string& out) {
  out += '[';
  for (std::size_t i = 0; i < styles.size(); ++i) {
    if (i) out += ',';
    write_text_style(styles[i], out);
  }
  out += ']';
  return {};
}

std::string end_style_json_name(doc::EndStyle v) { return std::string(engine::end_style_json(v)); }
std::string join_style_json_name(doc::JoinStyle v) { return std::string(engine::join_style_json(v)); }
std::string fill_style_json_name(doc::FillStyle v) { return std::string(engine::fill_style_json(v)); }

std::expected<ColorKind, std::string> color_kind_from_name(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kKindNames); ++i)
    if (name == kKindNames[i]) return static_cast<ColorKind>(i);
  // The names in this message are spelled out by hand and have to follow kKindNames.
  return std::unexpected(
      fmt::format("unknown variant `{}`, expected one of `byLayer`, `byBlock`, `index`, `true`", name));
}

std::expected<doc::Color, std::string> color_value_for_kind(ColorKind kind, const nlohmann::json& content) {
  // A null content still goes in as an explicit value key, which the reader accepts for the two
  // kinds without content.
  return doc::color_from_value(
      nlohmann::json{{"kind", kKindNames[static_cast<std::size_t>(kind)]}, {"value", content}});
}

// Both forms are the model's colour reader's; each reader here takes only its own.
std::expected<doc::Color, std::string> color_from_json_object(const nlohmann::json& object) {
  if (!object.is_object()) return std::unexpected(fmt::format("invalid type: {}, expected a map", base::json_text(object)));
  return doc::color_from_value(object);
}

std::expected<doc::Color, std::string> color_from_json_pair(const nlohmann::json& array) {
  if (!array.is_array()) return std::unexpected(fmt::format("invalid type: {}, expected a sequence", base::json_text(array)));
  return doc::color_from_json_sequence(array);
}

std::size_t dim_style_key_index(std::string_view key) {
  // The field count is one past the last index and stands for "no such field", so a caller must
  // rule it out before indexing with the result.
  return doc::dim_style_field_key(key).value_or(doc::kDimStyleFieldCount);
}

bool setup_plots_with_plot_styles(const nlohmann::json& setup) { return setup_flag(setup, "plotWithPlotStyles", true); }
bool setup_scales_lineweights(const nlohmann::json& setup) { return setup_flag(setup, "scaleLineweights", false); }

bool plot_styles_differ_in_linetype(std::span<const doc::PlotStyle> styles) {
  // front() and begin() + 1 below need at least one style.
  if (styles.empty()) return false;
  const std::optional<std::string>& first = styles.front().linetype;
  // Comparing with the first style is enough, as equality is transitive. The presence test comes
  // first, so both optionals hold a name by the time they are dereferenced.
  return std::any_of(styles.begin() + 1, styles.end(), [&](const doc::PlotStyle& s) {
    if (s.linetype.has_value() != first.has_value()) return true;
    return first && !base::ascii_iequal(*s.linetype, *first);
  });
}

bool plot_styles_differ_in_description(std::span<const doc::PlotStyle> styles) {
  if (styles.empty()) return false;
  return std::any_of(styles.begin() + 1, styles.end(),
                     [&](const doc::PlotStyle& s) { return s.description != styles.front().description; });
}

}  // namespace quodra::ui
