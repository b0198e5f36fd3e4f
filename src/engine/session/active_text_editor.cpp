#include "engine/session/active_text_editor.h"

#include "engine/session/operations.h"

namespace quodra::engine {

namespace {

// The editor a command offers, with the frame of the text it places.
std::optional<TextEditorState> offered_editor(Session& session, InteractiveCommand& command) {
  std::optional<TextEditorState> state = command.text_editor(session);
  if (state && !state->frame) state->frame = command.text_frame(session);
  return state;
}

}  // namespace

std::optional<TextEditorState> text_editor_state(Session& session) {
  if (!session.running) return std::nullopt;
  if (std::optional<Prompt> p = active_prompt(session); !p || !p->text_input || p->point) return std::nullopt;
  return offered_editor(session, *session.running->command);
}

std::optional<TextEditorState> current_text_editor(Session& session) {
  if (!session.running) return std::nullopt;
  if (std::optional<TextEditorState> own = text_editor_state(session)) return own;
  if (session.suspended) return offered_editor(session, *session.suspended->command);
  return std::nullopt;
}

}  // namespace quodra::engine
