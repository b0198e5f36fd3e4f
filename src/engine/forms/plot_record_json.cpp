/*
 * Builds JSON objects for plot style tables and their styles, leaving out most keys whose value is
 * the default. The table builder calls the style builder for each style in order and moves the
 * finished array into its own object. The style builder gets its end, join and fill texts from
 * small lookup functions that use the enumerator's number as an index. No state is kept between
 * calls.
 */
#include "engine/forms/plot_record_json.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/forms/json_helpers.h"

namespace quodra::engine {

namespace {

using nlohmann::json;

}  // namespace

std::string_view end_style_json(doc::EndStyle v) {
  // The texts must stand in the order of the enumerators' numbers, from 0 without gaps, because
  // the cast indexes them directly: value 2 gives "square". The join and fill tables follow the
  // same rule.
  static constexpr std::string_view kTexts[] = {"object", "butt", "square", "round", "diamond"};
  return kTexts[static_cast<std::size_t>(v)];
}

std::string_view join_style_json(doc::JoinStyle v) {
  static constexpr std::string_view kTexts[] = {"object", "miter", "bevel", "round", "diamond"};
  return kTexts[static_cast<std::size_t>(v)];
}

std::string_view fill_style_json(doc::FillStyle v) {
  static constexpr std::string_view kTexts[] = {"object",         "solid",     "checkerboard", "crosshatch", "diamonds",
                                                "horizontalBars", "slantLeft", "slantRight",   "squareDots", "verticalBars"};
  return kTexts[static_cast<std::size_t>(v)];
}

json plot_style_json(const doc::PlotStyle& s) {
  json o{{"name", s.name}};
  if (!s.description.empty()) o["description"] = s.description;
  // Two lower-case hex digits per channel, zero-padded: 255, 0, 16 gives "#ff0010".
  if (s.color) o["color"] = fmt::format("#{:02x}{:02x}{:02x}", s.color->r, s.color->g, s.color->b);
  if (s.grayscale) o["grayscale"] = true;
  // Only values below 100 are written, so a missing key means full screening.
  if (s.screening < 100) o["screening"] = s.screening;
  if (s.linetype) o["linetype"] = *s.linetype;
  if (s.lineweight) o["lineweight"] = *s.lineweight;
  if (s.end != doc::EndStyle::Object) o["end"] = end_style_json(s.end);
  if (s.join != doc::JoinStyle::Object) o["join"] = join_style_json(s.join);
  if (s.fill != doc::FillStyle::Object) o["fill"] = fill_style_json(s.fill);
  // These two flags default to true, so only false is written, the reverse of grayscale.
  if (!s.adaptive) o["adaptive"] = false;
  if (!s.dither) o["dither"] = false;
  if (s.pen != 0) o["pen"] = s.pen;
  if (s.virtual_pen != 0) o["virtualPen"] = s.virtual_pen;
  return o;
}

json plot_style_table_json(const doc::PlotStyleTable& t) {
  json styles = json::array();
  for (const doc::PlotStyle& s : t.styles) styles.push_back(plot_style_json(s));
  json o{{"name", t.name},
         {"description", t.description},
         {"kind", t.kind == doc::PlotStyleKind::Named ? "named" : "colorDependent"},
         {"styles", std::move(styles)}};
  // NaN also differs from 1.0, so it gets past this test and is written as null.
  if (t.scale_factor != 1.0) o["scaleFactor"] = json_number_or_null(t.scale_factor);
  if (t.apply_scale_factor) o["applyScaleFactor"] = true;
  if (!t.lineweights.empty()) {
    json lw = json::array();
    for (double v : t.lineweights) lw.push_back(json_number_or_null(v));
    o["lineweights"] = std::move(lw);
  }
  if (t.lineweights_in_inches) o["lineweightsInInches"] = true;
  return o;
}

}  // namespace quodra::engine
