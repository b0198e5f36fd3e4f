// Uniting regions: the outline of the area that any of several regions covers, as
// loops of straight and circular pieces (outer loops anticlockwise, holes clockwise).
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <vector>

#include "doc/entity/entity.h"

namespace quodra::engine {

/// The most boundary pieces one union takes (the pieces of all regions together).
inline constexpr std::size_t kMaxUnionPieces = 20000;

/// The loops of the union of the regions (each region by the even-odd rule of its own
/// loops). Fails with a message when a loop has no outline, when the regions hold more
/// than kMaxUnionPieces pieces, or when the boundary does not close.
std::expected<std::vector<doc::HatchLoop>, std::string> unite_regions(const std::vector<doc::Region>& regions);

}  // namespace quodra::engine
