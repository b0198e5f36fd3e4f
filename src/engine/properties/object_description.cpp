/*
 * Turns one entity, or the header's current settings, into a flat JSON object. For an entity the
 * common properties are written first, then annotation scales where the kind takes them, then
 * geometry, bounds and measured values. If the geometry cannot be converted, the object ends with
 * what was written before it. The settings summary reads header variables only and falls back to a
 * default for each one that is absent or unusable. Neither function changes the drawing.
 */
#include "engine/properties/object_description.h"

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/anno_scales.h"
#include "doc/color_names.h"
#include "doc/extents/extents.h"
#include "doc/handle.h"
#include "doc/header_vars.h"
#include "engine/annotation/annotation_scales.h"
#include "engine/forms/entity_json.h"
#include "engine/forms/json_helpers.h"
#include "engine/forms/entity_names.h"
#include "engine/properties/property_row.h"
#include "geom/bulge.h"

namespace quodra::engine {

namespace {

using Json = nlohmann::json;

// Into [0, 2π); what is not finite, or rounds up to a full turn, is 0.
double normalized(double a) {
  // `fmod` keeps the sign of its argument, so a negative remainder gets one turn added. For a tiny
  // negative such as -1e-20 that sum rounds to a full turn, which the last line turns into 0 to
  // keep the upper bound open.
  constexpr double kTurn = 2.0 * std::numbers::pi;
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, kTurn);
  if (r < 0) r += kTurn;
  return r >= kTurn ? 0.0 : r;
}

constexpr double kDegrees = 180.0 / std::numbers::pi;

// Adds measured values for lines, circles, arcs and polylines; other kinds leave `out` as it is.
void add_measures(const doc::EntityKind& kind, Json& out) {
  if (const auto* l = kind.get_if<doc::Line>()) {
    // Length and angle are both taken in the XY plane; Z plays no part.
    out["length"] = json_number_or_null(std::hypot(l->a.x - l->b.x, l->a.y - l->b.y));
    out["angle"] = normalized(std::atan2(l->b.y - l->a.y, l->b.x - l->a.x)) * kDegrees;
  } else if (const auto* c = kind.get_if<doc::Circle>()) {
    out["diameter"] = json_number_or_null(2.0 * c->radius);
    out["circumference"] = json_number_or_null(2.0 * std::numbers::pi * c->radius);
    out["area"] = json_number_or_null(c->radius * c->radius * std::numbers::pi);
  } else if (const auto* a = kind.get_if<doc::Arc>()) {
    // The sweep runs from start to end across zero if need be: 350° to 10° gives -340°, and one
    // turn more makes 20°.
    const double sweep = normalized(a->end - a->start);
    // Equal angles, or angles a whole turn apart, come out of the normalization as about 0 and
    // stand for a full circle, so they are reported as 360° and not as an empty arc.
    const bool full = sweep <= 1e-14;
    out["arcLength"] = json_number_or_null(full ? 2.0 * std::numbers::pi * a->radius : a->radius * sweep);
    out["totalAngle"] = full ? 360.0 : sweep * kDegrees;
  } else if (const auto* p = kind.get_if<doc::LwPolyline>()) {
    const geom::BulgePolyline outline{p->vertices, p->closed};
    out["length"] = json_number_or_null(geom::polyline_length(outline));
    // The area is made positive because its sign depends on the direction in which the vertices
    // run. An open polyline encloses none and gets no key.
    if (p->closed) out["area"] = json_number_or_null(std::fabs(geom::polyline_area(outline)));
  }
}

}  // namespace

