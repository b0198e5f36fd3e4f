/*
 * Gives the document's whole drawing to be written, with the content of loaded external references
 * left out.
 */
#include "engine/files/drawing_to_write.h"

#include "engine/blocks/block_editor_session.h"
#include "engine/xrefs/xref_symbols.h"

namespace quodra::engine {

std::shared_ptr<const doc::Drawing> drawing_to_write(const DocumentSlot& slot) {
  return drawing_without_xref_content(whole_drawing(slot));
}

}  // namespace quodra::engine
