// Frames of the whole interface for tests of its bars: each frame draws what `draw` draws
// (the whole interface unless set otherwise) with the pointer where the test puts it, and
// the controls it listed are found by role and label.
#pragma once

#include <imgui.h>

#include <functional>
#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/session/operations.h"
#include "ui/frame/frame_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui::testing {

struct BarFrames : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  HeadlessFrame frame;
  std::function<void()> draw = [this] { app_ui_frame(*app); };

  void SetUp() override { engine::new_drawing_document(app->session, true); }

  void build(ImVec2 mouse = {-1, -1}, bool down = false) {
    frame.next(mouse, down);
    draw();
  }
  const ObservedElement* listed(std::string_view role, std::string_view label) const {
    for (const ObservedElement& e : app->control.observed)
      if (e.role == role && e.label == label) return &e;
    return nullptr;
  }
  /// Presses and releases on the middle of the control; false when it is not listed.
  bool click(std::string_view role, std::string_view label) {
    const ObservedElement* e = listed(role, label);
    if (!e) return false;
    const ImVec2 at(e->left + e->width / 2, e->top + e->height / 2);
    build(at, true);
    build(at, false);
    build();
    return true;
  }
};

}  // namespace quodra::ui::testing
