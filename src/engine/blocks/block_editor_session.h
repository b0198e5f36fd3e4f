// The Block Editor on a document: opening a block as a working drawing, saving it back
// into the whole drawing, closing it with the document as it was, the look-ups other
// commands make while it may be open, and running an operation on the whole drawing.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/block_definition.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

struct DocumentSlot;
struct Session;

/// 1 to 255 bytes, not blank, not beginning with '*', none of < > / \ " : ; ? * | , = `.
bool is_valid_block_name(std::string_view name);

/// None when the Block Editor can open the block, else why not (not found, an
/// external reference, part of an attached reference, anonymous).
std::optional<std::string> check_block_editable(const doc::Drawing& d, std::string_view name);
/// The blocks check_block_editable accepts, in the drawing's block order.
std::vector<std::string> editable_block_names(const doc::Drawing& d);

/// True when the Block Editor of the document is open on a dynamic block (the drawing's
/// own model-space record when it edits the drawing itself), as the host drawing holds
/// it; false for a document without the editor and for a failed document look-up.
bool editing_dynamic_block(const std::expected<const DocumentSlot*, CommandError>& current);
/// The block as the user sees it now: built from the working drawing for the block
/// being edited, else the stored definition (null when there is none).
doc::SharedBlock current_block_definition(const Session& session, std::string_view name);

/// The document's whole drawing: while the Block Editor is open on a block, the host
/// drawing with the edited content saved into the block (the host drawing as last saved
/// from the editor, that very drawing, when nothing was edited since), never the working
/// drawing, whose model space is the block's; otherwise the document's drawing. Fails
/// with the block save's error when the edited content can't be saved into the block:
/// a save must not write the drawing without the edits and call that done.
std::expected<std::shared_ptr<const doc::Drawing>, CommandError> whole_drawing(const DocumentSlot& slot);

/// True when the working drawing changed since the editor opened or last saved.
bool block_editor_has_unsaved_changes(const DocumentSlot& slot);

/// Opens the Block Editor on a block (or kCurrentDrawing); with `create` a name no block
/// has starts a new, empty block. The document's drawing becomes the working drawing,
/// with a history of its own; the host document is kept as it was.
std::expected<void, CommandError> open_block_editor(DocumentSlot& slot, std::string_view name, bool create);
/// Saves the working drawing into the edited block (or, given a name, into that block,
/// which the editor then edits): one undo step of the host document.
std::expected<void, CommandError> save_block_editor(DocumentSlot& slot, std::optional<std::string> name = {});
/// Closes the Block Editor, saving first when asked and there are changes; the document
/// gets back its host drawing (as saved), selection, views and history.
std::expected<void, CommandError> close_block_editor(DocumentSlot& slot, bool save);

/// BASE in the Block Editor: the edited block's objects move so that the point becomes
/// the origin (its base point), the view with them; {block, moved}. None when the editor
/// is closed or edits the drawing itself: BASE then does its ordinary work.
std::optional<HandlerResult> block_editor_set_base_point(Session& session, geom::Vec2 point);

/// Runs an operation that concerns the whole drawing: while the Block Editor is open on
/// a block the document shows the whole drawing for the length of the operation, and the
/// working drawing is rebuilt from what it changed (a failure leaves it as it was).
HandlerResult run_on_host_drawing(Session& session, const std::function<HandlerResult(Session&)>& op);
/// The structured calls that run on the whole drawing while the Block Editor is open.
bool block_editor_runs_on_host(std::string_view id);

}  // namespace quodra::engine
