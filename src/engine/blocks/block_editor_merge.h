// The whole drawing behind a Block Editor working drawing: the edited content merged
// into its block with the parked spaces put back, and the write-back that saves it.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/drawing.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct BlockEditorState;

/// Blocks are looked up and compared by name ignoring ASCII case.
bool same_block_name(std::string_view a, std::string_view b);

/// The handles in use in a drawing that one rebuild copies blocks into: built from it
/// (entities of every space and block, kept objects) on the first copy, grown by each.
struct UsedHandleSet {
  bool built = false;
  std::unordered_set<std::uint64_t> handles;
};

/// Copies a block definition into a drawing under a name (that exact key): its entities
/// keep their handles unless one of them is in use already, in which case all get fresh
/// ones in draw order (hatch boundary sources and the extended data naming an entity
/// itself follow). Copied under another name, the block record's kept data from the
/// source's objects comes along.
void copy_block_definition(doc::Drawing& dest, const doc::DrawingObjects* source_objects,
                           const doc::BlockDefinition& source, const std::string& name, UsedHandleSet& used);

/// The whole drawing with the working drawing's content stored as the block `name`
/// (the edited block's name, or the new name of a save-as), and the key it stands under.
std::pair<doc::Drawing, std::string> merge_block_editor_drawing(const BlockEditorState& state,
                                                                const doc::Drawing& working, const std::string& name);

/// (old, new) handles of the saved block's entities that were renumbered, in draw order.
using HandleRenumbering = std::vector<std::pair<doc::Handle, doc::Handle>>;

/// Points the constraints' references at the new handles of renumbered entities.
void remap_constraint_handles(std::vector<doc::Constraint>& constraints, const HandleRenumbering& renumbering);

/// The whole drawing to keep when the Block Editor saves under `name`: merged, with the
/// saved block's handles made unique and the table records and blocks that the drawing
/// still uses but lost in the editor taken back from the parent drawing. Refuses a block
/// that would hold a reference to itself.
std::expected<std::pair<doc::Drawing, HandleRenumbering>, CommandError> save_block_editor_block(
    const BlockEditorState& state, const doc::Drawing& working, const std::string& name);

}  // namespace quodra::engine
