/*
 * Checks the popup at two levels. The first test feeds hand-built frames to the pure decision
 * function. The others run ImGui without a window or renderer and judge the popup by whether its
 * content ran and where it was placed. The open state carries over from one frame to the next, so
 * the calls within a test form a sequence and their order matters.
 */
#include "ui/statusbar/toggle_popup.h"

#include <imgui.h>

#include <array>

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

TEST(TogglePopup, WhatKeepsItOpen) {
  const dock::ScreenRect popup{100, 100, 200, 300}, button{100, 80, 120, 100};
  auto frame = [&](std::optional<dock::ScreenPoint> press) {
    TogglePopupFrame f;
    f.shown = true;
    f.popup = popup;
    f.button = button;
    f.press = press;
    return f;
  };
  struct Case {
    const char* what;
    TogglePopupFrame f;
    bool open;
  } cases[] = {
      {"no press", frame(std::nullopt), true},
      {"press inside", frame(dock::ScreenPoint{150, 150}), true},
      {"press on the popup's edge", frame(dock::ScreenPoint{200, 300}), true},
      {"press on the button", frame(dock::ScreenPoint{110, 90}), true},
      {"press on the canvas", frame(dock::ScreenPoint{500, 500}), false},
      {"not shown", [&] { auto f = frame(std::nullopt); f.shown = false; return f; }(), false},
      {"close asked", [&] { auto f = frame(std::nullopt); f.close_requested = true; return f; }(), false},
      {"escape inside", [&] { auto f = frame(dock::ScreenPoint{150, 150}); f.escape = true; return f; }(), false},
      {"press on a floating window",
       [&] { auto f = frame(dock::ScreenPoint{500, 500}); f.press_on_floating_window = true; return f; }(), true},
  };
  for (const Case& c : cases) EXPECT_EQ(toggle_popup_stays_open(c.f), c.open) << c.what;
}

// Frames of the toolkit with two drop-down buttons in a window; each frame says which
// button is clicked and gives whether each popup's content ran.
class TogglePopupFrames : public ::testing::Test {
 protected:
  TogglePopupFrames() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 1.0f / 60;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Fetching the pixels makes ImGui build its font atlas, which has to exist before NewFrame;
    // the pixels themselves go unused.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~TogglePopupFrames() override { ImGui::DestroyContext(); }

  // Passing -1 clicks neither button. The click reaches the popup as a flag, with no mouse press
  // in the input, so the rule about presses outside plays no part here.
  std::array<bool, 2> frame(int clicked, bool close_first = false) {
    std::array<bool, 2> ran{};
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("host");
    for (int i = 0; i < 2; ++i) {
      // Both buttons have the same label; the pushed index gives them different ids, and the open
      // state is kept under the button's id.
      ImGui::PushID(i);
      ImGui::Button("drop");
      show_toggle_popup(clicked == i, [&] {
        ran[i] = true;
        ImGui::TextUnformatted("entry");
        if (close_first && i == 0) ImGui::CloseCurrentPopup();
      });
      ImGui::PopID();
    }
    ImGui::End();
    ImGui::EndFrame();
    return ran;
  }
};

TEST_F(TogglePopupFrames, ButtonOpensAndClosesAndOneClosesTheOther) {
  using Ran = std::array<bool, 2>;
  EXPECT_EQ(frame(-1), (Ran{false, false}));
  EXPECT_EQ(frame(0), (Ran{true, false})) << "opened by its button";
  EXPECT_EQ(frame(-1), (Ran{true, false})) << "stays open without input";
  EXPECT_EQ(frame(0), (Ran{false, false})) << "a second click closes it and it is not shown";
  EXPECT_EQ(frame(-1), (Ran{false, false}));
  EXPECT_EQ(frame(0), (Ran{true, false}));
  // Popup 0 runs its content before button 1 is handled in the same frame, so both report true;
  // popup 0 is found closed one frame later.
  EXPECT_EQ(frame(1), (Ran{true, true})) << "the first still drawn before the second opens";
  EXPECT_EQ(frame(-1), (Ran{false, true})) << "opening the second closed the first";
}

TEST_F(TogglePopupFrames, APopupOpenedNearTheRightEdgeStaysInTheWindow) {
  float right = 0;
  // An auto-sized popup needs a frame to learn its width, so `right` is overwritten each time and
  // only the last frame's value is checked.
  for (int i = 0; i < 3; ++i) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(760, 0));
    ImGui::Begin("edge", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::Button("m");
    show_toggle_popup(i == 0, [&] {
      ImGui::TextUnformatted("Show/Hide Transparency");
      right = ImGui::GetWindowPos().x + ImGui::GetWindowSize().x;
    });
    ImGui::End();
    ImGui::EndFrame();
  }
  // Still 0 if the content never ran, which would let the next check pass for nothing.
  EXPECT_GT(right, 0);
  EXPECT_LE(right, 800);
}

TEST_F(TogglePopupFrames, ContentClosesItsPopup) {
  using Ran = std::array<bool, 2>;
  // The content sets its mark before it asks to close, so this frame still counts as shown.
  EXPECT_EQ(frame(0, true), (Ran{true, false}));
  EXPECT_EQ(frame(-1), (Ran{false, false})) << "closed by its content";
}

}  // namespace
}  // namespace quodra::ui
