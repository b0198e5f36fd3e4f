/*
 * Finds the text editor that the session's commands currently offer and builds the entity that
 * previews the text being typed. The running command is asked first and a suspended one serves as
 * fallback. The preview then joins the editor's geometry with the pending text, the properties of
 * the target and a height chosen for this same edit. Geometry is changed in copies, and a missing
 * editor, document or target gives an empty result instead of an error.
 */
#include "engine/session/active_text_editor.h"

#include <cmath>

#include "doc/drawing_lookup.h"
#include "engine/annotation/annotation_scales.h"
#include "engine/annotation/text_fit_height.h"
#include "engine/session/current_properties.h"
#include "engine/session/operations.h"

namespace quodra::engine {

namespace {

// The editor a command offers, with the frame of the text it places.
std::optional<TextEditorState> offered_editor(Session& session, InteractiveCommand& command) {
  std::optional<TextEditorState> state = command.text_editor(session);
  // A frame supplied with the editor wins; the command is asked for one only when it is missing.
  if (state && !state->frame) state->frame = command.text_frame(session);
  return state;
}

}  // namespace

std::optional<TextEditorState> text_editor_state(Session& session) {
  if (!session.running) return std::nullopt;
  // The prompt must take text and must not take a point; a prompt that accepts both opens no
  // editor here.
  if (std::optional<Prompt> p = active_prompt(session); !p || !p->text_input || p->point) return std::nullopt;
  return offered_editor(session, *session.running->command);
}

std::optional<TextEditorState> current_text_editor(Session& session) {
  if (!session.running) return std::nullopt;
  if (std::optional<TextEditorState> own = text_editor_state(session)) return own;
  // Reached when the running command offers no editor. The suspended command's prompt is not
  // looked at, since the active prompt is not its own.
  if (session.suspended) return offered_editor(session, *session.suspended->command);
  return std::nullopt;
}

std::optional<doc::Common> text_editor_target_properties(const Session& session, const TextEditorState& state) {
  // Without a target the text is still to be created, so it gets the properties a new entity of
  // this geometry would have.
  if (!state.target) {
    std::expected<doc::Common, CommandError> fresh = new_entity_properties(session, state.geometry);
    return fresh ? std::optional(std::move(*fresh)) : std::nullopt;
  }
  const DocumentSlot* slot = session.current_document();
  // The target must belong to a space of the drawing and also resolve to an entity below;
  // otherwise there are no properties and no preview.
  if (!slot || !slot->drawing || !doc::space_of_entity(*slot->drawing, *state.target)) return std::nullopt;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, *state.target);
  if (!e || !*e) return std::nullopt;
  return (*e)->common;
}

std::string single_line_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skips the first half of a "\r\n" pair so that it becomes one space: "a\r\nb" gives "a b",
    // while "a\n\nb" gives two spaces.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
  }
  return out;
}

// Works on a copy. Kinds other than Text and MText come back unchanged, and single-line text has
// its line breaks turned into spaces.
doc::EntityKind set_text_contents(const doc::EntityKind& kind, std::string_view contents,
                                  std::optional<double> height) {
  doc::EntityKind out = kind;
  // A missing, zero, negative, infinite or NaN height leaves the stored height as it is.
  const bool use_height = height && std::isfinite(*height) && *height > 0.0;
  if (auto* t = out.get_if<doc::Text>()) {
    t->value = single_line_text(contents);
    if (use_height) t->height = *height;
  } else if (auto* m = out.get_if<doc::MText>()) {
    m->contents = std::string(contents);
    if (use_height) m->height = *height;
  }
  return out;
}

doc::EntityKind text_geometry_for_editor(const TextEditorState& state, std::string_view text, bool use_height,
                                         double height) {
  return set_text_contents(state.geometry, text, use_height ? std::optional(height) : std::nullopt);
}

std::optional<double> chosen_editor_height(const Session& session, const TextEditorState& state) {
  // A height chosen for another command, another content or another text stays out.
  const std::optional<InPlaceEdit>& saved = session.in_place_edit;
  if (!saved || saved->command_serial != session.command_serial || saved->generation != state.generation ||
      saved->target != state.target)
    return std::nullopt;
  return saved->height;
}

std::vector<doc::Entity> text_edit_preview(Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return {};
  const std::optional<TextEditorState> editor = current_text_editor(session);
  if (!editor) return {};
  std::string text;
  // Pending text wins even when it is empty, so clearing the editor removes the preview instead of
  // bringing the stored text back.
  if (session.pending_edit_text) {
    text = *session.pending_edit_text;
  } else if (const doc::Text* t = editor->geometry.get_if<doc::Text>()) {
    text = t->value;
  } else if (const doc::MText* m = editor->geometry.get_if<doc::MText>()) {
    text = m->contents;
  }
  if (text.empty()) return {};
  std::optional<doc::Common> properties = text_editor_target_properties(session, *editor);
  if (!properties) return {};
  const std::optional<double> height = chosen_editor_height(session, *editor);
  doc::Entity e;
  e.common = std::move(*properties);
  // Contents and height are set before the fitted width is measured, because the width depends on
  // them. The 0.0 is only a filler: with no chosen height the flag is false and the stored height
  // stays.
  e.kind = text_geometry_for_editor(*editor, text, height.has_value(), height.value_or(0.0));
  // A text whose width follows its contents shows at the width it is stored at.
  if (doc::MText* m = e.kind.get_if<doc::MText>(); m && editor->measured_width)
    m->width = mtext_fit_width(*slot->drawing, *m).value_or(0.0);
  // Annotation scaling comes last, so the width above is measured on the unscaled text.
  return {scale_for_annotation(e, annotation_scale_factor(*slot, e))};
}

}  // namespace quodra::engine
