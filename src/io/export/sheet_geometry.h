// The sheet geometry every plot output shares: which page setup applies, the paper and
// its printable area in sheet units, the plot scale and where the drawing lands.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "doc/drawing.h"
#include "geom/types.h"
#include "io/export/export.h"
#include "render/display_list.h"
#include "render/render_options.h"

namespace quodra::io {

using geom::Extents;
using geom::Vec2;

/// Every render of this output stage stops growing its display list past this.
inline constexpr std::uint64_t kPlotByteBudget = 100000000;

/// The paper of one sheet in sheet units (millimetres, or inches when unit_mm is 25.4).
/// Invariant: area_min ≤ area_max, inside (0, 0)-(width, height).
struct SheetFrame {
  Vec2 area_min, area_max;
  double width = 0, height = 0;
  double unit_mm = 1;
};

/// The drawing point that lands on the paper point: sheet = paper + s · (p − drawing).
struct SheetPlacement {
  Vec2 drawing_anchor;
  Vec2 paper_anchor;
};

/// The plot style table, lineweights and transparency a plot renders with.
struct PlotRendering {
  std::shared_ptr<const doc::PlotStyleTable> table;
  bool lineweights = false;
  bool transparency = false;
};

/// The sheet argument as the outputs use it: none for model space (and for the name
/// "Model" when no paper layout carries it), else the layout's stored name; a name that
/// matches no layout is kept so that the page setup step reports it.
std::optional<std::string> sheet_of(const doc::Drawing& drawing, std::optional<std::string_view> layout);

/// The page setup to plot with: the sheet's own, with the request's paper, custom size,
/// orientation, plot style settings and (model space) margins applied.
std::expected<doc::PlotSettings, std::string> effective_page_setup(const doc::Drawing& drawing,
                                                                   const std::optional<std::string>& sheet,
                                                                   const ExportOptions& options);
/// The options with scale, centre and fit (model space) and the offset taken from the
/// page setup where the request has none.
ExportOptions resolve_sheet_options(const std::optional<std::string>& sheet, const doc::PlotSettings& setup,
                                    const ExportOptions& options);
SheetFrame sheet_frame(const doc::PlotSettings& setup, const doc::Drawing& drawing);
PlotRendering plot_rendering(const doc::Drawing& drawing, const doc::PlotSettings& setup,
                             const ExportOptions& options);

/// The plot scale (sheet units per drawing unit) against a plot area: fitted into the
/// printable area when `fit`, else the requested scale (model space) or 1 (a layout).
double plot_scale(bool model, bool fit, const Extents& area, const SheetFrame& frame, const ExportOptions& resolved);
SheetPlacement sheet_placement(bool model, const Extents& area, bool fit, const SheetFrame& frame,
                               const ExportOptions& resolved);
/// Layout lineweights follow the plot scale when the page setup asks for it.
void scale_plot_lineweights(render::DisplayList& list, double s, bool model, const doc::PlotSettings& setup);

/// A render request of the plot roads: no window, the given tolerance, table and flags.
render::RenderOptions plot_render_options(double tolerance, const PlotRendering& rendering);

/// A sheet rendered for a plot, with the plot area and the scale it came to.
struct RenderedPlot {
  render::DisplayList list;
  Extents area;
  double scale = 1;
};

/// Renders a sheet at the curve tolerance `tolerance_at` gives for its plot scale. The
/// area is the window when one is given, else the rendered extents, with the scale
/// estimated first from the space's extents. Those count what a plot leaves out (layers
/// that are off or not plotted), so a fit plot whose rendered extents call for a
/// tolerance at least twice as fine is rendered once more at that tolerance: a small
/// drawing beside a far-off entity that is not plotted would otherwise be drawn with
/// chords as long as itself.
RenderedPlot render_plot_sheet(const doc::Drawing& drawing, const std::optional<std::string>& sheet,
                               std::optional<Extents> window, bool fit, const SheetFrame& frame,
                               const ExportOptions& resolved, render::RenderOptions request,
                               const std::function<double(double)>& tolerance_at);

Extents window_extents(const ExportWindow& w);
/// (a + b) / 2 without overflow.
double midpoint(double a, double b);
Vec2 midpoint(Vec2 a, Vec2 b);

}  // namespace quodra::io
