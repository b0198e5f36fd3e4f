/*
 * Finds the block name behind a reference, given by handle or taken from the selection. The
 * selection look-up runs the handle look-up on each selected object and gives up at the second
 * reference.
 */
#include "engine/blocks/block_reference_names.h"

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_kept.h"
#include "engine/session/session.h"

namespace quodra::engine {

std::optional<std::string> block_reference_name(const doc::Drawing& drawing, doc::Handle handle) {
  const doc::SharedEntity* e = doc::entity_by_handle(drawing, handle);
  if (!e || !*e) return std::nullopt;
  const auto* ref = (*e)->kind.get_if<doc::Insert>();
  if (!ref) return std::nullopt;
  // An anonymous block evaluated from a dynamic block stands for that block.
  if (ref->block.starts_with('*'))
    if (std::optional<std::string> dynamic = doc::represented_dynamic_block(drawing, ref->block)) {
      // Prefers the spelling in the block table and falls back to the recorded name when the table
      // lacks the block.
      const doc::SharedBlock block = doc::block_by_name(drawing, *dynamic);
      return block ? block->name : *dynamic;
    }
  return ref->block;
}

std::optional<std::string> selected_block_reference_name(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::nullopt;
  std::optional<std::string> found;
  for (doc::Handle h : doc->selection) {
    auto name = block_reference_name(*doc->drawing, h);
    if (!name) continue;
    // Two references give none even when both show the same block.
    if (found) return std::nullopt;
    found = std::move(name);
  }
  return found;
}

}  // namespace quodra::engine
