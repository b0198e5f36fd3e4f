// The structured hatch edit call: pattern, scale, angle, gradient, island style, origin,
// associativity, boundary loops, recreated boundaries and separation of existing hatches,
// every argument checked before the first hatch changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "engine/cmd/hatch/hatch_fill_edit.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// Everything a hatch edit will do, read and checked from the arguments.
struct HatchEditPlan {
  std::vector<doc::Handle> targets;         // the hatches to edit, in argument order
  std::uint64_t locked_count = 0;           // hatches dropped as not editable
  std::vector<doc::HatchLoop> added_loops;  // from addPoints, then addBoundary
  std::vector<std::size_t> removed_loops;   // each once, in first-seen order
  std::optional<std::uint8_t> style;
  std::optional<geom::Vec2> origin;
  std::optional<std::uint8_t> origin_mode;  // 0 to 5
  bool recreate = false;
  std::optional<GradientEdit> gradient;
  std::optional<std::vector<doc::Handle>> boundary;  // candidate boundary objects
  bool associate = false;
  std::size_t relink_budget = 2000;  // loops that may still be tried, shared by all hatches
};

/// `hatchedit` {handles?, pattern?, scale?, angle?, gradient?, associative?, boundary?,
/// addPoints?, addBoundary?, removeLoops?, style?, origin? | originMode?, separate?,
/// recreate?, associate?} → {changed, handles, messages, locked?}. A failure, also
/// one met after some hatches were edited, leaves the drawing unchanged.
HandlerResult hatch_edit_api(Session& session, const Json& args);

/// Runs the edit on the given hatches (their handles replace any in the arguments) and
/// reports on the command line: "{n} object(s) created." when it made objects, or the
/// failure's text. The edit ends the command either way.
StepResult run_hatch_edit_for_tool(std::span<const doc::Handle> hatches, Session& session, Json args);

/// "boundary object {handle} not found", as invalid parameters of `hatchedit`.
CommandError boundary_object_not_found_error(doc::Handle handle);

/// The current drawing's entity with the handle: model space, then each layout; null
/// when absent or without a drawing.
doc::SharedEntity session_entity_by_handle(const Session& session, doc::Handle handle);

/// True when a pattern (trimmed, upper case) cannot go with a gradient: anything but
/// blank or "SOLID".
bool pattern_conflicts_with_gradient(std::string_view upper_pattern);

/// Mode 0 keeps the point; 1 to 5 give the bottom-left, bottom-right, top-right or
/// top-left corner or the centre of the box of the loops' finite vertex points (the
/// point itself when there are none).
geom::Vec2 hatch_origin_for_mode(std::uint8_t mode, std::span<const doc::HatchLoop> loops, geom::Vec2 point);

}  // namespace quodra::engine
