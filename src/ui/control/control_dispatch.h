// The UI side of the control channel: one control request run on the UI thread, its
// answer now, once the session has finished the work it queued, or once the next frame
// was drawn (a screenshot); the table of methods; which requests change anything.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json_value.h"

namespace quodra::engine {
struct Session;
}

namespace quodra::ui {

struct AppState;
struct UiRequest;

struct ReplyNow {
  base::JsonValue answer;
};
/// Built in the first frame in which the session is no longer busy.
struct ReplyWhenIdle {
  std::function<base::JsonValue(AppState&)> finish;
};
/// The window is captured at the end of the frame and written to the path (a file of
/// its own in a private folder without one).
struct TakeScreenshot {
  std::optional<std::string> path;
};
using ControlOutcome = std::variant<ReplyNow, ReplyWhenIdle, TakeScreenshot>;

struct ControlMethod {
  std::string_view method;
  std::string_view params;
  std::string_view description;
};
/// What `control.methods` lists, in its order. `command` and `document.inspect` are
/// accepted besides as other names of `engine.execute` and `drawing.inspect`.
extern const std::array<ControlMethod, 27> CONTROL_METHODS;

inline constexpr std::string_view kAssistantRefusal = "Scrivel can't do that; ask the user.";

/// Runs the request's method. Every answer is {"ok": true, "result": …} or
/// {"error": …, "ok": false}, with the session's state under "state".
ControlOutcome run_control_request(AppState& app, const UiRequest& request);

/// True for requests that may change the drawings, the documents or the interface:
/// they wait while the session is busy and are refused while the window closes.
bool control_request_mutates(std::string_view method, const base::JsonValue& params);

/// The session is busy while input it queued (script lines, a suspended evaluation)
/// waits to run; an interactive command waiting for the user is not busy.
bool control_session_busy(const engine::Session& session);

/// Sends the reply of a control request that waited for the session to become idle.
void finish_waiting_control_request(AppState& app);

}  // namespace quodra::ui
