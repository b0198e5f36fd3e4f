// SVG output: a display list written as one SVG document of one line, and the two roads
// that feed it (a view export with hairlines, and the SVG road of a plot request).
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "io/export/export.h"
#include "render/display_list.h"

namespace quodra::io {

/// The view is the window when it is a proper rectangle (drawn edge to edge), else the
/// list's extents with a 2% margin. With `use_widths`, stroke widths are the
/// primitives' millimetres divided by `width_scale`; otherwise every stroke is a
/// hairline of 1/1500 of the view.
std::string write_svg(const render::DisplayList& list, std::optional<ExportWindow> window, bool use_widths,
                      double width_scale);

/// The SVG road of a plot request, from ready options.
std::expected<std::string, OutputError> plot_svg(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                                 const ExportOptions& options);

}  // namespace quodra::io
