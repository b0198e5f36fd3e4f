// The drawing a save of a document writes, which is not always the drawing on screen.
#pragma once

#include <expected>
#include <memory>

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

struct CommandError;
struct DocumentSlot;

/// The drawing a file save or an autosave of the document writes: its whole drawing
/// (`whole_drawing`: with the Block Editor's content saved into the block it edits), with
/// loaded external references left without their content (`drawing_without_xref_content`),
/// naming as its current layout the one the document shows or showed last. Fails as
/// `whole_drawing` does.
std::expected<std::shared_ptr<const doc::Drawing>, CommandError> drawing_for_save(const DocumentSlot& slot);

}  // namespace quodra::engine
