/*
 * Reads the session's settings and its active prompt to decide whether hover highlighting applies
 * at all, and separately tests one object against a bit mask. The two functions share no state, so
 * a caller has to combine their answers.
 */
#include "engine/canvas_input/selection_preview.h"

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {

bool selection_preview_active(Session& session) {
  const std::uint8_t mode = session.settings.selectionpreview;
  const std::optional<Prompt> prompt = active_prompt(session);
  // A command that runs without a prompt gets no preview, whatever the two bits say.
  if (!prompt) return (mode & 1) && session.settings.pickfirst && !session.running;
  // A LISP request asks for one object when it takes a pick (ENTSEL); a point it asks
  // for is its own, whatever its text says.
  const bool one_object = prompt->single_object || (prompt->request && prompt->accepts_pick);
  // The text test is case-sensitive and never applies to a LISP request's point prompt.
  const bool selecting = prompt->select || one_object ||
                         (prompt->point && !prompt->request && prompt->text.starts_with("Select"));
  return (mode & 2) && selecting;
}

bool preview_filter_excludes(const doc::Drawing& drawing, doc::Handle handle, std::uint32_t filter) {
  const doc::SharedEntity* e = doc::entity_by_handle(drawing, handle);
  if (!e || filter == 0) return false;
  const doc::EntityKind& kind = (*e)->kind;
  if (filter & 1)
    if (const doc::Layer* layer = doc::layer_by_name(drawing, (*e)->common.layer); layer && layer->locked) return true;
  if (filter & 2)
    if (const doc::Insert* insert = kind.get_if<doc::Insert>())
      if (doc::SharedBlock block = doc::block_by_name(drawing, insert->block); block && block->xref_path) return true;
  // The bits combine: a filter of 12 (4 + 8) excludes tables and multiline texts but leaves
  // hatches in.
  return ((filter & 4) && kind.is<doc::Table>()) || ((filter & 8) && kind.is<doc::MText>()) ||
         ((filter & 16) && kind.is<doc::Hatch>());
}

}  // namespace quodra::engine
