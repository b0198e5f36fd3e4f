// A routine the assistant wrote and ran, offered under its chat step as "Keep as a
// command". Keeping runs `routine.keep`; a taken name turns the offer into a small form
// that asks for another. The section only queues actions; the panel carries them out
// after the chat list was drawn.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/lisp/routine.h"
#include "ui/palettes/assistant/panel_requests.h"
#include "ui/shell/text_focus.h"

namespace quodra::ui {

struct AppState;
struct DrawingChat;

namespace keep_state {
struct Idle {};
struct Naming {
  std::string name;
  std::string message;
};
struct Kept {
  std::string name;
};
}  // namespace keep_state
using RoutineKeepState = std::variant<keep_state::Idle, keep_state::Naming, keep_state::Kept>;

struct RecordedRoutine {
  lisp::Routine routine;  ///< name as the engine records it (upper case)
  std::optional<std::string> error;
  RoutineKeepState keep;
  std::uint64_t id = 0;
  bool focus_request = false;
  TextFocusMarker focus_mark;  ///< the name field's, while it has the keyboard focus
};

inline constexpr std::size_t kRoutineNameFieldChars = 48;

/// The routine the worker reported (name, code, what it does and its inputs as JSON
/// text) as the engine reads it; none when it is no routine.
std::optional<lisp::Routine> reported_routine(std::string_view name, std::string_view code, std::string_view does,
                                              std::string_view asks_json);
/// Attaches the routine to the newest "routine" step of the chat when that step
/// succeeded and carries none yet; idle offers of the same name back to the user's
/// previous instruction are dropped.
void attach_recorded_routine(DrawingChat& chat, lisp::Routine routine);
/// The routine with the id in any chat.
RecordedRoutine* find_chat_routine(std::map<std::uint64_t, DrawingChat>& chats, std::uint64_t id);
/// Keeps the routine under its own name or under `name`, and reads the answer.
void keep_routine(AppState& app, std::map<std::uint64_t, DrawingChat>& chats, std::uint64_t id,
                  std::optional<std::string> name);
/// Keeps the routine of the current drawing's chat step `step` (its place in the chat),
/// as keep_routine does; nothing when that step carries no routine.
void keep_step_routine(AppState& app, std::map<std::uint64_t, DrawingChat>& chats, std::size_t step,
                       std::optional<std::string> name);
/// Gives up the name being typed for that step's routine.
void cancel_step_routine_name(AppState& app, std::map<std::uint64_t, DrawingChat>& chats, std::size_t step);
/// The value that fills the one {placeholder} of `pattern` so that it reads `notice`;
/// none when the notice does not have the pattern's form or the value would be empty.
std::optional<std::string_view> notice_template_value(std::string_view pattern, std::string_view notice);
/// A notice of the engine or the service as shown: the sent-code, too-many-tries and
/// name-clash notices through their templates, known texts translated, others as they are.
std::string assistant_notice_text(std::string_view text);
/// That text, wrapped, in `colour`.
void show_assistant_notice(AppState& app, std::string_view text, std::uint32_t colour);

/// Draws the section under chat step `step`; `busy` while a turn runs.
void show_routine_keep_section(AppState& app, RecordedRoutine& routine, std::size_t step, bool busy,
                               std::vector<AssistantPanelAction>& actions);

}  // namespace quodra::ui
