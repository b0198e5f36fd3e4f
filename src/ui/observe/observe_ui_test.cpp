#include "ui/observe/observe_ui.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <string>

#include "ui/look/observed_widgets.h"
#include "ui/look/small_rows.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

// Frames of the toolkit whose controls are recorded as the program records them.
struct Frames {
  testing::HeadlessFrame toolkit;
  ObservedControls controls;

  ~Frames() { stop_observing(controls); }

  template <class F>
  void frame(F&& body) {
    toolkit.next();
    observe_frame_start(controls);
    body();
  }

  const ObservedElement& control(const std::string& label) const {
    for (const ObservedElement& e : controls.observed)
      if (e.label == label) return e;
    ADD_FAILURE() << "no control " << label;
    return controls.observed.at(0);
  }
  const ObservedElement* region(std::uint64_t id) const {
    for (const ObservedElement& e : controls.regions)
      if (e.id == id) return &e;
    return nullptr;
  }
};

// A dialog holding a button, a group (a list in a child region of its own and a button)
// and a button after it; beside it a bar, a window that records nothing itself.
void dialog_and_bar() {
  ImGui::SetNextWindowPos({10, 10});
  ImGui::SetNextWindowSize({400, 300});
  gui::Begin("Styles###styles_dialog");
  gui::Button("OK");
  {
    const ObservedGroup group("styles", "Plot styles");
    ImGui::BeginChild("list", {120, 80}, true);
    gui::Selectable("Color_1");
    ImGui::EndChild();
    gui::Button("Select all");
  }
  gui::Button("Close");
  ImGui::End();
  ImGui::SetNextWindowPos({500, 10});
  ImGui::SetNextWindowSize({200, 60});
  gui::Begin("Ribbon##bar", nullptr, ImGuiWindowFlags_NoTitleBar);
  gui::Button("Line");
  ImGui::End();
}

TEST(ObservedTree, ControlsHangFromTheWindowsAndGroupsThatHoldThem) {
  Frames f;
  f.frame(dialog_and_bar);
  f.frame(dialog_and_bar);  // the windows have their places from the first frame on

  const ObservedElement& dialog = f.control("Styles");
  EXPECT_EQ(dialog.role, "dialog");
  EXPECT_EQ(dialog.parent, 0u);
  EXPECT_EQ(f.control("OK").parent, dialog.id);
  EXPECT_EQ(f.control("Close").parent, dialog.id);

  const ObservedElement& select_all = f.control("Select all");
  const ObservedElement* group = f.region(select_all.parent);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->role, "group");
  EXPECT_EQ(group->label, "Plot styles");
  EXPECT_EQ(group->parent, dialog.id);
  // The list's child region stands in the group, unnamed; its row in the region.
  const ObservedElement* list = f.region(f.control("Color_1").parent);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role, "region");
  EXPECT_EQ(list->label, "");
  EXPECT_EQ(list->parent, group->id);
  // The group spans its list and its button.
  EXPECT_LE(group->top, list->top);
  EXPECT_GE(group->top + group->height, select_all.top + select_all.height);
  EXPECT_TRUE(group->visible);

  // A window that records nothing of its own is a region under the name it shows.
  const ObservedElement* bar = f.region(f.control("Line").parent);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->label, "Ribbon");
  EXPECT_EQ(bar->parent, 0u);

  // What holds the controls is in the order it was drawn among them, and the control
  // channel's list stays the controls alone.
  EXPECT_LT(f.control("OK").sequence, group->sequence);
  EXPECT_LT(group->sequence, list->sequence);
  EXPECT_LT(list->sequence, f.control("Color_1").sequence);
  EXPECT_LT(f.control("Color_1").sequence, select_all.sequence);
  EXPECT_LT(select_all.sequence, f.control("Close").sequence);
  EXPECT_EQ(f.controls.observed.size(), 6u);
}

TEST(ObservedTree, AFieldCarriesItsTextAndWhileTypedInItsCaret) {
  Frames f;
  std::string grown;   // grows through the field's resize callback, beyond its first room
  char fixed[32] = "fixed";
  const std::string typed = "a line longer than the room a short text starts with";
  const auto draw = [&](bool focus, std::string_view keys) {
    for (char c : keys) ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({400, 200});
    gui::Begin("form", nullptr, ImGuiWindowFlags_NoTitleBar);
    gui::InputText("Fixed", fixed, sizeof fixed);
    if (focus) ImGui::SetKeyboardFocusHere();
    edit_text_field("##grown", grown);
    // A later record of the field, under its own label, keeps the text.
    observe_last_item(f.controls, "Grown", "textbox");
    ImGui::End();
  };
  f.frame([&] { draw(true, ""); });
  f.frame([&] { draw(false, ""); });  // the field takes the keyboard
  f.frame([&] { draw(false, typed); });

  ASSERT_EQ(grown, typed);
  const ObservedElement& field = f.control("Grown");
  ASSERT_TRUE(field.text);
  const int end = static_cast<int>(typed.size());
  EXPECT_EQ(*field.text, (ObservedText{typed, end, end}));
  // A field nobody types in has its text and no caret.
  EXPECT_EQ(f.control("Fixed").text, (ObservedText{"fixed", -1, -1}));
}

}  // namespace
}  // namespace quodra::ui
