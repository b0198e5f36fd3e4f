// The edit menu of the instruction box: which entries are offered, and what each does
// to the box's text; and the settings menu's actions as the panel carries them out.
#include "ui/palettes/assistant/assistant_menus.h"

#include <gtest/gtest.h>

#include "engine/session/session.h"
#include "ui/palettes/assistant/assistant_panel.h"
#include "ui/settings/prefs.h"
#include "ui/shell/app_state.h"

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

TEST(AssistantInputMenu, WordsChangeTheTextAtTheSelection) {
  const std::string text = "draw \xC3\xA9 line";  // the selection "é " is three bytes
  const std::pair<std::size_t, std::size_t> sel{5, 8};
  InputBoxEdit cut = apply_input_menu_word(text, sel, "cutclip", "");
  EXPECT_EQ(cut.text, "draw line");
  EXPECT_EQ(cut.to_clipboard, "\xC3\xA9 ");
  InputBoxEdit copy = apply_input_menu_word(text, sel, "copyclip", "");
  EXPECT_EQ(copy.text, text);
  EXPECT_EQ(copy.to_clipboard, "\xC3\xA9 ");
  EXPECT_EQ(apply_input_menu_word(text, sel, "pasteclip", "a ").text, "draw a line");
  EXPECT_EQ(apply_input_menu_word(text, {4, 4}, "pasteclip", "!").text, "draw! \xC3\xA9 line");
  InputBoxEdit picture = apply_input_menu_word(text, sel, "pasteclip", "");
  EXPECT_TRUE(picture.paste_picture) << "a paste without text is a picture paste";
  EXPECT_EQ(picture.text, text);
  EXPECT_TRUE(apply_input_menu_word(text, {0, 0}, "selectall", "").select_all);
  // A selection past the end is cut to the text.
  EXPECT_EQ(apply_input_menu_word("ab", {1, 99}, "cutclip", "").text, "a");
}

TEST(AssistantSettingsMenu, StepsAreKeptInRangeAndTurningOffWaitsForTheTurn) {
  auto app = new_app_state(engine::new_session());
  AssistantPanelState state;
  AppPrefs prefs;
  prefs.assistant_consent = AssistantConsent::On;
  state.panel_actions = {panel_action::SetSteps{99}};
  run_panel_actions(*app, state, prefs);
  EXPECT_EQ(prefs.assistant_step_limit, kMostSteps);
  state.panel_actions = {panel_action::SetSteps{2}};
  run_panel_actions(*app, state, prefs);
  EXPECT_EQ(prefs.assistant_step_limit, kFewestSteps);
  state.chat.pending = PendingTurn{};
  state.panel_actions = {panel_action::TurnOff{}};
  run_panel_actions(*app, state, prefs);
  EXPECT_EQ(prefs.assistant_consent, AssistantConsent::On);
  state.chat.pending.reset();
  state.panel_actions = {panel_action::TurnOff{}};
  run_panel_actions(*app, state, prefs);
  EXPECT_EQ(prefs.assistant_consent, AssistantConsent::Declined);
  EXPECT_TRUE(state.panel_actions.empty());
}

}  // namespace
}  // namespace quodra::ui
