// Laying a linetype's dashes, gaps, dots and texts along a stroke.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/linetype.h"
#include "render/entity_style.h"
#include "render/render_context.h"

namespace quodra::render {

/// Most dash pieces one stroke may produce; past it the stroke is drawn solid.
inline constexpr std::uint64_t kMaxDashPieces = 2000000;
/// Most pattern repeats along one chain; a finer pattern reads as a solid line anyway,
/// and drawing it solid keeps plots and exports small.
inline constexpr double kMaxPatternRepeats = 50000;
/// Most whole pattern repeats the adaptive scaling fits to a chain.
inline constexpr double kMaxAdaptiveRepeats = 50000;

/// The pieces of the chain that the (scaled) pattern keeps, a dot being a piece of one
/// point. The whole chain is one piece when the pattern is empty, has no length, is
/// shorter than a pixel, repeats more than kMaxPatternRepeats times or would cut
/// more than kMaxDashPieces pieces.
std::vector<std::vector<Vec2>> dash_points(std::span<const Vec2> chain, const DashPattern& dashes, double pixel_size);

/// The (start, end) stretches along a length of `total` that the (scaled) pattern inks,
/// a dot giving an empty stretch; nothing when the pattern cannot be laid along it (no
/// length, shorter than `min_pattern`, or more than kMaxAdaptiveRepeats repeats), and
/// an empty list for a pattern of gaps only.
std::optional<std::vector<std::pair<double, double>>> dash_intervals(double total, const DashPattern& dashes,
                                                                     double min_pattern);

/// The factor that stretches a pattern so that the chain holds whole repeats plus the
/// first dash once more; 1 when that cannot be done.
double adaptive_dash_factor(const DashPattern& dashes, double chain_length);

/// One curve's stroke look: the scaled dashes (empty for continuous), the linetype
/// record whose texts go along (may be null) at `scale`, and adaptive fitting.
struct StrokeBundle {
  const DashPattern* dashes = nullptr;
  const doc::Linetype* linetype = nullptr;
  double scale = 1.0;
  bool adaptive = false;
  PackedColor color;
  float width = 0.0f;
};

/// Draws the chain under the bundle: dashes as strokes, dots as points, and, when text
/// is drawn, the linetype's texts.
void stroke_with_linetype(RenderContext& ctx, const DrawState& ds, const StrokeBundle& bundle,
                          std::span<const Vec2> chain);

}  // namespace quodra::render
