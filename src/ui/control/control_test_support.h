// The fixture of the control method tests: an interface state around a session with one
// new drawing, and requests run through the dispatcher as the frame runs them.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "ui/control/control_dispatch.h"
#include "ui/shell/app_state.h"
#include "ui/shell/ui_request.h"

namespace quodra::ui::testing {

using Json = nlohmann::json;

struct ControlFixture : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  ControlFixture() { engine::new_drawing_document(app->session, true); }

  ControlOutcome outcome(std::string method, Json params = Json::object(), bool from_assistant = false) {
    auto [request, waiter] = new_ui_request(std::move(method), std::move(params), from_assistant);
    return run_control_request(*app, request);
  }
  /// The answer given at once (a failed expectation for any other outcome).
  Json call(std::string method, Json params = Json::object(), bool from_assistant = false) {
    ControlOutcome o = outcome(std::move(method), std::move(params), from_assistant);
    auto* now = std::get_if<ReplyNow>(&o);
    EXPECT_TRUE(now);
    return now ? now->answer.get() : Json();
  }
  std::size_t model_count() const { return app->session.documents.front().drawing->model.count(); }
};

}  // namespace quodra::ui::testing
