/*
 * Turns each listed object into the pieces that a function given by the caller computes for it,
 * one object after another. For each handle the pieces are worked out first, from the drawing as
 * earlier replacements left it; only then is the object removed and its pieces stored under new
 * handles. An error ends the walk at once with the replacements so far still in place, so undoing
 * them is left to the caller.
 */
#include "engine/blocks/explode_walk.h"

#include <string>

#include <fmt/format.h>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/session/session.h"

namespace quodra::engine {

std::expected<std::vector<doc::Handle>, CommandError> replace_by_pieces(Session& session,
                                                                        const std::vector<doc::Handle>& handles,
                                                                        const PiecesOf& pieces_of) {
  std::vector<doc::Handle> created;
  // The target space is chosen once, before the first replacement changes anything.
  const std::optional<std::string> layout = current_space(session);
  const doc::Space target = layout ? doc::Space::paper(*layout) : doc::Space::model();
  for (doc::Handle h : handles) {
    if (entity_is_locked(session, h)) continue;
    DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    const doc::SharedEntity* found = doc::entity_by_handle(*slot->drawing, h);
    // A handle listed twice is replaced once: the second time it is no longer in the drawing and
    // is skipped.
    if (!found || !*found) continue;
    const doc::SharedEntity source = *found;
    if (const doc::Insert* ref = source->kind.get_if<doc::Insert>()) {
      const doc::SharedBlock block = doc::block_by_name(*slot->drawing, ref->block);
      if (block && !block->explodable) {
        session_echo(session,
                     fmt::format("Block \"{}\" can't be exploded: its definition doesn't allow exploding.", block->name));
        continue;
      }
    }
    std::optional<std::vector<doc::Entity>> pieces = pieces_of(*slot->drawing, *source);
    // No value leaves the object as it is, while an empty list still removes it and puts nothing
    // in its place.
    if (!pieces) continue;
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    doc::remove_entity_by_handle(d, h);
    doc::EntityStore* store = doc::space_entities_mut(d, target);
    if (!store) return std::unexpected(CommandError::message("no such space"));
    for (doc::Entity& piece : *pieces) {
      // A saturated seed would hand out a handle that may be in use: refuse instead
      // (the command's rollback puts the drawing back).
      std::expected<doc::Handle, doc::DocError> fresh = doc::take_handle(d);
      if (!fresh) return std::unexpected(command_error_from_display(fresh.error()));
      piece.handle = *fresh;
      created.push_back(*fresh);
      doc::store_upsert_entity(*store, std::move(piece));
    }
  }
  // Reached only when no error occurred, and then the selection is cleared even if every object
  // was skipped.
  set_selection(session, {});
  return created;
}

}  // namespace quodra::engine
