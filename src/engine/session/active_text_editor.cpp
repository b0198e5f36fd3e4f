#include "engine/session/active_text_editor.h"

#include "engine/session/operations.h"

namespace quodra::engine {

std::optional<TextEditorState> active_text_editor(Session& session) {
  if (!session.running) return std::nullopt;
  if (std::optional<Prompt> p = active_prompt(session); p && p->text_input && !p->point)
    if (std::optional<TextEditorState> own = session.running->command->text_editor(session)) return own;
  if (session.suspended) return session.suspended->command->text_editor(session);
  return std::nullopt;
}

}  // namespace quodra::engine
