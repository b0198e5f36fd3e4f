// Which in-place text editor the canvas shows now: the one the running command offers
// at its text prompt, or, while a transparent command runs over it, the outer one's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/common.h"
#include "doc/entity/entity.h"
#include "engine/session/command.h"

namespace quodra::engine {

struct Session;

/// The editor the running command offers, only at a prompt that asks for text (and no
/// point).
std::optional<TextEditorState> text_editor_state(Session& session);
/// The editor of the running command when its prompt asks for text, else the editor of
/// the command a transparent one interrupted; none when no command edits text in place.
std::optional<TextEditorState> current_text_editor(Session& session);
/// The properties the edited text is shown and stored with: those of the existing object
/// (found in model space or a layout's paper space), or a new object's properties for
/// its geometry; none when they cannot be had.
std::optional<doc::Common> text_editor_target_properties(const Session& session, const TextEditorState& state);

/// Each carriage return + line feed, then each other carriage return or line feed,
/// becomes one blank.
std::string single_line_text(std::string_view text);
/// A Text takes the contents as one line, an MText as they are; a positive finite
/// height replaces theirs. Other kinds come back unchanged.
doc::EntityKind set_text_contents(const doc::EntityKind& kind, std::string_view contents,
                                  std::optional<double> height);
/// The editor's geometry holding `text`, at `height` when `use_height` is set and the
/// height is positive and finite.
doc::EntityKind text_geometry_for_editor(const TextEditorState& state, std::string_view text, bool use_height,
                                         double height);
/// The height chosen in the editor, when it was chosen for this command, this content
/// and this text.
std::optional<double> chosen_editor_height(const Session& session, const TextEditorState& state);
/// The edited text as it will be stored, in its properties and at the size the drawing
/// shows it at: the pending edited text, else the editor's own. Empty without a current
/// drawing or an editor, for an empty text, or when the properties cannot be had.
std::vector<doc::Entity> text_edit_preview(Session& session);

}  // namespace quodra::engine
