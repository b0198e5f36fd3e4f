// UNION, SUBTRACT and INTERSECT of regions by whole loops: regions that are apart, nested
// or lying in one another's holes combine by keeping or dropping each loop; boundaries
// that cross or touch are refused.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/selection/object_selection.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

struct Session;

enum class RegionBooleanMode : std::uint8_t { Union, Subtract, Intersect };

struct CollectedRegion {
  doc::Handle handle;
  std::vector<doc::HatchLoop> loops;
};

/// The regions the handles name, in model space or a layout's paper space, in handle
/// order with duplicates kept; other handles are passed over.
std::vector<CollectedRegion> collect_regions_by_handle(const doc::Drawing& drawing,
                                                       const std::vector<doc::Handle>& handles);

/// The boundaries of the two regions meet (cross, touch or come closer than the tolerance).
struct RegionsOverlap {};
using RegionCombination = std::variant<std::vector<doc::HatchLoop>, RegionsOverlap>;

/// Keeps the whole loops of A and B the mode asks for, copied as they are (their outer
/// flags are set by nesting once a whole chain of combinations is done). Fails when the
/// pair of outlines is too large to compare or too many loops remain.
std::expected<RegionCombination, CommandError> combine_two_regions(const std::vector<doc::HatchLoop>& a,
                                                                   const std::vector<doc::HatchLoop>& b,
                                                                   RegionBooleanMode mode);

/// Whether a piece of one operand's outline (a closed list of points) is kept: true
/// when it lies on the wanted side of the other operand's loops, judged by the even-odd
/// count at the middle of its first edge longer than 1e-12; a piece without such an
/// edge is never kept.
bool region_piece_kept(std::span<const geom::Vec2> piece, std::span<const std::vector<geom::Vec2>> other, bool inside);

/// The largest (segments of A) × (segments of B) one combination compares.
inline constexpr std::uint64_t kMaxRegionSegmentPairs = 50'000'000;
/// The most loops one combination keeps.
inline constexpr std::size_t kMaxRegionLoops = 10'000;

HandlerResult union_handler(Session& session, const Json& args);
HandlerResult intersect_handler(Session& session, const Json& args);
/// {from: [handles], remove: [handles]}.
HandlerResult subtract_handler(Session& session, const Json& args);

/// SUBTRACT typed: the regions to subtract from, then the regions to subtract.
class SubtractCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "SUBTRACT"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  ObjectSelection selection_;
  std::optional<std::vector<doc::Handle>> from_;
};

std::expected<CommandPtr, CommandError> union_command_factory(Session& session);
std::expected<CommandPtr, CommandError> intersect_command_factory(Session& session);
std::expected<CommandPtr, CommandError> subtract_command_factory(Session& session);

}  // namespace quodra::engine
