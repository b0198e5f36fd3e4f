// What a document keeps while the Block Editor is open on it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "doc/entity_store.h"
#include "engine/session/session.h"
#include "geom/types.h"

namespace quodra::engine {

/// The name under which the Block Editor edits the drawing itself.
inline constexpr std::string_view kCurrentDrawing = "<Current Drawing>";

/// The document's drawing is the working drawing while this exists: a copy of the whole
/// drawing whose model space shows the edited block moved so that its base point is the
/// origin, with the whole drawing's spaces parked in its `block_editor_saved`.
struct BlockEditorState {
  std::string name;                   // as the block map stores it, or kCurrentDrawing
  doc::EntityStore opened_entities;   // the block's entities at opening or last save, block coordinates
  DocumentSlot parent;                // the document before opening; its drawing is the whole drawing
  DrawingPtr opened;                  // the working drawing at opening or last save
  geom::Vec2 base_point;
  bool edits_drawing_itself = false;
};

/// The state of a document whose Block Editor is open (block_editor_open set), else
/// null. It is kept per document beside the slot, so that the slot stays as it is for
/// every reader that only asks whether the editor is open.
std::shared_ptr<const BlockEditorState> block_editor_state(const DocumentSlot& slot);
/// True when the document holds what its file does not: outside the Block Editor, its
/// drawing is not the one saved; inside, the drawing set aside is not the one saved, or
/// the block changed since it was entered or last saved (opening the editor is no change).
bool document_has_unsaved_changes(const DocumentSlot& slot);

/// The drawing the document's own edits are made to: the drawing the Block Editor sets
/// aside while it is open, else the document's drawing.
DrawingPtr document_base_drawing(const DocumentSlot& slot);

/// Opens (a state) or closes (null) the Block Editor's record of the document and sets
/// its block_editor_open flag to match.
void set_block_editor_state(DocumentSlot& slot, std::shared_ptr<const BlockEditorState> state);

/// The message refusing a command that needs the drawing's layouts or reference edits
/// while the Block Editor is open on the current document; none otherwise.
std::optional<std::string> block_editor_refuses_command(const Session& session, std::string_view id);

/// The block the current document's Block Editor edits; none when closed or when it
/// edits the drawing itself.
std::optional<std::string> block_editor_block_name(const Session& session);

}  // namespace quodra::engine
