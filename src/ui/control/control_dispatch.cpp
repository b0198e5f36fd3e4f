#include "ui/shell/control_dispatch.h"

#include <array>

#include <nlohmann/json.hpp>

#include "mcp/headless_session.h"
#include "ui/shell/app_state.h"
#include "ui/shell/control_answers.h"
#include "ui/shell/failure.h"

namespace quodra::ui {

namespace {

// The fault switch of the test builds of the control channel: "request" fails inside the
// request, "ui" in the next interface build.
ControlOutcome test_fault(AppState& app, const nlohmann::json& params) {
  std::string where = params.is_object() && params.contains("where") && params["where"].is_string()
                          ? params["where"].get<std::string>()
                          : "ui";
  if (where == "request") throw Fault("injected fault inside a control request");
  if (where != "ui") return ReplyNow{control_error_reply("`where` must be \"ui\" or \"request\"")};
  app.fault_armed_for_ui = true;
  request_repaint(app);
  return ReplyNow{nlohmann::json{{"ok", true}, {"result", "armed"}}};
}

}  // namespace

bool control_request_changes_state(std::string_view method) {
  static constexpr std::array<std::string_view, 6> kReaders = {
      "ping", "cmdline.state", "control.methods", "engine.commands", "drawing.inspect", "document.inspect"};
  for (std::string_view m : kReaders)
    if (m == method) return false;
  return true;
}

ControlOutcome run_control_request(AppState& app, const UiRequest& request) {
  const nlohmann::json& params = request.params.get();
  if (request.method == "test.fault" && app.test_faults_enabled && !request.from_assistant)
    return test_fault(app, params);
  mcp::CallResult r = mcp::run_control_method(app.session, request.method, params);
  if (!r) return ReplyNow{control_error_reply(r.error())};
  return ReplyNow{nlohmann::json{{"ok", true}, {"result", std::move(*r)}}};
}

}  // namespace quodra::ui
