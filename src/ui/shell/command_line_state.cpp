// The command line's state as the application keeps it, and the raw-input hook's share
// of it: the shell reads and clears it, the command line draws and edits it.
#include "ui/shell/command_line_state.h"

#include <algorithm>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "ui/look/interface_helpers.h"
#include "ui/shell/app_state.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {

namespace {

// The command line's state lives with the interface command handler it installs (it
// answers the history toggle and the row count), so it ends with the application
// state. The table only finds it again; an expired entry means a new application.
struct CommandLineCommands {
  std::shared_ptr<CommandLineState> state;
  std::function<UiCommandResult(AppState&, std::string_view, const base::JsonValue&)> next;

  UiCommandResult operator()(AppState& app, std::string_view id, const base::JsonValue& params) const {
    using K = UiCommandResult::Kind;
    if (id == "ui.toggle.history") {
      apply_on_param(state->history_expanded, params.get());
      request_repaint(app);
      return {K::Done, {}, base::JsonValue(nlohmann::json{{"on", state->history_expanded}})};
    }
    // Any other value than a whole number from 0 leaves the rows as they are: the answer
    // tells how many there are.
    if (id == "ui.cmdline.lines") {
      const nlohmann::json& p = params.get();
      if (p.is_object() && p.contains("lines") && p["lines"].is_number_integer() && p["lines"].get<std::int64_t>() >= 0) {
        state->history_rows = unsigned(std::min<std::uint64_t>(p["lines"].get<std::uint64_t>(), kMaxHistoryRows));
        request_repaint(app);
      }
      return {K::Done, {}, base::JsonValue(nlohmann::json{{"lines", state->history_rows}})};
    }
    return next ? next(app, id, params) : UiCommandResult{};
  }
};

}  // namespace

CommandLineState& command_line_state(AppState& app) {
  if (!app.command_line) {
    app.command_line = std::make_shared<CommandLineState>();
    app.services.ui_command = CommandLineCommands{app.command_line, std::move(app.services.ui_command)};
  }
  return *app.command_line;
}

void keep_command_line_events(AppState& app, std::span<const RawEvent> events) {
  // Only this frame's: keys of a frame whose command line never ran are not replayed later.
  std::vector<RawEvent>& kept = command_line_state(app).frame_events;
  kept.clear();
  // Compositions go to the in-canvas text editor, touches and the wheel to the canvas.
  for (const RawEvent& e : events)
    if (std::holds_alternative<KeyEvent>(e) || std::holds_alternative<TextEvent>(e) ||
        std::holds_alternative<CompositionEvent>(e) || std::holds_alternative<TouchZoomEvent>(e) ||
        std::holds_alternative<LongTouchEvent>(e) || std::holds_alternative<ScrollEvent>(e))
      kept.push_back(e);
}

}  // namespace quodra::ui
