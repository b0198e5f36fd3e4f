#include "engine/session/active_text_editor.h"

#include "doc/drawing_lookup.h"
#include "engine/session/current_properties.h"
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

std::optional<doc::Common> text_editor_target_properties(const Session& session, const TextEditorState& state) {
  if (!state.target) {
    std::expected<doc::Common, CommandError> fresh = new_entity_properties(session, state.geometry);
    return fresh ? std::optional(std::move(*fresh)) : std::nullopt;
  }
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing || !doc::space_of_entity(*slot->drawing, *state.target)) return std::nullopt;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, *state.target);
  if (!e || !*e) return std::nullopt;
  return (*e)->common;
}

}  // namespace quodra::engine