base::JsonValue entity_properties_json(const doc::Drawing& drawing, const doc::Entity& e, bool with_bounds) {
  Json out = Json::object();
  const doc::Common& c = e.common;
  out["handle"] = doc::handle_hex(e.handle);
  out["type"] = std::string(entity_display_name(e.kind));
  out["layer"] = c.layer;
  out["color"] = doc::color_display_name(c.color);
  out["linetype"] = c.linetype;
  out["lineweight"] = doc::lineweight_display_name(c.lineweight);
  out["ltscale"] = json_number_or_null(c.ltscale());
  out["transparency"] = transparency_to_json(c.transparency).get();
  out["plotStyle"] = c.plot_style();
  out["thickness"] = json_number_or_null(c.thickness());
  out["visible"] = c.visible;
  if (doc::takes_anno_scales(e.kind)) {
    Json names = annotation_scale_names(std::span<const doc::AnnoScale>(c.anno_scales().data(), c.anno_scales().size()));
    // Has to be read before the names are moved into the object on the next line.
    out["annotative"] = !names.empty();
    out["annotativeScales"] = std::move(names);
  }
  std::expected<base::JsonValue, std::string> geometry = entity_kind_to_json_value(e.kind);
  // Without geometry, bounds and measured values are left out too.
  if (!geometry) return out;
  out["geometry"] = std::move(geometry->get());
  // When bounds are not wanted, the default box has to fail the min-to-max test below, as the box
  // of an entity with no extent does; then no "bounds" key is written.
  const geom::Extents box = with_bounds ? doc::entity_extents(drawing, e) : geom::Extents{};
  if (box.min.x <= box.max.x && box.min.y <= box.max.y)
    out["bounds"] = Json::array({Json::array({json_number_or_null(box.min.x), json_number_or_null(box.min.y)}),
                                 Json::array({json_number_or_null(box.max.x), json_number_or_null(box.max.y)})});
  add_measures(e.kind, out);
  return out;
}

base::JsonValue current_properties_summary(const doc::Drawing& drawing) {
  const doc::HeaderMap& h = drawing.header;
  // A variable that is absent or has no integer form gives no value, so the callers below keep
  // their "ByLayer" default.
  auto int_var = [&](std::string_view name) -> std::optional<std::int64_t> {
    const doc::HeaderValue* v = doc::header_var(h, name);
    return v ? doc::header_value_as_int(*v) : std::nullopt;
  };
  std::string color = "ByLayer";
  // 0 is ByBlock and 1 to 255 are colour indexes; other numbers, 256 among them, leave "ByLayer".
  // The range is tested before the cast to eight bits, which would turn 256 into 0.
  if (std::optional<std::int64_t> i = int_var("CECOLOR")) {
    if (*i == 0) color = "ByBlock";
    else if (*i >= 1 && *i <= 255) color = doc::color_display_name(doc::Color::index(static_cast<std::uint8_t>(*i)));
  }
  std::string lineweight = "ByLayer";
  // Negative codes are the named settings, and 0 to 211 are hundredths of a millimetre, so 25
  // means 0.25 mm. Other values, such as -1, leave "ByLayer".
  if (std::optional<std::int64_t> w = int_var("CELWEIGHT")) {
    if (*w == -3) lineweight = "Default";
    else if (*w == -2) lineweight = "ByBlock";
    else if (*w >= 0 && *w <= 211)
      lineweight = doc::lineweight_display_name(doc::Lineweight::mm100(static_cast<std::uint16_t>(*w)));
  }
  Json out = Json::object();
  out["selection"] = "No selection";
  out["color"] = color;
  out["layer"] = doc::header_text_or(h, "CLAYER", "0");
  out["linetype"] = doc::header_text_or(h, "CELTYPE", "ByLayer");
  out["linetypeScale"] = doc::header_real_or(h, "CELTSCALE", 1.0);
  out["lineweight"] = lineweight;
  out["plotStyle"] = doc::header_text_or(h, "CPLOTSTYLE", "ByLayer");
  out["textStyle"] = doc::header_text_or(h, "TEXTSTYLE", "Standard");
  out["dimStyle"] = doc::header_text_or(h, "DIMSTYLE", "Standard");
  out["textHeight"] = doc::header_real_or(h, "TEXTSIZE", 0.2);
  return out;
}

}  // namespace quodra::engine
