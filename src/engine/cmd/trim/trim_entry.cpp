/*
 * Carries a trim or an extend of one object from the checks to the written result. The object is
 * copied, the edges that may cut it are gathered, the geometry is worked out on the copy, and only
 * then is the drawing changed. The functions that compute without writing serve the preview and
 * are also the first half of the writing ones, so both give the same shape. A trim writes through
 * apply_trim_pieces, while an extend replaces the geometry of the one object.
 */
#include "engine/cmd/trim/trim_entry.h"

#include <algorithm>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/args/arg_helpers.h"
#include "engine/dimensions/dimension_edits.h"
#include "engine/dimensions/trim_associations.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

CommandError locked_error() { return CommandError::message("The object is on a locked layer."); }
CommandError no_object_error() { return CommandError::message("no such object"); }

// A copy of the object to work on, after the checks every trim and extend makes.
std::expected<doc::Entity, CommandError> editable_copy(Session& session, doc::Handle handle) {
  // The lock is tested before the object is looked up, and the clone leaves callers free to
  // compute without touching the drawing.
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (entity_is_locked(session, handle)) return std::unexpected(locked_error());
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, handle);
  if (!e) return std::unexpected(no_object_error());
  return doc::clone_entity(**e);
}

// A dimension that was cut or grown keeps what it now measures, and where its text now
// stands, as a new one does: callers read them from the record.
void remeasure(const Session& session, doc::EntityKind& piece) {
  const DocumentSlot* slot = session.current_document();
  if (auto* dim = piece.get_if<doc::Dimension>(); dim && slot && slot->drawing) measure_dimension(*slot->drawing, *dim);
}

}  // namespace

std::expected<std::vector<doc::Handle>, CommandError> apply_trim_pieces(Session& session, doc::Handle handle,
                                                                        const doc::Common& common, TrimPieces pieces) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // An empty list is a valid result meaning that nothing stays. An object that is already gone is
  // no error here, unlike in the case with pieces.
  if (pieces.empty()) {
    if (doc::entity_by_handle(*slot->drawing, handle)) doc::remove_entity_by_handle(doc::drawing_make_mut(slot->drawing), handle);
    return std::vector<doc::Handle>{};
  }
  // The space is looked up before anything is changed, so an unknown handle is refused with the
  // drawing untouched. The new pieces go into this same space.
  const std::optional<doc::Space> space = doc::space_of_entity(*slot->drawing, handle);
  if (!space) return std::unexpected(no_object_error());
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  if (auto r = doc::set_entity_geometry(d, handle, std::move(pieces.front())); !r)
    return std::unexpected(command_error_from_display(r.error()));
  std::vector<doc::Handle> out{handle};
  doc::EntityStore* store = doc::space_entities_mut(d, *space);
  if (!store) return std::unexpected(no_object_error());
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    auto h = doc::take_handle(d);
    if (!h) return std::unexpected(command_error_from_display(h.error()));
    doc::store_upsert_entity(*store, doc::Entity{*h, common, std::move(pieces[i])});
    // Placing a piece next to the last one placed, not next to the original, keeps the order of
    // the list: with three pieces the draw order is original, second, third.
    doc::store_move_entity_relative(*store, *h, out.back(), true);
    out.push_back(*h);
  }
  // The original handle is already a member, so only the handles after it are added, and only to
  // groups that hold the original.
  if (out.size() > 1)
    for (doc::DrawingGroup& g : d.groups)
      if (std::ranges::find(g.members, handle) != g.members.end())
        g.members.insert(g.members.end(), out.begin() + 1, out.end());
  return out;
}

std::expected<std::vector<doc::Handle>, CommandError> trim_object_at_pick(Session& session, doc::Handle handle,
                                                                          geom::Vec2 pick, const TrimEdges& edges) {
  // This copy is needed for its common properties, which the new pieces take over; trimmed_pieces
  // makes its own copy for the geometry. Being apart from the drawing, it stays valid while the
  // store changes.
  auto copy = editable_copy(session, handle);
  if (!copy) return std::unexpected(copy.error());
  auto pieces = trimmed_pieces(session, handle, pick, edges);
  if (!pieces) return std::unexpected(pieces.error());
  // The write runs inside trim_keeping_associations. The lambda moves the pieces out, so it can be
  // called only once.
  return trim_keeping_associations(
      session, handle, [&] { return apply_trim_pieces(session, handle, copy->common, std::move(*pieces)); });
}

std::expected<void, CommandError> extend_object_at_pick(Session& session, doc::Handle handle, geom::Vec2 pick,
                                                        const TrimEdges& edges) {
  auto grown = extended_geometry(session, handle, pick, edges);
  if (!grown) return std::unexpected(grown.error());
  // The current document is used without a test because extended_geometry has already failed if
  // there is no drawing.
  doc::Drawing& d = doc::drawing_make_mut(session.current_document()->drawing);
  if (auto r = doc::set_entity_geometry(d, handle, std::move(*grown)); !r)
    return std::unexpected(command_error_from_display(r.error()));
  return {};
}

std::expected<TrimPieces, CommandError> trimmed_pieces(Session& session, doc::Handle handle, geom::Vec2 pick,
                                                       const TrimEdges& edges) {
  auto copy = editable_copy(session, handle);
  if (!copy) return std::unexpected(copy.error());
  // The last argument is false for a trim and true for an extend; the two must not be swapped
  // between this function and extended_geometry.
  auto segments = gather_cut_edges(session, edges, *copy, false);
  if (!segments) return std::unexpected(segments.error());
  auto pieces = trim_geometry_at_pick(copy->kind, *segments, pick);
  // Measuring here, before anything is written, gives the preview and the stored dimension the
  // same value.
  if (pieces)
    for (doc::EntityKind& piece : *pieces) remeasure(session, piece);
  return pieces;
}

std::expected<doc::EntityKind, CommandError> extended_geometry(Session& session, doc::Handle handle, geom::Vec2 pick,
                                                               const TrimEdges& edges) {
  auto copy = editable_copy(session, handle);
  if (!copy) return std::unexpected(copy.error());
  auto segments = gather_cut_edges(session, edges, *copy, true);
  if (!segments) return std::unexpected(segments.error());
  // An extend yields one geometry and never a list, so the object can keep its handle. A failure
  // passes through unchanged.
  auto grown = extend_geometry_at_pick(copy->kind, *segments, pick);
  if (grown) remeasure(session, *grown);
  return grown;
}

}  // namespace quodra::engine
