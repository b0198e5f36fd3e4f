/*
 * Collects positions and style patterns that a property call needs from the drawing as it stands
 * before its edits. prepare_text_positions looks at the call's keys first, returns an empty result
 * when none of them asks for a measurement, and walks the places only for a justification or a
 * text position. For a text it relies on aligned_second_point, which mixes the call's arguments
 * with the text's own values and measures the string through the font catalog. Nothing here writes
 * to the drawing.
 */
#include "engine/cmd/props/text_positions.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "engine/args/text_justification.h"
#include "engine/cmd/props/props_internal.h"
#include "engine/dimensions/dimension_overrides.h"
#include "render/dimension_graphics.h"
#include "text/font_catalog.h"
#include "text/outline_runs.h"
#include "text/text_codes.h"

namespace quodra::engine {

namespace {

using props_detail::aligned_or_fit;
using props_detail::kDegToRad;
using props_detail::member;

// Widths and heights at or below this count as zero, which keeps the second point of a text from
// falling on its first.
constexpr double kTiny = 1e-9;

// A missing key, a value that is no number and a number that is not finite all read as absent, so
// callers need one fallback path.
std::optional<double> finite(const nlohmann::json& args, std::string_view key) {
  const nlohmann::json* v = member(args, key);
  if (!v || !v->is_number()) return std::nullopt;
  const double x = v->get<double>();
  return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}

// Asks the resolved font face first, then falls back to the general measurement when the font does
// not resolve or gives no width.
double measured_width(const doc::TextStyle* style, std::string_view value, double height, double width_factor) {
  // A text whose style is gone is measured as the built-in style would draw it.
  const std::string_view font = style ? std::string_view(style->font) : std::string_view("Vantel Stroke");
  if (std::optional<text::FontFace> face = text::resolve_font(font))
    if (std::optional<double> w = text::text_width_in_font(*face, value, height, width_factor)) return *w;
  return text::text_width(value, height, width_factor);
}

}  // namespace

geom::Vec3 text_anchor(const doc::Text& t) {
  const bool by_insert =
      (t.halign == doc::TextHAlign::Left && t.valign == doc::TextVAlign::Baseline) || aligned_or_fit(t.halign);
  return by_insert ? t.insert : t.align_pt.value_or(t.insert);
}

geom::Vec2 aligned_second_point(const doc::Drawing& d, const doc::Text& t, const nlohmann::json& args) {
  const doc::TextStyle* style = nullptr;
  if (const nlohmann::json* s = member(args, "style"); s && s->is_string())
    style = doc::text_style_by_name(d, s->get_ref<const std::string&>());
  // Reached also when the call names a style the drawing does not have. If the text's own style is
  // missing too, the null goes on to measured_width.
  if (!style) style = doc::text_style_by_name(d, t.style);
  const nlohmann::json* given = member(args, "text");
  const std::string_view value = given && given->is_string() ? std::string_view(given->get_ref<const std::string&>())
                                                             : std::string_view(t.value);
  std::optional<double> height = finite(args, "height");
  // Zero and negative values count as absent, so the text keeps its own height.
  if (!height || *height <= 0) height = t.height;
  std::optional<double> width_factor = finite(args, "widthFactor");
  if (!width_factor || *width_factor <= 0) width_factor = t.width_factor;
  const std::optional<double> degrees = finite(args, "rotation");
  const double rotation = degrees ? *degrees * kDegToRad : t.rotation;

  const double width = measured_width(style, value, *height, *width_factor);
  const double h = *height > kTiny ? *height : kTiny;
  // Example: anchor (2, 3), width 5 and rotation 90 degrees give (2, 8). With no width and height
  // 2.5 the result is (2, 5.5).
  const double distance = std::isfinite(width) && width > kTiny ? width : h;
  const geom::Vec3 a = text_anchor(t);
  return {a.x + distance * std::cos(rotation), a.y + distance * std::sin(rotation)};
}

TextPositions prepare_text_positions(const doc::Drawing& d, const nlohmann::json& args,
                                     std::span<const EntityPlace> places) {
  TextPositions out;
  bool justify = false;
  if (const nlohmann::json* j = member(args, "justify"); j && j->is_string())
    if (auto parsed = parse_text_justification(base::trim_unicode(j->get_ref<const std::string&>())))
      justify = aligned_or_fit(parsed->first);
  const bool text_position = member(args, "textPositionX") || member(args, "textPositionY");
  bool prefix = false;
  for (std::string_view key : {"prefix", "suffix", "altPrefix", "altSuffix"}) prefix = prefix || member(args, key);
  if (!justify && !text_position && !prefix) return out;

  if (justify || text_position) {
    for (const EntityPlace& place : places) {
      // A place that was not found adds no entry, so readers of the maps must cope with a missing
      // handle.
      if (!place.found()) continue;
      const doc::Entity& e = entity_at(d, place);
      if (const auto* dim = e.kind.get_if<doc::Dimension>(); dim && text_position) {
        out.dimension_text.insert_or_assign(e.handle.value, render::dimension_graphics(d, *dim, nullptr, render::DimTextGeometry::Skipped).text_position);
      } else if (const auto* t = e.kind.get_if<doc::Text>(); t && justify) {
        out.text_points.insert_or_assign(e.handle.value, aligned_second_point(d, *t, args));
      }
    }
  }
  if (prefix) {
    // Names that differ only in case: the later style in the table wins.
    out.style_texts = dim_style_posts_by_name(d.dim_styles);
  }
  return out;
}

}  // namespace quodra::engine
