// The structured spline edit: finds and checks the spline, runs one edit on its
// geometry and writes the result back; or joins objects onto it.
#include "engine/cmd/splinedit/splinedit_call.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/splinedit/splinedit_internal.h"
#include "engine/cmd/splinedit/splinedit_ops.h"
#include "engine/curves/join_into_spline.h"
#include "engine/entities/current_space_edits.h"
#include "engine/grips/transform_entities.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {


// A model space object has no name here, and undo uses that to choose the space it puts the object
// back into.
std::optional<std::string> layout_name(const doc::Space& space) {
  if (const auto* paper = std::get_if<doc::Space::Paper>(&space.v)) return paper->layout;
  return std::nullopt;
}

}  // namespace

// splinedit_join passes the target spline in along with the other objects; it drops out of the
// result as long as its handle still exists.
std::vector<AbsorbedEntity> consumed_by_join(const doc::Drawing& after, std::vector<AbsorbedEntity> taken) {
  std::vector<AbsorbedEntity> gone;
  for (AbsorbedEntity& a : taken)
    if (!stored_entity_in_spaces(after, a.entity.handle)) gone.push_back(std::move(a));
  return gone;
}

// Copies each listed object, runs the join, then keeps the copies whose handles are gone. The
// typed command puts those copies back on undo.
std::expected<std::vector<AbsorbedEntity>, CommandError> splinedit_join(Session& session, doc::Handle spline,
                                                                        bool closed,
                                                                        const std::vector<doc::Handle>& others) {
  if (closed) return std::unexpected(command_failed("Cannot join to a closed spline."));
  // The target leads the list and is filtered out of the rest, so picking it along with the others
  // adds nothing. Example: spline 5 with others {5, 9} gives {5, 9}, but with others {5} the list
  // has one entry and is refused.
  std::vector<doc::Handle> list{spline};
  for (doc::Handle h : others)
    if (h != spline) list.push_back(h);
  if (list.size() < 2) return std::unexpected(command_failed("Select objects to join to the spline."));
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // Whole entities are copied because the join changes the drawing, after which the pointers from
  // the lookup cannot be relied on.
  std::vector<AbsorbedEntity> before;
  for (doc::Handle h : list) {
    const doc::SharedEntity* e = stored_entity_in_spaces(*slot->drawing, h);
    std::optional<doc::Space> space = doc::space_of_entity(*slot->drawing, h);
    if (e && *e && space) before.push_back({layout_name(*space), **e});
  }
  SplineJoin joined = join_splines_and_ellipses(session, list);
  if (auto* err = std::get_if<CommandError>(&joined)) return std::unexpected(*err);
  // The spline leads the list, so the join always applies; kept for safety.
  if (std::holds_alternative<SplineJoinSkipped>(joined)) return std::unexpected(command_failed("Cannot join those objects."));
  return consumed_by_join(*session.current_document()->drawing, std::move(before));
}

// Handle, drawing, object, lock, type and option are checked in that order before anything is
// written. Options other than join compute new geometry from the stored spline and write it in one
// step at the end, so a refused option leaves the drawing as it was.
HandlerResult splinedit_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params("splinedit", "`handle` is required"));
  const doc::Handle h = handles->front();
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::SharedEntity* e = stored_entity_in_spaces(*slot->drawing, h);
  if (!e || !*e) return std::unexpected(command_failed("no such object"));
  if (entity_is_locked(session, h)) return std::unexpected(command_failed("The object is on a locked layer."));
  const doc::Spline* spline = (*e)->kind.get_if<doc::Spline>();
  if (!spline) return std::unexpected(command_failed("Object selected is not a spline."));
  std::optional<std::string_view> word = arg_str(args, "option");
  if (!word) return std::unexpected(invalid_params("splinedit", "`option` is required"));
  std::string option(*word);
  // Folds ASCII letters only, so the result does not depend on the locale.
  std::transform(option.begin(), option.end(), option.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (option == "join") {
    // The second list is put under the key the handle reader knows, so one reader serves both
    // lists. A missing `handles2` is passed as an explicit null.
    Json pick{{"handles", args.contains("handles2") ? args.at("handles2") : Json(nullptr)}};
    auto others = args_handles(session, pick);
    if (!others) return std::unexpected(others.error());
    auto absorbed = splinedit_join(session, h, spline->closed, *others);
    if (!absorbed) return std::unexpected(absorbed.error());
    // Counts the objects that disappeared, so a listed object that the join left in place is not
    // included.
    return Json{{"handle", doc::handle_hex(h)}, {"joined", absorbed->size()}};
  }
  auto edited = splinedit_apply_option(*spline, option, args);
  if (!edited) return std::unexpected(edited.error());
  if (auto r = active_doc_set_entity_geometry(session, h, std::move(*edited)); !r) return std::unexpected(r.error());
  return Json{{"handle", doc::handle_hex(h)}};
}

}  // namespace quodra::engine
