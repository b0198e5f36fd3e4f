// Plot preview: one sheet rendered as it would plot under its page setup, as a PNG.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.h"

namespace quodra::render {

/// What a preview request may override of the sheet's page setup; absent fields take
/// the page setup's values.
struct PlotPreviewRequest {
  std::optional<std::string> paper;
  std::optional<bool> landscape;
  std::optional<std::string> plot_style_table;
  std::optional<bool> plot_with_plot_styles;
  std::optional<bool> scale_lineweights;
  std::optional<bool> lineweights;
  std::optional<bool> plot_transparency;
  std::optional<bool> fit;
  std::optional<double> scale;
  std::optional<bool> center;
  std::optional<std::uint64_t> width;
  /// PLOTTRANSPARENCYOVERRIDE: 0 never, 2 always, otherwise the page setup decides.
  std::int64_t plot_transparency_override = 1;
  /// PLOTOFFSET 1: model space is offset from the paper's edge, not the printable area's.
  bool offset_from_paper_edge = false;
};

struct PlotPreviewResult {
  std::vector<std::uint8_t> png;
  std::uint32_t width = 0, height = 0;
  std::string layout;  // the stored name, or "Model"
  std::string paper;
  bool landscape = false;
};

/// Renders model space (no layout) or the layout onto its whole sheet. Failures carry
/// the user's message: "no layout `{}`", "unknown paper size `{}`", "the drawing is too
/// large to preview at this scale", "rendering the preview failed".
std::expected<PlotPreviewResult, std::string> plot_preview(const doc::Drawing& drawing,
                                                           std::optional<std::string_view> layout,
                                                           const PlotPreviewRequest& request);

}  // namespace quodra::render
