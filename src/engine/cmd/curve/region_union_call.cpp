/*
 * Unites the regions among the given objects into the first of them and removes the others. The
 * call filters the handles down to distinct regions of one space, passes copies of their shapes to
 * unite_regions, and writes the outcome to a working drawing. That drawing takes the slot's place
 * only at the end, so a refusal on the way leaves the slot as it was. The factory supplies the
 * typed command, which gathers objects under the same "union" name.
 */
#include "engine/cmd/curve/region_union_call.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/args/call_args.h"
#include "engine/helpers/arg_helpers.h"
#include "engine/helpers/region_union.h"
#include "engine/selection/object_selection_command.h"
#include "engine/session/session.h"

namespace quodra::engine {

HandlerResult union_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The regions among the objects, in the space of the first one.
  std::vector<doc::Handle> found;
  std::vector<doc::Region> regions;
  std::optional<doc::Space> space;
  for (doc::Handle h : *handles) {
    const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
    const doc::Region* r = e && *e ? (*e)->kind.get_if<doc::Region>() : nullptr;
    // Other kinds of object, missing ones and repeated handles are passed over, so `found` and
    // `regions` stay in step, one entry each per region.
    if (!r || std::ranges::find(found, h) != found.end()) continue;
    const std::optional<doc::Space> in = doc::space_of_entity(*slot->drawing, h);
    if (!space) space = in;
    // This comes before the lock test, so a locked region of another space is skipped, not
    // refused.
    if (in != space) continue;
    if (entity_edit_locked(session, h)) return std::unexpected(CommandError::message("An object is on a locked layer."));
    found.push_back(h);
    regions.push_back(*r);
  }
  if (found.empty()) return std::unexpected(CommandError::message("Select at least one region."));
  const Json result = {{"handle", doc::handle_hex(found.front())}, {"united", found.size()}};
  // A lone region counts as success with "united" 1, and the drawing stays untouched.
  if (found.size() == 1) return result;
  auto loops = unite_regions(regions);
  if (!loops) return std::unexpected(CommandError::message(loops.error()));
  DrawingPtr working = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(working);
  if (auto r = doc::set_entity_geometry(d, found.front(), doc::Region{std::move(*loops)}); !r)
    return std::unexpected(CommandError::message(doc::doc_error_display(r.error())));
  // Starts at 1 because the first handle now carries the united shape.
  for (std::size_t i = 1; i < found.size(); ++i) doc::remove_entity_by_handle(d, found[i]);
  slot->drawing = std::move(working);
  return result;
}

std::expected<CommandPtr, CommandError> union_command_factory(Session&) {
  return std::make_unique<ObjectSelectionCommand>("union", "UNION");
}

}  // namespace quodra::engine
