#include "ui/docking/dock_widgets.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <initializer_list>

#include "ui/observe/observe_ui.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

using Kind = dock::HandleRequest::Kind;

// The toolkit's key indices of the arrow keys in these frames.
constexpr int kLeft = 1, kRight = 2, kUp = 3, kDown = 4, kSpace = 5;

// Frames of one window with the keyboard navigation on, a pointer and arrow keys, and the
// controls each frame records.
struct Frames {
  testing::HeadlessFrame toolkit;
  ObservedControls controls;

  Frames() {
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.KeyMap[ImGuiKey_LeftArrow] = kLeft;
    io.KeyMap[ImGuiKey_RightArrow] = kRight;
    io.KeyMap[ImGuiKey_UpArrow] = kUp;
    io.KeyMap[ImGuiKey_DownArrow] = kDown;
    io.KeyMap[ImGuiKey_Space] = kSpace;  // the navigation asks for it
  }
  ~Frames() { stop_observing(controls); }

  /// One frame with the pointer at `mouse`, its button held while `down`, and `keys`
  /// down (pressed in this frame when they were up in the last one).
  template <class F>
  void frame(ImVec2 mouse, bool down, std::initializer_list<int> keys, F&& body) {
    ImGui::Render();
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    for (bool& k : io.KeysDown) k = false;
    for (int k : keys) io.KeysDown[k] = true;
    ImGui::NewFrame();
    observe_frame_start(controls);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({600, 400});
    ImGui::Begin("frame", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    body();
    ImGui::End();
  }

  /// A press and release at `at`, over four frames, with `body` drawn in each.
  template <class F>
  void click(ImVec2 at, F&& body) {
    frame(at, false, {}, body);
    frame(at, true, {}, body);
    frame(at, false, {}, body);
    frame({-1, -1}, false, {}, body);
  }
};

ResizeHandleSpec splitter(std::optional<dock::HandleRange> range = {}) {
  ResizeHandleSpec s;
  s.rect = {100, 200, 300, 204};
  s.id = "h";
  s.label = "Resize panels";
  s.range = range;
  s.vertical = true;
  return s;
}

TEST(ResizeHandle, AScreenReaderSeesASplitterWhoseRequestsMoveIt) {
  Frames f;
  struct Case {
    std::optional<dock::HandleRange> range;
    float change;  // of a set-value request to 250 followed by an increase
  };
  // With a range the value is set (clamped) and the increase adds a step to it; without
  // one the set-value request does nothing.
  for (const Case& c : {Case{dock::HandleRange{200, 50, 240}, 48}, Case{std::nullopt, 8}}) {
    float change = 0;
    ImGuiID id = 0;
    f.frame({-1, -1}, false, {}, [&] {
      id = ImGui::GetID("h");
      f.controls.requests = {{id, {Kind::SetValue, 250.0}}, {id + 1, {Kind::Increase, {}}}, {id, {Kind::Increase, {}}}};
      change = resize_handle(nullptr, splitter(c.range), true).change;
    });
    EXPECT_EQ(change, c.change);
    ASSERT_EQ(f.controls.requests.size(), 1u);  // another control's request stays
    EXPECT_EQ(f.controls.requests[0].target, id + 1);
    ASSERT_EQ(f.controls.observed.size(), 1u);
    const ObservedElement& e = f.controls.observed[0];
    EXPECT_EQ(e.role, "splitter");
    EXPECT_EQ(e.label, "Resize panels");
    EXPECT_EQ(e.horizontal, true);  // it moves up and down: a bar lying across
    EXPECT_TRUE(e.adjustable);
    EXPECT_EQ(e.value, c.range ? std::optional(ObservedValue{200, 50, 240, 8}) : std::nullopt);
  }
}

TEST(ResizeHandle, AFocusedHandleKeepsTheArrowKeysOfItsAxis) {
  Frames f;
  float change = 0;
  ImGuiID handle = 0;
  const auto draw = [&] {
    ImGui::SetCursorScreenPos({150, 300});
    ImGui::Button("below", {100, 20});
    ImGui::SetCursorScreenPos({20, 192});
    ImGui::Button("left", {40, 20});
    handle = ImGui::GetID("h");
    change = resize_handle(nullptr, splitter(), true).change;
  };
  f.click({200, 202}, draw);
  ASSERT_EQ(GImGui->NavId, handle) << "a click without a drag gives the handle the keyboard";
  // Down moves it a step and the focus stays; Left is not its key, and the focus moves.
  f.frame({-1, -1}, false, {kDown}, draw);
  EXPECT_EQ(change, 8);
  f.frame({-1, -1}, false, {}, draw);
  f.frame({-1, -1}, false, {}, draw);
  EXPECT_EQ(GImGui->NavId, handle);
  f.frame({-1, -1}, false, {kLeft}, draw);
  EXPECT_EQ(change, 0);
  f.frame({-1, -1}, false, {}, draw);
  f.frame({-1, -1}, false, {}, draw);
  EXPECT_NE(GImGui->NavId, handle);
}

TEST(WindowResize, AFocusedEdgeKeepsEveryArrowKey) {
  Frames f;
  const dock::ScreenRect window{100, 100, 400, 300};
  std::optional<WindowResizeDrag> drag;
  ResizeOutcome out;
  const auto draw = [&] {
    ImGui::SetCursorScreenPos({150, 40});
    ImGui::Button("above", {100, 20});
    out = resize_handles("win", "Resize panel window", {40, 38}, {1000, 1000}, window, {0, 0, 600, 400}, drag, true,
                         false);
  };
  f.click({398, 200}, draw);  // the right edge
  const ImGuiID right = GImGui->NavId;
  ASSERT_NE(right, 0u);
  f.frame({-1, -1}, false, {kRight}, draw);
  ASSERT_TRUE(out.changed);
  EXPECT_EQ(out.rect, (dock::ScreenRect{100, 100, 408, 300}));
  // Up moves no edge of this handle, and the focus stays on it.
  f.frame({-1, -1}, false, {}, draw);
  f.frame({-1, -1}, false, {kUp}, draw);
  EXPECT_FALSE(out.changed);
  f.frame({-1, -1}, false, {}, draw);
  f.frame({-1, -1}, false, {}, draw);
  EXPECT_EQ(GImGui->NavId, right);
}

}  // namespace
}  // namespace quodra::ui
