// The test that a closed boundary does not cross itself, before an area or a volume is
// taken inside it: a sweep over its sides, bounded by a budget of pair tests that the
// caller shares across the boundaries of one request.
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "doc/handle.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

/// What one survey request starts its budget at.
constexpr std::uint64_t CROSSING_CHECK_BUDGET = 20'000'000;

/// Nothing when no two sides of the ring (last point joined to the first) properly cross;
/// rings of fewer than 4 or more than 2000 points pass untested. Every candidate pair
/// takes one unit of the budget; an empty budget fails the test.
std::expected<void, CommandError> check_boundary_self_crossing(doc::Handle object, std::span<const geom::Vec2> points,
                                                               std::uint64_t& crossing_budget);

}  // namespace quodra::engine
