// The UI side of the control channel: a control request run on the UI thread against
// the session, and whether a method can change what the session holds.
#pragma once

#include <functional>
#include <string_view>
#include <variant>

#include "base/json_value.h"

namespace quodra::ui {

struct AppState;
struct UiRequest;

/// Answer now, or once the session is idle again.
struct ReplyNow {
  base::JsonValue answer;
};
struct ReplyWhenIdle {
  std::function<base::JsonValue(AppState&)> finish;
};
using ControlOutcome = std::variant<ReplyNow, ReplyWhenIdle>;

/// Runs the request's method. A success answers {"ok": true, "result": …}; a failure
/// the method's failure answer.
ControlOutcome run_control_request(AppState& app, const UiRequest& request);
/// False only for methods that read: they may run while the session is busy.
bool control_request_changes_state(std::string_view method);

}  // namespace quodra::ui
