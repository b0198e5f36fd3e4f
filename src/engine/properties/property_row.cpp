// Row display, comparison, JSON forms and the Annotative row.
#include "engine/properties/property_row.h"

#include <array>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "engine/annotation/annotation_scales.h"
#include "engine/properties/row_builder.h"
#include "engine/units/unit_format.h"
#include "engine/units/units_format_settings.h"

namespace quodra::engine {

using nlohmann::json;

// The kind's number is the index, so the names must stay in the order of `RowKind`. A kind added
// without a name makes `at` throw instead of reading past the array.
std::string_view property_kind_name(RowKind kind) {
  static constexpr std::array<std::string_view, 15> names = {
      "text",  "contents", "number", "distance", "angle",      "direction",    "bool",     "choice",
      "color", "layer",    "linetype", "lineweight", "transparency", "textStyle", "dimStyle",
  };
  return names.at(static_cast<std::size_t>(kind));
}

// The context keeps a pointer to the drawing, which must therefore outlive it.
UnitContext unit_context(const doc::Drawing& drawing) {
  const UnitsFormatSettings s = units_format_settings(drawing);
  UnitContext u;
  u.lunits = s.lunits;
  u.luprec = s.luprec;
  u.aunits = s.angles.aunits;
  u.auprec = s.auprec;
  u.angbase = s.angles.angbase;
  u.clockwise = s.angles.clockwise;
  u.drawing = &drawing;
  return u;
}

// A value of the wrong JSON type, null included, gives an empty text for numeric kinds and "No"
// for a Bool.
std::string display_value(const UnitContext& units, RowKind kind, const base::JsonValue& value,
                          const std::vector<PropertyChoice>& options) {
  const json& v = value.get();
  // Angle and direction values are in degrees, while the formatter and `angbase` work in radians.
  constexpr double kRad = 0.017453292519943295;
  switch (kind) {
    case RowKind::Number: return v.is_number() ? fmt::format("{:.4f}", v.get<double>()) : std::string();
    case RowKind::Distance:
      return v.is_number() ? format_distance(v.get<double>(), units.lunits, units.luprec) : std::string();
    case RowKind::Angle:
      return v.is_number() ? format_angle(v.get<double>() * kRad, units.aunits, units.auprec) : std::string();
    case RowKind::Direction: {
      if (!v.is_number()) return {};
      double u = v.get<double>() * kRad;
      // Measures from the drawing's zero direction, in its sense of rotation. With a base of 90°
      // and a value of 0°, counterclockwise gives -90°, brought to 270° below, and clockwise gives
      // 90°.
      double d = units.clockwise ? units.angbase - u : u - units.angbase;
      double r = std::fmod(d, 6.283185307179586);
      // `fmod` keeps the sign, so a negative remainder needs one turn added before it is
      // formatted.
      if (r < 0) r += 6.283185307179586;
      return format_angle(r, units.aunits, units.auprec);
    }
    case RowKind::Bool: return v.is_boolean() && v.get<bool>() ? "Yes" : "No";
    // A value that matches no option falls through and is shown as it is, so an unlisted setting
    // stays readable.
    case RowKind::Choice:
      for (const auto& o : options)
        if (base::json_strict_equal(o.value.get(), v)) return o.label;
      [[fallthrough]];
    default:
      if (v.is_string()) return v.get<std::string>();
      if (v.is_null()) return {};
      return base::json_text(v);
  }
}

bool values_equal(const base::JsonValue& a, const base::JsonValue& b) {
  const json& x = a.get();
  const json& y = b.get();
  if (x.is_number() && y.is_number()) {
    // Agreement to 12 significant digits: the same scientific text with 11 decimals.
    auto text = [](double d, char* out) {
      // Values this small are set to 0 first, since scientific text would otherwise tell 1e-15
      // from 0, and -0 from 0.
      if (std::fabs(d) < 1e-12) d = 0.0;
      return std::string_view(out, static_cast<std::size_t>(
                                       std::to_chars(out, out + 40, d, std::chars_format::scientific, 11).ptr - out));
    };
    // Sign, 12 digits, point and exponent take at most 19 characters, so 40 are ample. `to_chars`
    // writes no terminator, which is why the view's length comes from the returned pointer. As an
    // example, 1 and 1.0000000000001 both give "1.00000000000e+00" and count as equal.
    char bx[40], by[40];
    return text(x.get<double>(), bx) == text(y.get<double>(), by);
  }
  return base::json_strict_equal(x, y);
}

// The two named states are tested first, because `std::get` throws if the variant does not hold a
// percentage.
base::JsonValue transparency_to_json(const doc::Transparency& t) {
  if (std::holds_alternative<doc::Transparency::ByLayer>(t.v)) return base::JsonValue(json("ByLayer"));
  if (std::holds_alternative<doc::Transparency::ByBlock>(t.v)) return base::JsonValue(json("ByBlock"));
  return base::JsonValue(json(std::get<doc::Transparency::Percent>(t.v).value));
}

PropertyRow annotative_row(std::span<const doc::Entity* const> entities) {
  auto annotative = [&](std::size_t i) { return json(is_annotative_object(*entities[i])); };
  // A default context is enough, as a Bool is displayed without reference to units or drawing.
  UnitContext none;
  return rows::row_from_values(none, {"annotative", "Annotative", RowKind::Bool, true, true}, entities.size(), annotative);
}

// The JSON object sorts its members itself, so the order of these assignments has no effect. A
// missing "overridden" or "quick" means false, whereas "editable", "varies" and "value" are
// written even when false or null.
base::JsonValue property_row_to_json(const PropertyRow& row) {
  json o = json::object();
  o["display"] = row.display;
  o["editable"] = row.editable;
  o["key"] = std::string(row.key);
  o["kind"] = std::string(property_kind_name(row.kind));
  o["label"] = std::string(row.label);
  if (row.note) o["note"] = *row.note;
  if (!row.options.empty()) {
    json opts = json::array();
    // Option values and the row's value pass through a finite copy, since JSON has no form for NaN
    // or infinity.
    for (const auto& c : row.options) opts.push_back(json{{"label", c.label}, {"value", base::json_finite_copy(c.value.get())}});
    o["options"] = std::move(opts);
  }
  if (row.overridden) o["overridden"] = true;
  if (row.quick) o["quick"] = true;
  o["value"] = base::json_finite_copy(row.value.get());
  o["varies"] = row.varies;
  return base::JsonValue(std::move(o));
}

base::JsonValue property_group_to_json(const PropertyGroup& group) {
  json rows = json::array();
  for (const auto& r : group.rows) rows.push_back(property_row_to_json(r).get());
  return base::JsonValue(json{{"name", std::string(group.name)}, {"rows", std::move(rows)}});
}

// Groups and rows keep the order they have in the report, being arrays. "filter" appears only when
// the rows were restricted to one type, while "groups" and "types" are present even when empty.
base::JsonValue property_report_json(const PropertyRows& rows) {
  json o = json::object();
  o["count"] = rows.count;
  if (rows.filter) o["filter"] = std::string(*rows.filter);
  json groups = json::array();
  for (const auto& g : rows.groups) groups.push_back(property_group_to_json(g).get());
  o["groups"] = std::move(groups);
  json types = json::array();
  for (const auto& t : rows.types) types.push_back(json{{"count", t.count}, {"type", std::string(t.type)}});
  o["types"] = std::move(types);
  return base::JsonValue(std::move(o));
}

}  // namespace quodra::engine
