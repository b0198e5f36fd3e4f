// Which in-place text editor the canvas shows now: the one the running command offers
// at its text prompt, or, while a transparent command runs over it, the outer one's.
#pragma once

#include <optional>

#include "engine/session/command.h"

namespace quodra::engine {

struct Session;

/// The editor the running command offers, only at a prompt that asks for text (and no
/// point).
std::optional<TextEditorState> text_editor_state(Session& session);
/// The editor of the running command when its prompt asks for text, else the editor of
/// the command a transparent one interrupted; none when no command edits text in place.
std::optional<TextEditorState> current_text_editor(Session& session);

}  // namespace quodra::engine
