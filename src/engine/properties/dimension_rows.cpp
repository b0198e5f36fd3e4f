// Rows of dimensions under their effective styles.
#include "engine/properties/dimension_rows.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/dim_overrides.h"
#include "engine/detail/numbers.h"
#include "engine/forms/style_json.h"
#include "engine/properties/dim_style_fields.h"
#include "engine/properties/row_builder.h"
#include "engine/units/unit_format.h"
#include "render/dim/dim_text.h"
#include "render/dimension_graphics.h"

namespace quodra::engine {

using nlohmann::json;
using rows::build_row;
using rows::RowSpec;

namespace {

// Where the dimension's text sits and what it measures, as the renderer draws it.
struct Measured {
  geom::Vec2 text_position;
  double measurement = 0.0;  // drawing units; radians for the angular kinds
};

struct Working {
  doc::DimStyle style;  // with the dimension's overrides
  base::JsonValue form;
  std::optional<Measured> display;
};

bool overrides_field(const doc::Dimension& d, std::string_view field) {
  if (!d.overrides) return false;
  for (const auto& [key, v] : *d.overrides)
    if (auto f = doc::dim_style_field_name(key); f && *f == field) return true;
  return false;
}

bool is_angular(const doc::Dimension& dim) {
  return std::holds_alternative<doc::DimKind::Angular>(dim.kind.v) ||
         std::holds_alternative<doc::DimKind::Angular3P>(dim.kind.v);
}

const doc::TextStyle* text_style_named(const doc::Drawing* d, std::string_view name) {
  if (!d) return nullptr;
  for (const auto& s : d->text_styles)
    if (base::ascii_iequal(s.name, name)) return &s;
  return nullptr;
}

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

std::vector<PropertyGroup> dimension_property_rows(const UnitContext& u, std::span<const doc::Entity* const> entities,
                                                   std::span<const doc::Dimension* const> dims) {
  const std::size_t n = dims.size();
  static const doc::Drawing empty_drawing;
  const doc::Drawing& drawing = u.drawing ? *u.drawing : empty_drawing;
  const bool measured = n <= kMaxMeasuredDimensions;
  std::vector<Working> work;
  work.reserve(n);
  for (const doc::Dimension* d : dims) {
    Working w;
    if (measured) {
      const render::DimGraphics g = render::dimension_graphics(drawing, *d, &w.style, render::DimTextGeometry::Skipped);
      w.display = Measured{g.text_position, g.measurement};
    } else {
      w.style = doc::dim_style_with_overrides(render::named_dim_style(drawing, *d), d->overrides);
    }
    w.form = serialize_dim_style(w.style);
    work.push_back(std::move(w));
  }
  auto any_override = [&](std::string_view field) {
    for (const doc::Dimension* d : dims)
      if (overrides_field(*d, field)) return true;
    return false;
  };
  std::vector<PropertyChoice> text_style_choices =
      u.drawing ? rows::name_choices(u.drawing->text_styles) : std::vector<PropertyChoice>{};

  std::vector<PropertyGroup> out;
  PropertyGroup misc;
  misc.name = "Misc";
  misc.rows.push_back(build_row(u,
                                {"dimStyle", "Dim style", RowKind::DimStyle, true, true, false,
                                 u.drawing ? rows::name_choices(u.drawing->dim_styles) : std::vector<PropertyChoice>{}},
                                n, [&](std::size_t i) { return json(dims[i]->style); }));
  misc.rows.push_back(annotative_row(entities));
  out.push_back(std::move(misc));

  for (std::string_view section : kDimFieldSections) {
    PropertyGroup g;
    g.name = section;
    for (const DimStyleField& f : DIM_STYLE_FIELDS) {
      if (!f.shown || f.section != section) continue;
      RowSpec row_spec{f.key == "scale" ? std::string_view("DIMSCALE") : f.key, f.label, dim_field_row_kind(f.type)};
      row_spec.options = f.type == DimFieldType::TextStyle ? text_style_choices : field_choices(f);
      row_spec.overridden = any_override(f.key);
      PropertyRow row = build_row(u, row_spec, n, [&](std::size_t i) { return style_field_value(f, work[i].form).get(); });
      if (f.key == "textHeight") {
        // A text style of fixed height decides the text height of its dimensions.
        std::vector<const doc::TextStyle*> fixed(n);
        std::size_t fixed_count = 0;
        for (std::size_t i = 0; i < n; ++i) {
          const doc::TextStyle* ts = text_style_named(u.drawing, work[i].style.text_style);
          if (ts && std::isfinite(ts->height) && ts->height > 0) fixed[i] = ts, ++fixed_count;
        }
        bool all_same = fixed_count == n;
        for (std::size_t i = 1; i < n && all_same; ++i)
          all_same = fixed[i]->name == fixed[0]->name && fixed[i]->height == fixed[0]->height;
        if (all_same) {
          row.value = base::JsonValue(json(fixed[0]->height));
          row.display = format_distance(fixed[0]->height, u.lunits, u.luprec);
          row.varies = false;
          row.editable = false;
          row.note = fmt::format(
              "Set by text style \"{}\", which has a fixed height. Give the style a height of 0 to use the dimension "
              "text height.",
              fixed[0]->name);
        } else if (fixed_count > 0) {
          // Exact equality: a fixed height and a style height are different settings.
          auto height = [&](std::size_t i) { return fixed[i] ? fixed[i]->height : work[i].style.text_height; };
          bool equal = true;
          for (std::size_t i = 1; i < n; ++i)
            if (!(height(i) == height(0))) equal = false;
          row.varies = !equal;
          row.value = equal ? base::JsonValue(rows::real(height(0))) : base::JsonValue();
          row.display = equal ? format_distance(height(0), u.lunits, u.luprec) : std::string(rows::kVaries);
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
        g.rows.push_back(build_row(u, px, n, [&](std::size_t i) { return rows::real(work[i].display->text_position.x); }));
        g.rows.push_back(build_row(u, py, n, [&](std::size_t i) { return rows::real(work[i].display->text_position.y); }));
      } else {
        g.rows.push_back(varying_row(px));
        g.rows.push_back(varying_row(py));
      }
      g.rows.push_back(build_row(u, {"textRotation", "Text rotation", RowKind::Angle}, n,
                                 [&](std::size_t i) { return rows::real(dims[i]->text_rotation * kDegPerRad); }));
      if (measured) {
        auto value = [&](std::size_t i) {
          double m = work[i].display->measurement;
          return rows::real(is_angular(*dims[i]) ? m * kDegPerRad : m);
        };
        auto text = [&](std::size_t i) {
          const double m = work[i].display->measurement;
          const doc::DimStyle& st = work[i].style;
          // The palette writes an angle with a point, whatever separator the style gives
          // lengths; angular zero suppression keeps its leading (1) and trailing (2) bits.
          return is_angular(*dims[i])
                     ? render::format_dim_angle(m, st.angular_unit, st.angular_decimals,
                                                (4 * st.angular_zero_suppression) & 12, ".")
                     : render::format_dim_measurement_plain(m, st);
        };
        PropertyRow row = build_row(u, meas, n, value);
        std::string first = text(0);
        bool same_text = true;
        for (std::size_t i = 1; i < n && same_text; ++i) same_text = text(i) == first;
        if (!row.varies && !same_text) {
          row.varies = true;
          row.value = base::JsonValue();
          row.display = rows::kVaries;
        } else if (!row.varies) {
          row.display = first;
        }
        g.rows.push_back(std::move(row));
      } else {
        g.rows.push_back(varying_row(meas));
      }
      g.rows.push_back(build_row(u, {"textOverride", "Text override", RowKind::Text, true, true}, n,
                                 [&](std::size_t i) { return json(dims[i]->text); }));
    }

    auto affix_row = [&](std::string_view key, std::string_view label, bool alt, bool prefix) {
      RowSpec row_spec{key, label, RowKind::Text};
      row_spec.overridden = any_override(alt ? "altPost" : "post");
      return build_row(u, row_spec, n, [&](std::size_t i) {
        auto parts = split_dim_text_override(alt ? work[i].style.alt_post : work[i].style.post);
        return json(prefix ? parts.first : parts.second);
      });
    };
    auto insert_before = [&](std::string_view key, PropertyRow row) {
      auto it = std::find_if(g.rows.begin(), g.rows.end(), [&](const PropertyRow& r) { return r.key == key; });
      g.rows.insert(it, std::move(row));
    };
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

std::pair<std::string, std::string> split_dim_text_override(std::string_view text) {
  auto pos = text.find("<>");
  if (pos == std::string_view::npos) return {std::string(), std::string(text)};
  return {std::string(text.substr(0, pos)), std::string(text.substr(pos + 2))};
}

}  // namespace quodra::engine
