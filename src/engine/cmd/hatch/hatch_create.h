// Making hatches: the closed loop of one object, the loops of objects named by handle,
// equal and duplicate loops, the hatch geometry of one group and its creation.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <unordered_map>
#include <tuple>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "engine/cmd/hatch/hatch_settings.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// A closed boundary loop the hatch command found: its vertices, the objects it came
/// from and its outer flag, as the hatch keeps it.
using FoundLoop = doc::HatchLoop;

/// The loops that become one hatch.
using HatchGroup = std::vector<FoundLoop>;

/// Where loops are filed for the search for equal ones: the vertex count (of a loop
/// set: of its first loop) and the 0.001 cell of the lowest x and of the lowest y,
/// saturated at the integer limits (not a number gives 0); a loop without vertices is
/// (0, largest, largest).
struct LoopCellKey {
  std::int64_t count = 0, cell_x = 0, cell_y = 0;
  bool operator==(const LoopCellKey&) const = default;
};
struct LoopCellKeyHash {
  std::size_t operator()(const LoopCellKey& k) const noexcept;
};
LoopCellKey loop_key(std::span<const geom::PolyVertex> vertices);

/// The indices of known loops (or loop sets) filed under each key.
using LoopGrid = std::unordered_map<LoopCellKey, std::vector<std::size_t>, LoopCellKeyHash>;

/// The smallest of `initial` and the indices filed in the nine cells around the key
/// whose known loop equals the loop.
std::size_t lowest_equal_loop_nearby(const LoopGrid& grid, std::span<const FoundLoop> known,
                                     std::span<const geom::PolyVertex> loop, const LoopCellKey& key, std::size_t initial);
/// The first index, in the walk over the nine cells, whose known loop equals the loop.
std::optional<std::size_t> first_equal_loop_nearby(const LoopGrid& grid, std::span<const FoundLoop> known,
                                                   std::span<const geom::PolyVertex> loop, const LoopCellKey& key);
/// True when a known loop set filed near the key has as many loops as the set, equal
/// position by position.
bool any_equal_loop_set_nearby(const LoopGrid& grid, std::span<const HatchGroup> known, const HatchGroup& set,
                               const LoopCellKey& key);

/// The closed outline of a circle, a full ellipse, a closed (or end-meeting) lightweight
/// polyline or a closed spline; none for every other object.
std::optional<std::vector<geom::PolyVertex>> closed_loop_of_entity(const doc::EntityKind& geometry);

/// True when the object has a closed loop of its own.
bool is_closed_loop_object(const doc::Drawing& drawing, doc::Handle handle);

/// One loop per closed object among the handles (others are skipped), the first outer;
/// "No closed boundary objects selected." when none is closed.
std::expected<HatchGroup, CommandError> loops_from_handles(const Session& session, std::span<const doc::Handle> handles);

/// One group per loop, each loop marked outer: the areas of separate hatches.
std::vector<HatchGroup> separate_loops(HatchGroup loops);

/// Same vertex count, and the same points and bulges read from some start, forwards,
/// or backwards with each arc's bulge negated (1e-6 tolerance; widths not compared).
bool loops_equal(std::span<const geom::PolyVertex> a, std::span<const geom::PolyVertex> b);

/// Merges equal loops into the first of them: its sources joined, its outer flag kept.
void merge_duplicate_loops(HatchGroup& group);

/// The boundaries to hatch: each group's loops merged and groups equal to one kept
/// before dropped when separate, else one group of all loops merged.
std::vector<HatchGroup> collect_hatch_boundaries(std::vector<HatchGroup> groups, bool separate);

/// The Hatch geometry of one group under the settings.
doc::EntityKind build_hatch_entity(const HatchSettings& settings, HatchGroup group);

/// One hatch per kept group (one of all groups unless separate), each added to the
/// current space with the current properties and sent to the back; the new handles.
std::expected<std::vector<doc::Handle>, CommandError> create_hatches(Session& session, const HatchSettings& settings,
                                                                     std::vector<HatchGroup> groups);

/// Adds geometry to the space the user works in with the current properties.
std::expected<doc::Handle, CommandError> add_hatch_geometry(Session& session, doc::EntityKind geometry);

}  // namespace quodra::engine
