// The survey scale bar of a drawing scale 1:n, one drawing unit being one metre: blocks
// alternately filled and empty from the corner to the right, a figure above every
// division and the caption "SCALE 1:n" below, all on the layer SURVEY-ANNO.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::engine {

struct ScaleBarSettings {
  double scale = 500;                      // n of 1:n, 1 to 1000000
  std::optional<double> length;            // metres; none: a round length
  std::optional<std::uint32_t> divisions;  // 1 to 20; none: 5
};

/// A filled block by its corners, counter-clockwise from the bottom left.
struct ScaleBarBlock {
  std::array<geom::Vec2, 4> corners;
};
/// An empty block: an open outline that returns to its start.
struct ScaleBarOutline {
  std::vector<geom::Vec2> points;
};
/// A figure or the caption, centred on its point.
struct ScaleBarLabel {
  std::string text;
  geom::Vec2 at;
  double height = 1;
};
using ScaleBarItem = std::variant<ScaleBarBlock, ScaleBarOutline, ScaleBarLabel>;

inline constexpr std::string_view kScaleBarLayer = "SURVEY-ANNO";

/// The round length (1, 2 or 5 times a power of ten) nearest a tenth of the scale in
/// ratio: 100 m at 1:1000.
double default_scale_bar_length(double scale);

/// The bar with its bottom-left corner at `corner`: blocks, then figures, then the
/// caption. Fails with a sentence on a scale, position, division count or length it
/// cannot draw.
std::expected<std::vector<ScaleBarItem>, std::string> scale_bar_items(geom::Vec2 corner,
                                                                      const ScaleBarSettings& settings);

/// The items as drawing geometry: filled blocks as solids, outlines as open polylines,
/// labels as centred single-line texts in the given style.
std::vector<doc::EntityKind> scale_bar_item_geometry(const std::vector<ScaleBarItem>& items, std::string_view style);

}  // namespace quodra::engine
