// PNG output: a sheet plotted on its whole paper at a resolution, and the picture export
// of a space fitted into a fixed pixel size.
#pragma once

#include <optional>
#include <string_view>

#include "io/export/export.h"

namespace quodra::io {

/// Plot images never hold more pixels than this; a larger request is drawn at a lower
/// resolution instead.
inline constexpr double kMaxPlotPixels = 40000000.0;

/// The plot resolution of a request: 300 when missing or not a finite number, kept
/// within 50 to 2400 dots per inch.
double plot_resolution(std::optional<double> requested);

/// The pixel size of the paper (width, height in sheet units, unit_mm millimetres each)
/// at the resolution, after the pixel limits; none when it cannot be scaled into them.
/// The second member is the pixels per sheet unit.
struct PlotImageSize {
  std::uint32_t width = 0, height = 0;
  double px_per_unit = 0;
};
std::optional<PlotImageSize> plot_image_size(double width, double height, double unit_mm, double dpi);

OutputBytes plot_png(const doc::Drawing& drawing, std::optional<std::string_view> layout, const ExportOptions& options,
                     std::optional<double> resolution_dpi);
OutputDone plot_png_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                       const ExportOptions& options, std::optional<double> resolution_dpi);

}  // namespace quodra::io
