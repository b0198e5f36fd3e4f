// Which in-place text editor the canvas shows now: the one the running command offers
// at its text prompt, or, while a transparent command runs over it, the outer one's.
#pragma once

#include <optional>

#include "doc/common.h"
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

}  // namespace quodra::engine
