// Plot-style mapping: which table a view is drawn with, and what a style does to an
// emitted colour, width and line ends.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/drawing.h"
#include "doc/plot_style_table.h"
#include "render/display_list.h"
#include "render/entity_style.h"
#include "render/render_options.h"

namespace quodra::render {

/// A table in force with each style's linetype resolved to a dash pattern (empty for
/// none or continuous), in the table's order, and beside it a copy of the linetype's
/// record (none for none or continuous), whose texts the pattern carries.
struct ResolvedPlotStyles {
  std::shared_ptr<const doc::PlotStyleTable> table;
  std::vector<std::optional<DashPattern>> linetypes;
  std::vector<std::shared_ptr<const doc::Linetype>> records;
};

/// The table a view is drawn with: the request's, none for plot output without one,
/// else the page setup's when it shows plot styles and its name resolves to a table
/// (the drawing's own, a built-in one or one of the plot styles folder).
std::shared_ptr<const doc::PlotStyleTable> view_plot_style_table(const doc::Drawing& drawing,
                                                                 std::optional<std::string_view> layout,
                                                                 const RenderOptions& options, bool plot_output);

/// The table with every style's linetype resolved against the drawing.
std::shared_ptr<const ResolvedPlotStyles> linetype_patterns_for(const doc::Drawing& drawing,
                                                                std::shared_ptr<const doc::PlotStyleTable> table);

/// The style entry that applies: by the named index in a named table, by the colour
/// index (a true colour through its nearest index) in a colour-dependent one.
const doc::PlotStyle* applying_plot_style(const ResolvedPlotStyles& styles, PackedColor color,
                                          std::optional<std::uint32_t> named);

/// Colour and width after the style: its colour, grayscale and screening, and its
/// lineweight when lineweights are used.
std::pair<PackedColor, float> apply_plot_style(const ResolvedPlotStyles& styles, PackedColor color,
                                               std::optional<std::uint32_t> named, float width, bool use_lineweights);

/// The index of the entity's style in a named table: ByBlock inherited from the block
/// reference, ByLayer (or no name) through the viewport's or the drawing's layer, a name
/// the table lacks through "Normal"; none for a colour-dependent table or without "Normal".
std::optional<std::uint32_t> entity_named_plot_style(const ResolvedPlotStyles& styles, const DrawState& ds,
                                                     const doc::Common& common);

}  // namespace quodra::render
