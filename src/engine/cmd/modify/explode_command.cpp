// EXPLODE over the per-kind explosion of the renderer.
#include "engine/cmd/modify/explode_command.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/helpers/arg_helpers.h"
#include "engine/session/session.h"
#include "render/explode.h"

namespace quodra::engine {

std::expected<std::vector<doc::Handle>, CommandError> explode_entities(Session& session,
                                                                       const std::vector<doc::Handle>& handles) {
  std::vector<doc::Handle> created;
  // The target space is chosen once: model space through an active floating viewport,
  // else the current layout (current_space says which).
  const std::optional<std::string> layout = current_space(session);
  const doc::Space target = layout ? doc::Space::paper(*layout) : doc::Space::model();
  for (doc::Handle h : handles) {
    if (entity_edit_locked(session, h)) continue;
    DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    const doc::SharedEntity* found = doc::entity_by_handle(*slot->drawing, h);
    if (!found || !*found) continue;
    const doc::SharedEntity source = *found;
    const doc::Insert* insert = source->kind.get_if<doc::Insert>();
    if (insert) {
      const doc::SharedBlock block = doc::block_by_name(*slot->drawing, insert->block);
      if (block && !block->explodable) {
        session_echo(session,
                     fmt::format("Block \"{}\" can't be exploded: its definition doesn't allow exploding.", block->name));
        continue;
      }
    }
    std::optional<std::vector<doc::Entity>> pieces = render::explode_entity(*slot->drawing, *source);
    if (!pieces) continue;
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    doc::remove_entity_by_handle(d, h);
    doc::EntityStore* store = doc::space_entities_mut(d, target);
    if (!store) return std::unexpected(CommandError::message("no such space"));
    for (doc::Entity& piece : *pieces) {
      if (!insert) piece.common.xdata = {};
      // A saturated seed would hand out a handle that may be in use: refuse instead
      // (the command's rollback puts the drawing back).
      std::expected<doc::Handle, doc::DocError> fresh = doc::take_handle(d);
      if (!fresh) return std::unexpected(CommandError::message(doc::doc_error_display(fresh.error())));
      piece.handle = *fresh;
      created.push_back(*fresh);
      doc::store_upsert_entity(*store, std::move(piece));
    }
  }
  set_selection(session, {});
  return created;
}

std::expected<nlohmann::json, CommandError> explode_api(Session& session, const nlohmann::json& args) {
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  std::expected<std::vector<doc::Handle>, CommandError> created = explode_entities(session, *handles);
  if (!created) return std::unexpected(created.error());
  nlohmann::json list = nlohmann::json::array();
  for (doc::Handle h : *created) list.push_back(fmt::format("{:X}", h.value));
  return nlohmann::json{{"handles", std::move(list)}};
}

}  // namespace quodra::engine
