// The options of one render request and their completion from the drawing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "doc/drawing.h"
#include "geom/types.h"

namespace quodra::render {

/// A rectangle in drawing units: min x, min y, max x, max y.
struct Rect {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

/// What a caller asks of one render. Plain value; the context shares a completed copy.
struct RenderOptions {
  std::optional<Rect> window;
  std::optional<Rect> clip;
  std::optional<doc::Handle> skip_viewport;
  std::optional<std::uint64_t> viewport_value;
  double curve_tolerance = 0.001;
  double pixel_size = 0.0;
  double point_size_reference = 0.0;
  std::shared_ptr<const doc::PlotStyleTable> plot_style_table;
  std::shared_ptr<std::atomic<bool>> stop;
  std::uint64_t point_budget = 100000000;
  bool text = true;
  bool fills = true;
  bool lineweights = false;
  bool linetypes = true;
  bool text_boxes = false;
  bool transparency = true;
  /// Objects on layers whose plot flag is off are drawn (the canvas); exports and plots
  /// leave them out, as plot output always does.
  bool unplotted_layers = true;
  /// Filled outline glyphs go to the output as placements (`glyphs`, each with a convex
  /// stand-in fill that keeps the extents and the clipping right) instead of their
  /// triangles: for writers that draw a glyph from its outline once per glyph.
  bool glyph_outlines = false;
};

/// The request completed from the header: relative point sizes get a reference length
/// from the space's extents when the request has none.
RenderOptions make_render_options(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                  const RenderOptions& request);

}  // namespace quodra::render
