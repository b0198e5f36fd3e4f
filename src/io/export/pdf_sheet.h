// One sheet made ready for a PDF page: rendered at its plot scale, placed on its paper,
// with the layers it uses and the rectangles of its links, all in page points.
#pragma once

#include <atomic>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/export/export.h"
#include "render/display_list.h"

namespace quodra::io {

/// Layers one document turns into PDF layers at most.
inline constexpr std::size_t kMaxPdfLayers = 4096;

/// A link rectangle on the page (points, y upward).
struct PageLink {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string url;
};

/// A drawing point p lands on the page at
/// points_per_unit × (paper_anchor + scale × (p − drawing_anchor)).
struct PreparedSheet {
  render::DisplayList list;
  std::vector<std::uint32_t> used_layers;  // drawing layer indices, first use order
  std::vector<PageLink> links;
  std::string name;  // "Model" or the layout's name
  double page_width = 0, page_height = 0;
  geom::Vec2 drawing_anchor, paper_anchor;
  double scale = 1;
  double points_per_unit = 72.0 / 25.4;
  geom::Vec2 clip_min, clip_max;

  geom::Vec2 to_page(geom::Vec2 p) const {
    return {points_per_unit * (paper_anchor.x + scale * (p.x - drawing_anchor.x)),
            points_per_unit * (paper_anchor.y + scale * (p.y - drawing_anchor.y))};
  }
};

/// Lays out, renders and places one sheet; fails only with the page setup's errors.
/// Rendering ends early once `stop` is set (the sheet is then short and not to be used).
std::expected<PreparedSheet, std::string> prepare_pdf_sheet(const doc::Drawing& drawing,
                                                            const std::optional<std::string>& sheet,
                                                            const ExportOptions& options,
                                                            std::span<const PdfLink> links,
                                                            std::shared_ptr<std::atomic<bool>> stop = {});

}  // namespace quodra::io
