// Editing the boundary loops of an existing hatch: removing and adding loops with the
// outer/hole flags worked out again, and linking loops to boundary objects of the same shape.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

/// The most loops a hatch keeps after an edit, and the most a separation splits.
inline constexpr std::size_t kMaxHatchLoops = 2000;

/// The loop flattened as a closed bulge polyline (chord tolerance 0.001), without the
/// repeated first point at the end.
std::vector<geom::Vec2> hatch_loop_outline(const doc::HatchLoop& loop);

/// Whether two closed loops enclose the same region: their boxes' corners and their
/// areas agree within tolerances taken from the first loop; start vertex and direction
/// do not matter. `flattening` is how far each loop may lie from curves both were
/// flattened from: the box corners may then differ by twice that more, and the areas by
/// twice the first loop's perimeter times it.
bool boundaries_match(std::span<const geom::PolyVertex> a, std::span<const geom::PolyVertex> b,
                      double flattening = 0.0);

/// Drops the loops at the given positions (each once, all in range), appends the added
/// ones, merges duplicates and recomputes which loops are outer by nesting parity.
/// Nothing to add or remove changes nothing. Fails when no loop or more than 2000
/// loops would remain; the hatch is then half edited and must be dropped.
std::expected<void, CommandError> edit_hatch_loops(doc::Hatch& hatch, std::vector<doc::HatchLoop> added,
                                                   std::span<const std::size_t> removed);

/// Gives each loop the first closed object of the same shape as its only source. With
/// no candidate list, loops that have sources are left alone and the objects of the
/// hatch's own space are searched; with one, every loop is tried against those objects.
/// Each loop tried uses one from the budget, shared by the caller's whole edit. The
/// hatch becomes associative exactly when no loop stayed unlinked; the answer is how
/// many did.
std::size_t link_hatch_loops(const doc::Drawing& drawing, doc::Handle hatch_handle, doc::Hatch& hatch,
                             const std::optional<std::vector<doc::Handle>>& candidates, std::size_t& budget);

}  // namespace quodra::engine
