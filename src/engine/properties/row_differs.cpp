// The "*VARIES*" tests of the property rows and the per-dimension values behind the
// dimension rows.
#include "engine/properties/row_differs.h"

#include <array>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/dim_overrides.h"
#include "engine/detail/numbers.h"
#include "engine/properties/property_row.h"
#include "engine/properties/text_rows.h"
#include "render/dim/dim_text.h"

namespace quodra::engine {

using nlohmann::json;

namespace {

// Turns objects into row values and tells whether they agree with a reference value, and works out
// the values that dimension rows show. The object tests go through any_differs, which converts one
// object at a time with a small function and stops at the first value that values_equal rejects.
// The reference must therefore be made by the same conversion as the values it is compared with.
// The dimension functions work on parallel lists matched by index: effective_dim_styles yields one
// style per dimension, and those styles can then feed dim_style_text_heights and
// dimension_measurements.
template <class T, class F>
bool any_differs(std::span<const T> rest, const base::JsonValue& reference, F&& value_of) {
  for (const T& x : rest)
    if (!values_equal(base::JsonValue(value_of(*x)), reference)) return true;
  return false;
}

// NaN and infinity have no JSON form. As null, two such values also compare equal, whereas NaN
// never equals itself.
json real_or_null(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// These two kinds measure an angle in radians; dimension_measurements treats any other kind as a
// length.
bool is_angular(const doc::Dimension& dim) {
  return std::holds_alternative<doc::DimKind::Angular>(dim.kind.v) ||
         std::holds_alternative<doc::DimKind::Angular3P>(dim.kind.v);
}

// Ignores ASCII case and takes the first match, so "aRCH" finds "Arch" even when "ARCH" follows
// it. The pointer refers into the caller's list, and is null when no name matches.
template <class T>
const T* first_named(std::span<const T> list, std::string_view name) {
  for (const T& r : list)
    if (base::ascii_iequal(r.name, name)) return &r;
  return nullptr;
}

}  // namespace

doc::Vec3 text_position_point(const doc::Text& t) {
  using H = doc::TextHAlign;
  // Left alignment uses the insertion point only together with Baseline: a left-bottom text uses
  // its alignment point. Aligned and Fit use the insertion point whatever their vertical alignment
  // is.
  bool by_insert = (t.halign == H::Left && t.valign == doc::TextVAlign::Baseline) || t.halign == H::Aligned ||
                   t.halign == H::Fit;
  // The condition groups as (by_insert || !t.align_pt), so the alignment point is read only when
  // it is present. A centered text without one falls back to its insertion point.
  return by_insert || !t.align_pt ? t.insert : *t.align_pt;
}

std::string_view mtext_attachment_code(std::uint8_t a) {
  // Ordered top, middle, bottom, each from left to right, so the attachment number less one is the
  // index. The table is static and the codes are literals, so the returned view stays valid after
  // the call.
  static constexpr std::array<std::string_view, 9> codes = {"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"};
  // 5 reads index 4, "MC"; 0 and 10 are both out of range and read index 0, "TL".
  return codes[a >= 1 && a <= 9 ? a - 1 : 0];
}

std::string mtext_columns_text(const doc::MText& m) {
  if (!m.columns) return "None";
  // The count plays no part for dynamic columns. Any other kind is written as static.
  if (m.columns->kind == doc::MTextColumnKind::Dynamic) return "Dynamic";
  return fmt::format("Static ({})", m.columns->count == 0 ? 1 : m.columns->count);
}

// Compares display names, not stored colors, so the reference must be a display name too, and two
// colors with the same name count as equal.
bool color_differs(std::span<const doc::Entity* const> rest, const base::JsonValue& reference) {
  return any_differs(rest, reference, [](const doc::Entity& e) { return json(doc::color_display_name(e.common.color)); });
}
// Layer names are compared exactly: "walls" differs from "Walls", unlike the style lookup by name
// in first_named.
bool layer_differs(std::span<const doc::Entity* const> rest, const base::JsonValue& reference) {
  return any_differs(rest, reference, [](const doc::Entity& e) { return json(e.common.layer); });
}
bool linetype_differs(std::span<const doc::Entity* const> rest, const base::JsonValue& reference) {
  return any_differs(rest, reference, [](const doc::Entity& e) { return json(e.common.linetype); });
}
bool lineweight_differs(std::span<const doc::Entity* const> rest, const base::JsonValue& reference) {
  return any_differs(rest, reference,
                     [](const doc::Entity& e) { return json(doc::lineweight_display_name(e.common.lineweight)); });
}
bool text_contents_differs(std::span<const doc::Text* const> rest, const base::JsonValue& reference) {
  return any_differs(rest, reference, [](const doc::Text& t) { return json(t.value); });
}
bool text_style_differs(std::span<const doc::Text* const> rest, const base::JsonValue& reference) {
  return any_differs(rest, reference, [](const doc::Text& t) { return json(t.style); });
}
// Compares the code made from both alignments, so different pairs can agree: horizontal Middle
// gives "Middle" even when the vertical alignment is Top.
bool text_justify_differs(std::span<const doc::Text* const> rest, const base::JsonValue& reference) {
  return any_differs(rest, reference,
                     [](const doc::Text& t) { return json(std::string(text_justify_code(t.halign, t.valign))); });
}
// Each text supplies the point its own justification calls for, so one text's insertion point may
// be compared with another's alignment point.
bool text_position_x_differs(std::span<const doc::Text* const> rest, const base::JsonValue& reference) {
  return any_differs(rest, reference, [](const doc::Text& t) { return real_or_null(text_position_point(t).x); });
}
bool text_position_y_differs(std::span<const doc::Text* const> rest, const base::JsonValue& reference) {
  return any_differs(rest, reference, [](const doc::Text& t) { return real_or_null(text_position_point(t).y); });
}
bool mtext_contents_differs(std::span<const doc::MText* const> rest, const base::JsonValue& reference) {
  return any_differs(rest, reference, [](const doc::MText& m) { return json(m.contents); });
}
bool mtext_style_differs(std::span<const doc::MText* const> rest, const base::JsonValue& reference) {
  return any_differs(rest, reference, [](const doc::MText& m) { return json(m.style); });
}
// Attachments outside 1 to 9 share the code "TL", so 0 and 1 do not differ.
bool mtext_attachment_differs(std::span<const doc::MText* const> rest, const base::JsonValue& reference) {
  return any_differs(rest, reference, [](const doc::MText& m) { return json(std::string(mtext_attachment_code(m.attach))); });
}
// Compares the shown text, so static counts of 0 and 1 agree, and so do dynamic columns with
// different counts.
bool mtext_columns_differs(std::span<const doc::MText* const> rest, const base::JsonValue& reference) {
  return any_differs(rest, reference, [](const doc::MText& m) { return json(mtext_columns_text(m)); });
}
bool dim_style_differs(std::span<const doc::Dimension* const> rest, const base::JsonValue& reference) {
  return any_differs(rest, reference, [](const doc::Dimension& d) { return json(d.style); });
}
bool text_override_differs(std::span<const doc::Dimension* const> rest, const base::JsonValue& reference) {
  return any_differs(rest, reference, [](const doc::Dimension& d) { return json(d.text); });
}
// Takes values that are already converted, such as those of the dimension functions below, so it
// needs no conversion step and loops directly.
bool json_values_differ(std::span<const base::JsonValue> rest, const base::JsonValue& reference) {
  for (const base::JsonValue& v : rest)
    if (!values_equal(v, reference)) return true;
  return false;
}

std::vector<doc::DimStyle> effective_dim_styles(std::span<const doc::Dimension* const> dims,
                                                std::span<const doc::DimStyle> dim_styles) {
  std::vector<doc::DimStyle> out;
  out.reserve(dims.size());
  for (const doc::Dimension* d : dims) {
    const doc::DimStyle* s = first_named(dim_styles, d->style);
    // The overrides are applied to the fallback style as well: a dimension whose style is missing
    // but which overrides DIMTXT with 0.5 gets the standard style with a text height of 0.5. The
    // result is a separate style, and the table is left unchanged.
    out.push_back(doc::dim_style_with_overrides(s ? *s : doc::standard_dim_style(), d->overrides));
  }
  return out;
}

std::vector<std::optional<std::pair<std::string, double>>> dim_style_text_heights(
    std::span<const doc::DimStyle> styles, std::span<const doc::TextStyle> text_styles) {
  std::vector<std::optional<std::pair<std::string, double>>> out;
  out.reserve(styles.size());
  for (const doc::DimStyle& s : styles) {
    const doc::TextStyle* ts = first_named(text_styles, s.text_style);
    // Zero, negative, NaN and infinite heights all count as not fixed. The name returned is the
    // text style table's spelling, so a dimension style that refers to "tall" may yield "TALL".
    if (ts && std::isfinite(ts->height) && ts->height > 0)
      out.emplace_back(std::pair(ts->name, ts->height));
    else
      out.emplace_back(std::nullopt);
  }
  return out;
}

std::vector<std::pair<base::JsonValue, std::string>> dimension_measurements(std::span<const doc::Dimension* const> dims,
                                                                            std::span<const DimensionDisplay> displays,
                                                                            std::span<const doc::DimStyle> styles) {
  std::vector<std::pair<base::JsonValue, std::string>> out;
  out.reserve(dims.size());
  // displays and styles must hold an entry for each dimension, in the same order, because all
  // three are read with one index and the count comes from dims.
  for (std::size_t i = 0; i < dims.size(); ++i) {
    const double m = displays[i].measurement;
    const doc::DimStyle& st = styles[i];
    // The JSON value is converted to degrees, but the formatter receives radians: 0.5 gives
    // 28.6479 and the text "29°" in the standard style. Multiplying the zero suppression by 4
    // moves bit 1 to 4 and bit 2 to 8, and the mask 12 drops any higher bits, so 3 becomes 12 and
    // 4 becomes 0.
    if (is_angular(*dims[i])) {
      // Angles are written with a point, whatever separator the style gives lengths;
      // angular zero suppression keeps its leading (1) and trailing (2) bits.
      out.emplace_back(real_or_null(m * kDegPerRad),
                       render::format_dim_angle(m, st.angular_unit, st.angular_decimals,
                                                (4 * st.angular_zero_suppression) & 12, "."));
    } else {
      // The value stays as measured, while the text follows the style: a length of 10 under a
      // linear factor of 2 and no decimals keeps the value 10 and reads "20".
      out.emplace_back(real_or_null(m), render::format_dim_measurement_plain(m, st));
    }
  }
  return out;
}

std::pair<std::vector<base::JsonValue>, std::vector<base::JsonValue>> dimension_text_positions(
    std::span<const DimensionDisplay> displays) {
  std::pair<std::vector<base::JsonValue>, std::vector<base::JsonValue>> out;
  out.first.reserve(displays.size());
  out.second.reserve(displays.size());
  // X and Y are checked separately, so an infinite Y becomes null while its X is kept. Both lists
  // keep one entry per display, and their indexes still match the dimensions.
  for (const DimensionDisplay& g : displays) {
    out.first.emplace_back(real_or_null(g.text_x));
    out.second.emplace_back(real_or_null(g.text_y));
  }
  return out;
}

// The pair is taken by value so that its strings can be moved into the JSON values.
std::pair<base::JsonValue, base::JsonValue> text_pair_to_json(std::pair<std::string, std::string> pair) {
  return {base::JsonValue(json(std::move(pair.first))), base::JsonValue(json(std::move(pair.second)))};
}

}  // namespace quodra::engine
