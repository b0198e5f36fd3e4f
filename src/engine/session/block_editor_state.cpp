/*
 * Keeps one shared registry of Block Editor records, keyed by document id, and answers from it
 * what the editor changes for a document. Setting a record also sets the slot's flag, and the
 * lookup trusts that flag first, so the two must change together. The other queries go through the
 * lookup and treat a null record as an editor that is closed.
 */
#include "engine/session/block_editor_state.h"

#include <array>
#include <mutex>
#include <unordered_map>

namespace quodra::engine {
namespace {

// Document ids are unique in a program run, so a state is found again by its id.
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::uint64_t, std::shared_ptr<const BlockEditorState>> states;
};
Registry& registry() {
  static Registry r;
  return r;
}

// Ids are compared exactly, so entries are lowercase. The size must match the list: a larger one
// would leave empty entries that match an empty id.
constexpr std::array<std::string_view, 15> kRefused = {
    "mview",      "layout",      "mspace",       "pspace",        "refset",
    "chspace",    "refedit",     "refclose",     "layout.new",    "layout.set",
    "layout.copy", "mview.object", "layout.delete", "layout.rename", "mview.polygonal"};

}  // namespace

// The returned pointer shares ownership, so a caller's record survives the entry being replaced or
// erased.
std::shared_ptr<const BlockEditorState> block_editor_state(const DocumentSlot& slot) {
  if (!slot.block_editor_open) return nullptr;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.states.find(slot.id);
  return it == r.states.end() ? nullptr : it->second;
}

bool document_has_unsaved_changes(const DocumentSlot& slot) {
  // A save made from the editor wrote the working drawing with its block put back.
  if (slot.drawing == slot.saved_drawing) return false;
  // Drawings are compared by pointer, not by content. Either difference counts: the parent drawing
  // was unsaved, or the working drawing moved on from `opened`.
  if (auto state = block_editor_state(slot))
    return state->parent.drawing != slot.saved_drawing || slot.drawing != state->opened;
  return true;
}

DrawingPtr document_base_drawing(const DocumentSlot& slot) {
  auto state = block_editor_state(slot);
  return state ? state->parent.drawing : slot.drawing;
}

void set_block_editor_state(DocumentSlot& slot, std::shared_ptr<const BlockEditorState> state) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // The flag is set before `state` is moved from; after the move it would read as null.
  slot.block_editor_open = state != nullptr;
  if (state)
    r.states[slot.id] = std::move(state);
  else
    r.states.erase(slot.id);
}

std::optional<std::string> block_editor_refuses_command(const Session& session, std::string_view id) {
  const DocumentSlot* doc = session.current_document();
  if (!doc) return std::nullopt;
  auto state = block_editor_state(*doc);
  if (!state) return std::nullopt;
  for (std::string_view r : kRefused)
    if (r == id) return "Not available in the Block Editor (editing \"" + state->name + "\"); close it first (BCLOSE).";
  return std::nullopt;
}

std::optional<std::string> block_editor_block_name(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  auto state = doc ? block_editor_state(*doc) : nullptr;
  if (!state || state->edits_drawing_itself) return std::nullopt;
  return state->name;
}

}  // namespace quodra::engine
