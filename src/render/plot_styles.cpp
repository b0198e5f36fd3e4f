// Plot styles: table choice, style look-up by colour or name, colour mapping.
#include "render/plot_styles.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "doc/drawing_lookup.h"
#include "doc/plot_style_lookup.h"

namespace quodra::render {

namespace {
// Once per view drawn, never per entity: the drawing's tables, the built-in ones and the
// plot styles folder, as page setups and plotting resolve the name.
std::shared_ptr<const doc::PlotStyleTable> find_table(const doc::Drawing& d, std::string_view name) {
  if (std::optional<doc::PlotStyleTable> t = doc::find_plot_style_table(d, name))
    return std::make_shared<const doc::PlotStyleTable>(std::move(*t));
  return nullptr;
}
}  // namespace

std::shared_ptr<const doc::PlotStyleTable> view_plot_style_table(const doc::Drawing& drawing,
                                                                 std::optional<std::string_view> layout,
                                                                 const RenderOptions& options, bool plot_output) {
  // Checked before the layout is looked up, so a requested table applies to plot output too and
  // even when the layout name matches nothing.
  if (options.plot_style_table) return options.plot_style_table;
  if (plot_output) return nullptr;
  if (!layout) {
    if (drawing.model_page_setup && drawing.model_page_setup->show_plot_styles)
      return find_table(drawing, drawing.model_page_setup->plot_style_table);
    return nullptr;
  }
  const doc::DrawingLayout* l = doc::layout_by_name(drawing, *layout);
  if (l && l->plot_settings.show_plot_styles) return find_table(drawing, l->plot_settings.plot_style_table);
  return nullptr;
}

std::shared_ptr<const ResolvedPlotStyles> linetype_patterns_for(const doc::Drawing& drawing,
                                                                std::shared_ptr<const doc::PlotStyleTable> table) {
  // Both vectors get exactly one entry per style, so a style's index in the table is valid in each
  // of them; a new branch must append once as well. Without a table they stay empty, and the
  // result is still non-null.
  auto out = std::make_shared<ResolvedPlotStyles>();
  out->table = std::move(table);
  if (out->table)
    for (const auto& s : out->table->styles) {
      const doc::Linetype* record = nullptr;
      if (!s.linetype) {
        // No value and an empty pattern differ: no value keeps the object's own linetype, while an
        // empty pattern forces a solid line.
        out->linetypes.emplace_back();
      } else if (base::ascii_iequal(*s.linetype, "Continuous") || base::ascii_iequal(*s.linetype, "solid")) {
        out->linetypes.emplace_back(DashPattern{});
      } else if (record = resolve_linetype_record(drawing, *s.linetype); !record) {
        // Found nowhere: the object's own linetype applies rather than a solid line.
        out->linetypes.emplace_back();
      } else {
        // Scale 1.0 leaves the pattern unscaled, because the entity's linetype scale is applied
        // when it is drawn: dashes of 1 and -1 under LTSCALE 2 cover 0-2 and 4-6.
        out->linetypes.emplace_back(linetype_dashes(*record, 1.0));
      }
      // The record is copied, so the result does not depend on how long the drawing's linetypes
      // live.
      out->records.push_back(record ? std::make_shared<const doc::Linetype>(*record) : nullptr);
    }
  return out;
}

const doc::PlotStyle* applying_plot_style(const ResolvedPlotStyles& styles, PackedColor color,
                                          std::optional<std::uint32_t> named) {
  if (!styles.table) return nullptr;
  const auto& list = styles.table->styles;
  if (styles.table->kind == doc::PlotStyleKind::Named) {
    // An index past the end of the list gives no style. The pointer returned below points into the
    // table and is valid only while the table lives.
    if (!named || *named >= list.size()) return nullptr;
    return &list[*named];
  }
  std::uint32_t aci = color.aci ? color.aci : doc::nearest_aci({color.red, color.green, color.blue});
  // Colour indices start at 1 and the list at 0, so index 1 takes the first entry and 255 the
  // 255th. A table too short for the index gives no style.
  if (aci == 0 || aci - 1 >= list.size()) return nullptr;
  return &list[aci - 1];
}

std::pair<PackedColor, float> apply_plot_style(const ResolvedPlotStyles& styles, PackedColor color,
                                               std::optional<std::uint32_t> named, float width, bool use_lineweights) {
  const doc::PlotStyle* s = applying_plot_style(styles, color, named);
  if (!s) return {color, width};
  // Lineweights are stored in hundredths and capped: 250 would be 2.5 and becomes 2.11. This
  // precedes the early return below, so a style that sets only a lineweight still changes the
  // width.
  if (use_lineweights && s->lineweight) width = std::min(2.11f, static_cast<float>(*s->lineweight) / 100.0f);
  // A style that only sets a lineweight keeps the colour as it is, colour 7 included.
  if (!s->color && !s->grayscale && s->screening >= 100) return {color, width};
  int r = color.red, g = color.green, b = color.blue;
  if (s->color) {
    r = s->color->r;
    g = s->color->g;
    b = s->color->b;
  } else if (color.flags) {
    // Without a style colour, a flagged colour such as white 7 starts from black, so grayscale and
    // screening work on black rather than white.
    r = g = b = 0;
  }
  if (s->grayscale) {
    // The luminance weights add up to 1, so grey stays grey: (200, 0, 0) gives 42.52, rounded to
    // 43.
    int y = static_cast<int>(std::lround(255.0 * std::min(1.0, (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255.0)));
    r = g = b = y;
  }
  int scr = std::min<int>(s->screening, 100);
  // Screening fades towards white in integer steps: at 50 a channel of 0 becomes 255 - 127 = 128,
  // at 0 every channel is 255, and at 100 nothing changes.
  auto screen = [&](int c) { return 255 - (255 - c) * scr / 100; };
  return {PackedColor{0, static_cast<std::uint8_t>(screen(r)), static_cast<std::uint8_t>(screen(g)),
                      static_cast<std::uint8_t>(screen(b)), color.aci},
          width};
}

std::optional<std::uint32_t> entity_named_plot_style(const ResolvedPlotStyles& styles, const DrawState& ds,
                                                     const doc::Common& common) {
  if (!styles.table || styles.table->kind != doc::PlotStyleKind::Named) return std::nullopt;
  const auto& list = styles.table->styles;
  auto find = [&](std::string_view name) -> std::optional<std::uint32_t> {
    name = base::trim_unicode(name);
    // The first match wins when names repeat, and case is ignored for ASCII letters only.
    for (std::size_t i = 0; i < list.size(); ++i)
      if (base::ascii_iequal(list[i].name, name)) return static_cast<std::uint32_t>(i);
    return std::nullopt;
  };
  // A name the table lacks plots with the table's "Normal" style, as ByLayer on a
  // missing layer does; only a table without "Normal" leaves the entity unstyled.
  auto find_or_normal = [&](std::string_view name) {
    const std::optional<std::uint32_t> i = find(name);
    return i ? i : find("Normal");
  };
  const std::string_view name = base::trim_unicode(common.plot_style());
  // An inherited index is used as it stands; outside a reference that supplies one, ByBlock falls
  // back to "Normal".
  if (base::ascii_iequal(name, "ByBlock")) return ds.inherited_named_style ? ds.inherited_named_style : find("Normal");
  if (name.empty() || base::ascii_iequal(name, "ByLayer")) {
    // The effective layer can differ from the entity's own: on layer 0 inside a reference on
    // Walls, the style comes from Walls.
    const std::string_view layer = effective_layer(ds, common);
    // A viewport's own plot style for the layer comes before the layer's.
    for (const auto& [l, style] : ds.layer_plot_styles)
      if (base::ascii_iequal(l, layer)) return find_or_normal(style);
    const doc::Layer* found = ds.drawing ? doc::layer_by_name(*ds.drawing, layer) : nullptr;
    // A layer that is not found, or a state without a drawing, counts as having the style
    // "Normal".
    return find_or_normal(found ? std::string_view(found->plot_style) : std::string_view("Normal"));
  }
  return find_or_normal(name);
}

}  // namespace quodra::render
