#include "ui/shell/override_keys.h"

#include <gtest/gtest.h>

#include "engine/session/operations.h"
#include "ui/cmdline/command_line.h"
#include "ui/shell/app_state.h"
#include "ui/shell/keys.h"

namespace quodra::ui {
namespace {

using O = engine::TempOverride;

std::unique_ptr<AppState> asking(std::string_view command) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  EXPECT_TRUE(engine::start_command(app->session, command)) << command;
  return app;
}

TEST(OverrideKeys, KeyChars) {
  EXPECT_EQ(key_char(kKeyE), U'E');
  EXPECT_EQ(key_char(kKey7), U'7');
  EXPECT_EQ(key_char(kKeyMinus), U'\u2212');
  EXPECT_EQ(key_char(kKeyApostrophe), U'\'');
  EXPECT_EQ(key_char(kKeyLeft), U'\u23F4');
  for (int named : {kKeyEscape, kKeySpace, kKeyF5, kKeyEnter, kKeyKp1})
    EXPECT_EQ(key_char(named), U'\uFFFD') << named;
}

TEST(OverrideKeys, HeldKeysDuringAPointPrompt) {
  const Modifiers shift{false, true, false, false, false};
  const Modifiers ctrl_shift{true, true, false, false, false};
  struct Case {
    const char* what;
    Modifiers modifiers;
    std::vector<int> keys;
    std::uint32_t kind;
    std::uint32_t snap = 0;
  };
  const Case cases[] = {
      {"Shift alone", shift, {}, O::Ortho},
      {"Shift+E", shift, {kKeyE}, O::OneSnap, 1},
      {"Shift+M", shift, {kKeyM}, O::OneSnap, 2},
      {"Shift+'", shift, {kKeyApostrophe}, O::SnapOff},
      {"Shift+]", shift, {kKeyRightBracket}, O::Tracking},
      {"Shift+.", shift, {kKeyPeriod}, O::Polar},
      {"Shift+D", shift, {kKeyD}, O::AllOff},
      {"Shift+E+M", shift, {kKeyE, kKeyM}, O::None},
      {"Shift+F5", shift, {kKeyF5}, O::None},
      {"Ctrl+Shift+E", ctrl_shift, {kKeyE}, O::None},
      {"E without Shift", Modifiers{}, {kKeyE}, O::None},
  };
  for (const Case& c : cases) {
    auto app = asking("line");
    std::vector<RawEvent> events;
    apply_override_keys(*app, HeldKeys{c.modifiers, c.keys, false}, events);
    EXPECT_EQ(app->session.temporary_override.kind, c.kind) << c.what;
    EXPECT_EQ(app->session.temporary_override.snap_mode, c.snap) << c.what;
  }
}

TEST(OverrideKeys, WhenNothingIsOverridden) {
  const HeldKeys shift_e{Modifiers{false, true, false, false, false}, {kKeyE}, false};
  std::vector<RawEvent> none;
  // No prompt; an object selection; a text field with the keyboard; the setting off.
  auto idle = new_app_state(engine::new_session());
  engine::new_drawing_document(idle->session, true);
  apply_override_keys(*idle, shift_e, none);
  EXPECT_EQ(idle->session.temporary_override.kind, O::None);
  auto selecting = asking("erase");
  apply_override_keys(*selecting, HeldKeys{shift_e.modifiers, {}, false}, none);
  EXPECT_EQ(selecting->session.temporary_override.kind, O::None);
  auto focused = asking("line");
  apply_override_keys(*focused, HeldKeys{shift_e.modifiers, {kKeyE}, true}, none);
  EXPECT_EQ(focused->session.temporary_override.kind, O::None);
  auto off = asking("line");
  off->session.settings.tempoverrides = false;
  std::vector<RawEvent> typed{TextEvent{U'E'}};
  apply_override_keys(*off, shift_e, typed);
  EXPECT_EQ(off->session.temporary_override.kind, O::None);
  EXPECT_EQ(typed.size(), 1u);  // nothing taken from the command line
}

// A letter typed with Shift at a point prompt (C to close a polyline, the E of Extents)
// reaches the command line once its key is up; only a pick made while the key is held
// uses the override, and then the letter is not typed.
TEST(OverrideKeys, AHeldLetterIsTypedUnlessAPickUsedIt) {
  const Modifiers shift{false, true, false, false, false};
  const HeldKeys shift_c{shift, {kKeyC}, false};
  auto app = asking("pline");
  std::vector<RawEvent> down{KeyEvent{kKeyC, 0, KeyRole::Other, true}, TextEvent{U'C'}};
  apply_override_keys(*app, shift_c, down);
  EXPECT_EQ(app->session.temporary_override.kind, O::OneSnap);
  EXPECT_EQ(app->session.temporary_override.snap_mode, 4u);
  ASSERT_EQ(down.size(), 1u);  // the letter waits while the key is down
  ASSERT_TRUE(app->status_notice.text);
  EXPECT_EQ(*app->status_notice.text, "Shift+C held: Center snap only for a pick; let go without one to type C");
  std::vector<RawEvent> repeat{KeyEvent{kKeyC, 0, KeyRole::Other, true, true}, TextEvent{U'C'}};
  apply_override_keys(*app, shift_c, repeat);
  EXPECT_EQ(repeat.size(), 1u);
  // The key comes up, Shift still down, Enter pressed in the same frame: C goes first.
  std::vector<RawEvent> up{KeyEvent{kKeyEnter}};
  apply_override_keys(*app, HeldKeys{shift, {}, false}, up);
  EXPECT_EQ(app->session.temporary_override.kind, O::Ortho);
  ASSERT_EQ(up.size(), 2u);
  EXPECT_EQ(std::get<TextEvent>(up[0]).code_point, U'C');
  EXPECT_FALSE(app->status_notice.text);

  // Held over a pick: the override acted, and the letter is dropped when the key is up,
  // also a repeat of it let go late with the key's release.
  std::vector<RawEvent> typed{TextEvent{U'c'}};
  apply_override_keys(*app, shift_c, typed);
  std::vector<RawEvent> none;
  apply_override_keys(*app, HeldKeys{shift, {kKeyC}, false, true}, none);
  EXPECT_EQ(*app->status_notice.text, "Shift+C: Center snap only for this pick");
  std::vector<RawEvent> late{KeyEvent{kKeyC, 0, KeyRole::Other, true, true}, TextEvent{U'C'}, KeyEvent{kKeyC}};
  apply_override_keys(*app, HeldKeys{}, late);
  EXPECT_EQ(late.size(), 2u);
  EXPECT_FALSE(std::ranges::any_of(late, [](const RawEvent& e) { return std::holds_alternative<TextEvent>(e); }));
  EXPECT_EQ(app->session.temporary_override.kind, O::None);

  // Another key down with it is typing: the held letter goes ahead of the new one.
  std::vector<RawEvent> first{TextEvent{U'E'}};
  apply_override_keys(*app, HeldKeys{shift, {kKeyE}, false}, first);
  std::vector<RawEvent> second{TextEvent{U'x'}};
  apply_override_keys(*app, HeldKeys{Modifiers{}, {kKeyE, kKeyX}, false}, second);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(std::get<TextEvent>(second[0]).code_point, U'E');
  EXPECT_EQ(std::get<TextEvent>(second[1]).code_point, U'x');

  // A frame whose events go on past the letter (the command line takes a batch of typed
  // keys at once, the toolkit still shows E held): typing, kept in order.
  std::vector<RawEvent> batch{KeyEvent{kKeyE, 0, KeyRole::Other, true}, TextEvent{U'E'},
                              KeyEvent{kKeyE}, KeyEvent{kKeyX, 0, KeyRole::Other, true}, TextEvent{U'x'}};
  apply_override_keys(*app, HeldKeys{shift, {kKeyE}, false}, batch);
  EXPECT_EQ(app->session.temporary_override.kind, O::None);
  EXPECT_EQ(batch.size(), 5u);

  // With text at the command line Shift+A types an A; Shift alone still flips ortho.
  command_line_state(*app).line = "1";
  std::vector<RawEvent> a{TextEvent{U'A'}};
  apply_override_keys(*app, HeldKeys{shift, {kKeyA}, false}, a);
  EXPECT_EQ(app->session.temporary_override.kind, O::None);
  EXPECT_EQ(a.size(), 1u);
  apply_override_keys(*app, HeldKeys{shift, {}, false}, a);
  EXPECT_EQ(app->session.temporary_override.kind, O::Ortho);
}

}  // namespace
}  // namespace quodra::ui
