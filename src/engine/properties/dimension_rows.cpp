// Rows of dimensions under their effective styles.
#include "engine/properties/dimension_rows.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/dim_overrides.h"
#include "engine/detail/numbers.h"
#include "engine/forms/style_json.h"
#include "engine/properties/dim_style_fields.h"
#include "engine/properties/row_builder.h"
#include "engine/properties/row_differs.h"
#include "engine/units/unit_format.h"
#include "render/dim/dim_text.h"
#include "render/dimension_graphics.h"

namespace quodra::engine {

using nlohmann::json;
using rows::row_from_values;
using rows::RowSpec;
using rows::row_of;

namespace {

// Each override key is first turned into its field name, so a dimension variable and a field key
// count alike: "DIMTXT" marks textHeight just as "textHeight" would. Keys that name no field are
// passed over, and a dimension without overrides marks nothing.
bool overrides_field(const doc::Dimension& d, std::string_view field) {
  if (!d.overrides) return false;
  for (const auto& [key, v] : *d.overrides)
    if (auto f = doc::dim_style_field_name(key); f && *f == field) return true;
  return false;
}

// Stands in for a row whose values were not computed. The value stays null, as for objects that
// differ, and the mark is set without comparing anything, so equal dimensions show it too.
PropertyRow varying_row(RowSpec row_spec) {
  PropertyRow r;
  r.key = row_spec.key;
  r.label = row_spec.label;
  r.kind = row_spec.kind;
  r.editable = row_spec.editable;
  r.quick = row_spec.quick;
  r.varies = true;
  r.display = rows::kVaries;
  return r;
}

}  // namespace

// Styles, forms and displays are lists parallel to `dims`, so one index reads the same dimension
// in each of them. The first dimension gives the value of several rows and the rest are compared
// with it, which is why `dims` must not be empty.
std::vector<PropertyGroup> dimension_property_rows(const UnitContext& u, std::span<const doc::Entity* const> entities,
                                                   std::span<const doc::Dimension* const> dims) {
  const std::size_t n = dims.size();
  // Static, so that the reference taken on the next line stays valid when the unit context has no
  // drawing.
  static const doc::Drawing empty_drawing;
  const doc::Drawing& drawing = u.drawing ? *u.drawing : empty_drawing;
  const bool measured = n <= kMaxMeasuredDimensions;
  const std::vector<doc::DimStyle> styles = effective_dim_styles(dims, drawing.dim_styles);
  // Each effective style is serialized once here, because every shown field of the table below
  // reads its value for all dimensions from these forms.
  std::vector<base::JsonValue> forms;
  forms.reserve(n);
  for (const doc::DimStyle& st : styles) forms.push_back(serialize_dim_style(st));
  std::vector<DimensionDisplay> displays;
  // Past the limit `displays` stays empty, so every later use of it must be guarded by `measured`.
  if (measured) {
    displays.reserve(n);
    for (const doc::Dimension* d : dims) {
      const render::DimGraphics g = render::dimension_graphics(drawing, *d, nullptr, render::DimTextGeometry::Skipped);
      displays.push_back({g.text_position.x, g.text_position.y, g.measurement});
    }
  }
  const auto rest = dims.subspan(1);
  auto any_override = [&](std::string_view field) {
    for (const doc::Dimension* d : dims)
      if (overrides_field(*d, field)) return true;
    return false;
  };
  // Built once and copied into every field that takes a text style.
  std::vector<PropertyChoice> text_style_choices =
      u.drawing ? rows::name_choices(u.drawing->text_styles) : std::vector<PropertyChoice>{};

  std::vector<PropertyGroup> out;
  PropertyGroup misc;
  misc.name = "Misc";
  // The name as the dimension stores it, not that of the style it resolved to: a dimension naming
  // a style the drawing lacks still shows that name.
  const base::JsonValue style_name(json(dims[0]->style));
  misc.rows.push_back(row_of(u,
                             {"dimStyle", "Dim style", RowKind::DimStyle, true, true, false,
                              u.drawing ? rows::name_choices(u.drawing->dim_styles) : std::vector<PropertyChoice>{}},
                             style_name, dim_style_differs(rest, style_name)));
  misc.rows.push_back(annotative_row(entities));
  out.push_back(std::move(misc));

  // Sections give the order of the groups and the field table gives the order of rows within a
  // group.
  for (std::string_view section : kDimFieldSections) {
    PropertyGroup g;
    g.name = section;
    for (const DimStyleField& f : DIM_STYLE_FIELDS) {
      if (!f.shown || f.section != section) continue;
      // The row of the field "scale" goes out under the key "DIMSCALE"; the override test below
      // still asks for the field's own key.
      RowSpec row_spec{f.key == "scale" ? std::string_view("DIMSCALE") : f.key, f.label, dim_field_row_kind(f.type)};
      row_spec.options = f.type == DimFieldType::TextStyle ? text_style_choices : field_choices(f);
      row_spec.overridden = any_override(f.key);
      PropertyRow row = row_from_values(u, row_spec, n, [&](std::size_t i) { return style_field_value(f, forms[i]).get(); });
      if (f.key == "textHeight") {
        // A text style of fixed height decides the text height of its dimensions.
        const auto fixed = dim_style_text_heights(styles, drawing.text_styles);
        // An entry of `fixed` is set when that dimension's text style has a fixed height, and
        // holds the style's name and height. `all_same` needs every entry set and equal in both
        // parts, since the note names a single style. Two styles of different names that both fix
        // 3.5 therefore go to the second branch, which shows 3.5 as not editable, with the general
        // note.
        std::size_t fixed_count = 0;
        for (const auto& h : fixed) fixed_count += h.has_value();
        bool all_same = fixed_count == n;
        for (std::size_t i = 1; i < n && all_same; ++i)
          all_same = fixed[i] == fixed[0];
        if (all_same) {
          row.value = base::JsonValue(json(fixed[0]->second));
          row.display = format_distance(fixed[0]->second, u.lunits, u.luprec);
          row.varies = false;
          row.editable = false;
          row.note = fmt::format(
              "Set by text style \"{}\", which has a fixed height. Give the style a height of 0 to use the dimension "
              "text height.",
              fixed[0]->first);
        } else if (fixed_count > 0) {
          // Exact equality: a fixed height and a style height are different settings.
          auto height = [&](std::size_t i) { return fixed[i] ? fixed[i]->second : styles[i].text_height; };
          bool equal = true;
          for (std::size_t i = 1; i < n; ++i)
            if (!(height(i) == height(0))) equal = false;
          row.varies = !equal;
          row.value = equal ? base::JsonValue(rows::real(height(0))) : base::JsonValue();
          row.display = equal ? format_distance(height(0), u.lunits, u.luprec) : std::string(rows::kVaries);
          // The row stays editable while at least one dimension still takes the height from its
          // dimension style.
          row.editable = fixed_count < n;
          row.note = "Some of these dimensions take their text height from a fixed-height text style.";
        }
      }
      g.rows.push_back(std::move(row));
    }

    if (section == "Text") {
      RowSpec px{"textPositionX", "Text position X", RowKind::Distance}, py{"textPositionY", "Text position Y", RowKind::Distance};
      RowSpec meas{"measurement", "Measurement", RowKind::Number, false, true};
      if (measured) {
        const auto [xs, ys] = dimension_text_positions(displays);
        g.rows.push_back(row_of(u, px, xs[0], json_values_differ(std::span(xs).subspan(1), xs[0])));
        g.rows.push_back(row_of(u, py, ys[0], json_values_differ(std::span(ys).subspan(1), ys[0])));
      } else {
        g.rows.push_back(varying_row(px));
        g.rows.push_back(varying_row(py));
      }
      // Rotations are held in radians, while the values of angle rows are in degrees.
      g.rows.push_back(row_from_values(u, {"textRotation", "Text rotation", RowKind::Angle}, n,
                                 [&](std::size_t i) { return rows::real(dims[i]->text_rotation * kDegPerRad); }));
      if (measured) {
        const auto measurements = dimension_measurements(dims, displays, styles);
        std::vector<base::JsonValue> values;
        values.reserve(n);
        // Value and text are both compared, because equal lengths can be shown differently: a
        // length of 2 with four decimals and with one reads "2.0000" and "2.0", so the row varies.
        bool same_text = true;
        for (const auto& [value, text] : measurements) {
          values.push_back(value);
          same_text = same_text && text == measurements[0].second;
        }
        const bool varies = json_values_differ(std::span(values).subspan(1), values[0]) || !same_text;
        PropertyRow row = row_of(u, meas, values[0], varies);
        // The text comes from the dimension's own style, so a right angle reads as 90 with a
        // degree sign and not as a plain number with four decimals.
        if (!varies) row.display = measurements[0].second;
        g.rows.push_back(std::move(row));
      } else {
        g.rows.push_back(varying_row(meas));
      }
      const base::JsonValue override_text(json(dims[0]->text));
      g.rows.push_back(row_of(u, {"textOverride", "Text override", RowKind::Text, true, true}, override_text,
                              text_override_differs(rest, override_text)));
    }

    // Prefix and suffix are two halves of one style field, so an override of that field marks both
    // rows. With "<> mm" the prefix is empty and the suffix is " mm".
    auto affix_row = [&](std::string_view key, std::string_view label, bool alt, bool prefix) {
      RowSpec row_spec{key, label, RowKind::Text};
      row_spec.overridden = any_override(alt ? "altPost" : "post");
      return row_from_values(u, row_spec, n, [&](std::size_t i) {
        auto texts = text_pair_to_json(split_dim_text_override(alt ? styles[i].alt_post : styles[i].post));
        // The lambda returns a copy, which it must, because `texts` ends with the call.
        return (prefix ? texts.first : texts.second).get();
      });
    };
    // Searches afresh on each call, since an insertion invalidates earlier iterators. If no row
    // has the key, the new row goes to the end.
    auto insert_before = [&](std::string_view key, PropertyRow row) {
      auto it = std::find_if(g.rows.begin(), g.rows.end(), [&](const PropertyRow& r) { return r.key == key; });
      g.rows.insert(it, std::move(row));
    };
    // The field rows are already in the group here, so the affix rows can be placed by the key of
    // the row they precede.
    if (section == "Primary Units") {
      insert_before("round", affix_row("prefix", "Dim prefix", false, true));
      insert_before("linearUnit", affix_row("suffix", "Dim suffix", false, false));
    }
    if (section == "Alternate Units") {
      g.rows.push_back(affix_row("altPrefix", "Alt prefix", true, true));
      g.rows.push_back(affix_row("altSuffix", "Alt suffix", true, false));
    }
    out.push_back(std::move(g));
  }
  return out;
}

// In "a<>b<>c" the mark is found at 1, so the parts are "a" and, from position 3, "b<>c"; later
// marks stay in the second part. An empty text gives two empty parts.
std::pair<std::string, std::string> split_dim_text_override(std::string_view text) {
  auto pos = text.find("<>");
  if (pos == std::string_view::npos) return {std::string(), std::string(text)};
  return {std::string(text.substr(0, pos)), std::string(text.substr(pos + 2))};
}

}  // namespace quodra::engine
