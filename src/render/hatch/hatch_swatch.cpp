// The swatch is an ordinary pattern fill of a synthetic hatch whose only boundary is
// the square, so a palette shows what drawing would.
#include "render/hatch/hatch_swatch.h"

#include <algorithm>
#include <cmath>

namespace quodra::render {

std::vector<HatchPiece> hatch_pattern_swatch(const std::vector<doc::PatternLine>& lines, double side) {
  double size = 0.0;
  for (const doc::PatternLine& l : lines) {
    double period = 0.0;
    for (double d : l.dashes) period += std::abs(d);
    for (double v : {std::abs(l.delta.y), period})
      if (std::isfinite(v)) size = std::max(size, v);
  }
  if (lines.empty() || !std::isfinite(side) || !(side > 0) || size < 1e-9) return {};
  double scale = side / (6 * size);
  if (!std::isfinite(scale) || !(scale > 1e-9)) scale = 1.0;

  PreparedHatch record;
  record.scale = scale;
  record.fill_polygons = {{{0, 0}, {side, 0}, {side, side}, {0, side}}};
  record.own_pattern_lines = first_pattern_lines(lines, kMaxOwnPatternLines);
  std::vector<HatchPiece> pieces;
  std::uint64_t budget = kHatchDashBudget;
  for (const doc::PatternLine& line : record.own_pattern_lines) {
    const auto family = hatch_pattern_family(record, line, scale);
    if (!family) continue;
    // No half-pixel tolerance: dashed lines stay dashed however small the swatch.
    family_segments(*family, record.fill_polygons, 0.0, std::nullopt, nullptr, pieces, budget);
    if (pieces.size() > kMaxHatchPieces - 1 || budget == 0) break;
  }
  if (pieces.size() > kMaxSwatchPieces) pieces.resize(kMaxSwatchPieces);
  return pieces;
}

}  // namespace quodra::render
