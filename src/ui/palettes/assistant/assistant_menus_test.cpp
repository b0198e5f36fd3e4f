// The edit menu of the instruction box: which entries are offered, and that a chosen
// one goes back to the box as the box's own editing keys; and the settings menu's
// actions as the panel carries them out.
#include "ui/palettes/assistant/assistant_menus.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dock/screen_rect.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/look/observed_widgets.h"
#include "ui/palettes/assistant/assistant_panel.h"
#include "ui/settings/prefs.h"
#include "ui/shell/app_state.h"
#include "ui/shell/keys.h"
#include "ui/palettes/assistant/turned_on_panel_for_tests.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

TEST(AssistantInputMenu, EntriesFollowTheSelectionAndWhetherTheBoxTakesChanges) {
  struct Case {
    bool selection, editable;
    std::array<bool, 4> enabled;  // Cut, Copy, Paste, Select All
  };
  for (const Case& c : {Case{false, false, {false, false, false, true}}, Case{true, false, {false, true, false, true}},
                        Case{false, true, {false, false, true, true}}, Case{true, true, {true, true, true, true}}}) {
    const auto entries = input_menu_entries(c.selection, c.editable);
    for (std::size_t i = 0; i < entries.size(); ++i)
      EXPECT_EQ(entries[i].enabled, c.enabled[i]) << entries[i].label << " " << c.selection << c.editable;
  }
  EXPECT_STREQ(input_menu_entries(true, true)[0].word, "cutclip");
  EXPECT_STREQ(input_menu_entries(true, true)[3].word, "selectall");
}

// Another field took the toolkit's editing state after the box's: the chosen entry still
// acts on the selection the box last had, and the box edits from its own keys.
TEST(AssistantInputMenu, AChosenEntryGoesBackToTheBoxWithItsSelection) {
  testing::TurnedOnPanel panel;
  auto& [app, state, prefs] = panel;
  testing::PointerFrames ui(*app);
  std::array<char, 32> other{};
  ui.body = [&] {
    show_assistant_panel(*app, state, prefs, dock::ScreenRect{0, 0, 400, 600});
    gui::InputText("Other", other.data(), other.size());
  };
  ui.build();
  ui.build();  // the input strip has its measured height
  const ObservedElement* found = ui.find("Tell Scrivel what to draw or change", "textbox");
  ASSERT_TRUE(found);
  const ObservedElement box = *found;
  const ImVec2 centre = testing::element_centre(box), text_end{box.left + box.width - 8, box.top + 8};
  ui.click(centre);
  const ImGuiID box_id = ImGui::GetActiveID();
  ui.type("draw a red circle");
  // Dragged from past the end of the text to its start: all of it selected.
  ui.build(text_end);
  ui.build(text_end, true);
  ui.build({box.left + 2, box.top + 8}, true);
  ui.build({box.left + 2, box.top + 8});
  ASSERT_EQ(state.chat.instruction, "draw a red circle");
  ASSERT_EQ(std::minmax({state.menu_range.start, state.menu_range.end}), std::pair(0, 17));

  ui.click(testing::element_centre(*ui.find("Other", "textbox")));
  ASSERT_EQ(ImGui::GetInputTextState(box_id), nullptr) << "the other field has the editing state";
  ui.right_click(centre);
  const ObservedElement* cut = ui.find("Cut", "menuitem");
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->enabled);
  ui.click(testing::element_centre(*cut));
  for (int i = 0; i < 4 && app->injected_events.empty(); ++i) ui.build();
  EXPECT_EQ(ImGui::GetActiveID(), box_id);
  const ImGuiInputTextState* edit = ImGui::GetInputTextState(box_id);
  ASSERT_TRUE(edit);
  EXPECT_EQ(std::minmax({edit->Stb.select_start, edit->Stb.select_end}), std::pair(0, 17));
  std::vector<int> keys;
  for (const RawEvent& e : app->injected_events)
    if (const auto* k = std::get_if<KeyEvent>(&e); k && k->pressed && k->modifiers.ctrl) keys.push_back(k->key);
  EXPECT_EQ(keys, (std::vector<int>{kKeyX})) << "the field's own cut keys";
  EXPECT_EQ(state.chat.instruction, "draw a red circle") << "the field, not the menu, changes the text";
}

TEST(AssistantSettingsMenu, StepsAreKeptInRangeAndTurningOffStopsTheRunningTurn) {
  auto app = new_app_state(engine::new_session());
  AssistantPanelState state;
  AppPrefs prefs;
  prefs.assistant_consent = AssistantConsent::On;
  run_panel_requests(*app, state, prefs, {panel_action::SetStepLimit{99}});
  EXPECT_EQ(prefs.assistant_step_limit, kMostSteps);
  run_panel_requests(*app, state, prefs, {panel_action::SetStepLimit{2}});
  EXPECT_EQ(prefs.assistant_step_limit, kFewestSteps);
  // No turn: the switch goes off and nothing else happens.
  run_panel_requests(*app, state, prefs, {panel_action::SwitchOff{}});
  EXPECT_EQ(prefs.assistant_consent, AssistantConsent::Declined);
  EXPECT_FALSE(state.chat.stop_sent);
  // A running turn is asked to stop as Stop does, and the switch goes off.
  prefs.assistant_consent = AssistantConsent::On;
  state.chat.pending = PendingTurn{};
  app->assistant_turn.emplace();
  run_panel_requests(*app, state, prefs, {panel_action::SwitchOff{}});
  EXPECT_EQ(prefs.assistant_consent, AssistantConsent::Declined);
  ASSERT_TRUE(state.chat.pending);
  EXPECT_TRUE(state.chat.pending->stop_requested);
  EXPECT_TRUE(app->assistant_turn->stop_requested);
  EXPECT_TRUE(state.chat.stop_sent);
}

// The panel lends no turn to the menu: turning off is offered until the switch is off.
TEST(AssistantSettingsMenu, TurningOffIsOfferedWhileTheSwitchIsOn) {
  auto app = new_app_state(engine::new_session());
  testing::PointerFrames ui(*app);
  AssistantMenuSettings settings{25, true};
  std::vector<AssistantPanelAction> actions;
  ui.body = [&] { assistant_settings_menu(*app, settings, actions); };
  ui.build();
  const ObservedElement* entry = ui.find("Turn off Scrivel", "menuitem");
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->enabled);
  settings.on = false;
  ui.build();
  entry = ui.find("Turn off Scrivel", "menuitem");
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->enabled);
}

}  // namespace
}  // namespace quodra::ui
