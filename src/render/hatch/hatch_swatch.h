// A hatch pattern's picture for a pattern palette: its lines inside a square.
#pragma once

#include <vector>

#include "doc/hatch_pattern.h"
#include "render/hatch/hatch_pattern_lines.h"

namespace quodra::render {

/// Most pieces one swatch holds.
inline constexpr std::size_t kMaxSwatchPieces = 4000;

/// The pattern's dashes and dots clipped to the square (0, 0)–(side, side), scaled so
/// that its widest spacing or dash period fits six times across; empty for a pattern
/// without lines or without a usable size, or a side that is not a positive number.
std::vector<HatchPiece> hatch_pattern_swatch(const std::vector<doc::PatternLine>& lines, double side);

}  // namespace quodra::render
