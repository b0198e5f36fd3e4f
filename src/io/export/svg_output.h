// SVG output: a display list written as one SVG document of one line, and the two roads
// that feed it (a view export with hairlines, and the SVG road of a plot request).
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>

#include "io/export/export.h"
#include "render/display_list.h"

namespace quodra::io {

/// The view is the window when it is a proper rectangle (drawn edge to edge), else the
/// list's extents with a 2% margin. With `use_widths`, stroke widths are the
/// primitives' millimetres divided by `width_scale`; otherwise every stroke is a
/// hairline of 1/1500 of the view. One element per primitive, in draw order: strokes
/// as polylines, fills as their triangles, points as dots, infinite lines as lines long
/// enough to cross the view.
std::string write_svg(const render::DisplayList& list, std::optional<ExportWindow> window, bool use_widths,
                      double width_scale);
/// The same text handed to the sink a piece at a time as it is made; false when the
/// sink refused a piece (the rest is not made).
bool write_svg_to(base::ByteSink& sink, const render::DisplayList& list, std::optional<ExportWindow> window,
                  bool use_widths, double width_scale);
/// The same for the lists of one picture in draw order, written as the list that
/// appending them in turn would give.
bool write_svg_to(base::ByteSink& sink, std::span<const render::DisplayList> lists, std::optional<ExportWindow> window,
                  bool use_widths, double width_scale);

/// The SVG road of a plot request, from ready options.
std::expected<std::string, OutputError> plot_svg(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                                 const ExportOptions& options);
OutputDone plot_svg_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                       const ExportOptions& options);

}  // namespace quodra::io
