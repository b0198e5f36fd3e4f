// The keyboard shortcut table against the catalog's and the interface table's shortcuts,
// the platform's command modifier, the menus' shortcut texts, and the frame's presses
// run as commands (undo, select all, the drafting toggles) or left to a text field.
#include "ui/menus/keyboard_shortcuts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/catalog.h"
#include "engine/session/operations.h"
#include "ui/cmdline/command_line.h"
#include "ui/shell/app_state.h"
#include "ui/shell/keys.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {
namespace {

// The fourth value marks the key as pressed and the fifth as an autorepeat, which is all that sets
// `press` apart from `repeated`. A release is made from a press by clearing `pressed`.
KeyEvent press(int key, Modifiers m = {}) { return KeyEvent{key, 0, KeyRole::Other, true, false, m}; }
KeyEvent repeated(int key, Modifiers m = {}) { return KeyEvent{key, 0, KeyRole::Other, true, true, m}; }

// Modifiers not named in the braces stay false, so each constant stands for exactly the keys in
// its name.
constexpr Modifiers kShortcutCtrl{.ctrl = true}, kShortcutShift{.shift = true},
    kShortcutCtrlShift{.ctrl = true, .shift = true}, kShortcutCtrlAlt{.ctrl = true, .alt = true},
    kShortcutSuper{.super = true};

// The command one key press alone runs, as the frame's shortcut handling takes it.
std::optional<std::string_view> id_for(const KeyEvent& k, bool apple = false) {
  // The state is built once and shared by every call, and it has no drawing open. Cases that need
  // a drawing or an assistant's turn make a state of their own instead.
  static const std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  // `shortcut_commands` removes the presses it takes from the list, so each call hands it a fresh
  // one.
  std::vector<RawEvent> events{k};
  const std::vector<std::string_view> ids = shortcut_commands(*app, events, false, apple);
  // The view returned outlives `ids`, so it has to point at text that does not belong to that
  // vector.
  return ids.empty() ? std::nullopt : std::optional(ids.front());
}

TEST(KeyboardShortcuts, EveryShownShortcutRunsItsCommand) {
  // Each row's text must parse as a chord; the message names a row that does not.
  for (const KeyboardShortcut& s : KEYBOARD_SHORTCUTS) EXPECT_TRUE(parse_key_chord(s.keys)) << s.keys;
  // A shortcut the catalog or the interface table shows runs that command, or the
  // interface's own form of it (Cmd+O opens the file dialog of `ui.open`).
  auto reaches = [](std::string_view keys, std::string_view id) {
    // Text that does not parse counts as not reached, so a misspelt shortcut fails the test with
    // its text and id.
    const std::optional<KeyChord> c = parse_key_chord(keys);
    if (!c) return false;
    // The command flag becomes Ctrl because `id_for` asks for the keys of a non-Apple platform by
    // default: "Cmd+O" is tried as Ctrl+O.
    const Modifiers m{.ctrl = c->command, .shift = c->shift};
    const std::optional<std::string_view> got = id_for(press(c->key, m));
    return got && (*got == id || *got == "ui." + std::string(id));
  };
  // Delete is the command line's: it erases the selection only while nothing is typed.
  auto session = engine::new_session();
  for (const engine::CommandSpec& e : session.catalog->entries) {
    // The optional is tested before it is read, so entries without a shortcut are passed over.
    if (!e.shortcut || *e.shortcut == "Delete") continue;
    EXPECT_TRUE(reaches(*e.shortcut, e.id)) << *e.shortcut << " " << e.id;
  }
  for (const UiCommand& c : UI_COMMANDS) {
    // The chords for RazivOduz and for quitting are left out here;
    // AFramesKeysGiveTheirCommandsInOrder covers them, together with their places before and after
    // the table's commands.
    if (c.shortcut.empty() || c.shortcut == kRazivoduzKeys || c.shortcut == kQuitKeys) continue;
    EXPECT_TRUE(reaches(c.shortcut, c.id)) << c.shortcut;
  }
}

TEST(KeyboardShortcuts, ChordsWithThePlatformsCommandKey) {
  struct Case {
    int key;
    Modifiers m;
    bool apple;
    // Empty when the press gives no command.
    std::optional<std::string_view> id;
  };
  // An extra Alt does not keep Ctrl+Z from undoing, and a function key puts up with Shift but not
  // with the platform's command key. With `apple` set, Super takes the place of Ctrl and Ctrl+Z
  // gives nothing; without it, the reverse holds.
  const Case cases[] = {
      {kKeyZ, kShortcutCtrl, false, "u"},
      {kKeyZ, kShortcutCtrlShift, false, "redo"},  // the Shift row comes first
      {kKeyZ, kShortcutCtrlAlt, false, "u"},
      {kKeyZ, {}, false, std::nullopt},
      {kKeyZ, kShortcutSuper, false, std::nullopt},
      {kKeyZ, kShortcutSuper, true, "u"},
      {kKeyZ, kShortcutCtrl, true, std::nullopt},
      {kKeyA, kShortcutCtrlShift, false, "pickstyle"},
      {kKeyS, kShortcutCtrl, false, "qsave"},
      {kKeyS, kShortcutCtrlShift, false, "ui.saveas"},
      {kKey1, kShortcutCtrlShift, false, "ui.panel.properties"},
      {kKeyE, kShortcutCtrl, false, "isoplane"},
      {kKeyF8, {}, false, "ortho"},
      {kKeyF8, kShortcutShift, false, "ortho"},
      {kKeyF8, kShortcutCtrl, false, std::nullopt},
      {kKeyF8, kShortcutSuper, true, std::nullopt},
      {kKeyF3, {}, true, "osnap"},
      {kKeyF2, {}, false, "ui.toggle.history"},
      {kKeyF12, {}, false, "dynmode"},
      {kKeyF4, {}, false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(id_for(press(c.key, c.m), c.apple), c.id) << c.key << " apple " << c.apple;
  // The chord gave "u" as the first case above, so the autorepeat flag alone must stop it: holding
  // Ctrl+Z undoes once.
  KeyEvent repeat = press(kKeyZ, kShortcutCtrl);
  repeat.repeat = true;
  EXPECT_FALSE(id_for(repeat));
  // F8 acts when it goes down; letting it go must not flip the setting back.
  KeyEvent release = press(kKeyF8);
  release.pressed = false;
  EXPECT_FALSE(id_for(release));

  // Stored chords write the command key as Cmd on each platform, so "Ctrl+Z" is refused. Function
  // keys end at F12 and take no leading zero, a letter is one capital, and a modifier without a
  // key is no chord.
  for (std::string_view bad : {"", "Cmd+", "Ctrl+Z", "F0", "F13", "F01", "Cmd+Shift+ZZ", "z"})
    EXPECT_FALSE(parse_key_chord(bad)) << bad;
}

TEST(KeyboardShortcuts, MenuTexts) {
  struct Case {
    std::string_view stored, shown, apple;
  };
  // Apple's form puts the Shift sign (21E7) before the command sign (2318) and joins them to the
  // key without plus signs. A lone function key reads the same on both, and an empty text stays
  // empty, so that the menu draws no shortcut.
  for (const Case& c : {Case{"Cmd+Shift+S", "Ctrl+Shift+S", "\u21e7\u2318S"}, Case{"Cmd+O", "Ctrl+O", "\u2318O"},
                        Case{"F1", "F1", "F1"}, Case{"", "", ""}}) {
    EXPECT_EQ(shortcut_display_text(c.stored, false), c.shown);
    EXPECT_EQ(shortcut_display_text(c.stored, true), c.apple);
  }
}

TEST(KeyboardShortcuts, PressesAreTakenOnceAndTextFieldsKeepTheirKeys) {
  auto app = new_app_state(engine::new_session());
  KeyEvent release = press(kKeyZ, kShortcutCtrl);
  release.pressed = false;
  // Six events go in. Ctrl+Z and both F8 presses are taken, which leaves three.
  std::vector<RawEvent> events{TextEvent{U'l'}, press(kKeyZ, kShortcutCtrl), release, press(kKeyF8),
                               press(kKeyF8), press(kKeyEnter)};
  // The two F8 presses give "ortho" once, not twice: a second toggle in the same frame would
  // cancel the first.
  EXPECT_EQ(shortcut_commands(*app, events, false, false), (std::vector<std::string_view>{"u", "ortho"}));
  ASSERT_EQ(events.size(), 3u);  // the character, the release and Enter stay
  EXPECT_TRUE(std::holds_alternative<TextEvent>(events[0]));
  EXPECT_EQ(std::get<KeyEvent>(events[2]).key, kKeyEnter);

  // The digit Ctrl+1 types goes with its press; a digit typed after it stays.
  events = {press(kKey1, kShortcutCtrl), TextEvent{U'1'}, press(kKey2), TextEvent{U'2'}};
  // Of the four events the press of 1 and the character it typed are gone. Were that character
  // left, it would end up in the command line as typed text.
  EXPECT_EQ(shortcut_commands(*app, events, false, false), (std::vector<std::string_view>{"ui.panel.properties"}));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<KeyEvent>(events[0]).key, kKey2);
  EXPECT_EQ(std::get<TextEvent>(events[1]).code_point, U'2');

  // With a text field in charge only RazivOduz's chord is taken.
  events = {press(kKeyZ, kShortcutCtrl), press(kKeyA, kShortcutCtrl), press(kKey8, kShortcutCtrlShift)};
  // The `true` says that a text field has the keyboard. Ctrl+Z and Ctrl+A stay in the list so that
  // the field can undo and select by itself, hence the two events left.
  EXPECT_EQ(shortcut_commands(*app, events, true, false), (std::vector<std::string_view>{"ui.toggle.razivoduz"}));
  EXPECT_EQ(events.size(), 2u);
}

// A frame's key presses and the commands they give, in the order they run: RazivOduz,
// then the copy, cut and paste keys as pressed, then the table's rows in table order.
TEST(KeyboardShortcuts, AFramesKeysGiveTheirCommandsInOrder) {
  using Ids = std::vector<std::string_view>;
  // One frame's presses and the full list of ids expected from them. The three flags default to
  // false, so a row spells them out only as far as the last one it needs.
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;
    Ids ids;
    bool text_focus = false, apple = false, assistant = false;
  };
  const Modifiers alt_shift{.shift = true, .alt = true};
  // The order pressed counts among the clipboard keys alone. Ctrl+Y and Ctrl+Shift+Z both mean
  // redo and give it once; Ctrl+Q pressed before F8 still quits last, so the frame's other
  // commands run first. While the assistant works the paste is dropped, but Ctrl+9, an interface
  // command, is kept.
  const Case cases[] = {
      {"copy", {press(kKeyC, kShortcutCtrl)}, {"copyclip"}},
      {"copy with Shift", {press(kKeyC, kShortcutCtrlShift)}, {"copybase"}},
      {"cut", {press(kKeyX, kShortcutCtrl)}, {"cutclip"}},
      {"cut with Shift", {press(kKeyX, kShortcutCtrlShift)}, {"cutclip"}},
      {"paste", {press(kKeyV, kShortcutCtrl)}, {"pasteclip"}},
      {"paste with Shift", {press(kKeyV, kShortcutCtrlShift)}, {"pasteblock"}},
      {"paste with Alt", {press(kKeyV, kShortcutCtrlAlt)}, {"pasteclip"}},
      {"V alone is typing", {press(kKeyV), press(kKeyV, alt_shift)}, {}},
      {"the clipboard keys as pressed", {press(kKeyV, kShortcutCtrl), press(kKeyC, kShortcutCtrl)},
       {"pasteclip", "copyclip"}},
      {"the clipboard keys before the table's", {press(kKeyF8), press(kKeyV, kShortcutCtrl)},
       {"pasteclip", "ortho"}},
      {"the table's in table order", {press(kKeyF8), press(kKeyZ, kShortcutCtrl)}, {"u", "ortho"}},
      {"Shift rows first", {press(kKeyZ, kShortcutCtrl), press(kKeyZ, kShortcutCtrlShift)}, {"redo", "u"}},
      {"a command once", {press(kKeyY, kShortcutCtrl), press(kKeyZ, kShortcutCtrlShift)}, {"redo"}},
      {"RazivOduz first", {press(kKeyF8), press(kKey8, kShortcutCtrl)}, {"ui.toggle.razivoduz", "ortho"}},
      {"RazivOduz's chord held: its repeats are presses", {repeated(kKey8, kShortcutCtrl)}, {"ui.toggle.razivoduz"}},
      {"a table chord held: its repeats are not", {repeated(kKeyZ, kShortcutCtrl)}, {}},
      {"quitting after the table's", {press(kKeyQ, kShortcutCtrl), press(kKeyF8)}, {"ortho", "ui.quit"}},
      {"a text field keeps its clipboard keys", {press(kKeyC, kShortcutCtrl), press(kKeyV, kShortcutCtrl)},
       {}, true},
      {"the command key on Apple systems", {press(kKeyC, kShortcutSuper), press(kKeyV, kShortcutCtrl)},
       {"copyclip"}, false, true},
      {"while the assistant works", {press(kKeyV, kShortcutCtrl), press(kKey9, kShortcutCtrl)},
       {"ui.toggle.cmdline"}, false, false, true},
  };
  for (const Case& c : cases) {
    // Each row gets its own state, so that no turn or drawing carries over to the next.
    auto app = new_app_state(engine::new_session());
    // The drawing has to exist before the next line, which reads the first document's id.
    engine::new_drawing_document(app->session, true);
    if (c.assistant) app->assistant_turn = AssistantTurn{app->session.documents.front().id, false};
    std::vector<RawEvent> events(c.keys.begin(), c.keys.end());
    // Whole lists are compared, so a surplus, repeated or misplaced id fails as well as a missing
    // one.
    EXPECT_EQ(shortcut_commands(*app, events, c.text_focus, c.apple), c.ids) << c.what;
  }
}

// Drives the full road, from the frame's events through `handle_keyboard_shortcuts` to the
// command's effect, where the tests above look at ids alone. The constructor opens a drawing
// because `entities` reads the current document without asking whether there is one.
struct ShortcutApp {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  ShortcutApp() { engine::new_drawing_document(app->session, true); }
  void keys(std::vector<KeyEvent> presses, bool text_focus = false) {
    std::vector<RawEvent>& events = command_line_state(*app).frame_events;
    // Replaces whatever the previous call left behind, so each call is a frame of its own.
    // Afterwards the list holds the presses that were not taken.
    events.assign(presses.begin(), presses.end());
    handle_keyboard_shortcuts(*app, text_focus);
  }
  std::size_t entities() { return app->session.current_document()->drawing->model.count(); }
  // A refused call reads as off, the same as a value other than 1.
  bool getvar_on(std::string_view name) {
    auto r = engine::run_command_handler(app->session, "getvar", nlohmann::json{{"name", name}});
    return r && (*r)["value"] == 1;
  }
};

TEST(KeyboardShortcuts, RunAsTypedCommandsAndToggles) {
  ShortcutApp s;
  // The space after 10,10 acts as Enter and ends LINE, so CIRCLE starts as a command of its own
  // and the drawing holds two entities.
  ASSERT_TRUE(engine::submit_typed_line(s.app->session, "LINE 0,0 10,10 "));
  ASSERT_TRUE(engine::submit_typed_line(s.app->session, "CIRCLE 0,0 4"));
  ASSERT_EQ(s.entities(), 2u);

  // Undo takes the circle back as U typed would; what was typed and not sent goes.
  command_line_state(*s.app).line = "zo";
  s.keys({press(kKeyZ, kShortcutCtrl)});
  EXPECT_EQ(s.entities(), 1u);
  EXPECT_EQ(command_line_state(*s.app).line, "");
  // Redo restores the circle, so the selection below has two entities to find.
  s.keys({press(kKeyZ, kShortcutCtrlShift)});
  EXPECT_EQ(s.entities(), 2u);

  s.keys({press(kKeyA, kShortcutCtrl)});
  EXPECT_EQ(s.app->session.current_document()->selection.size(), 2u);

  // Read first, not assumed, so that the test holds whichever way the setting starts.
  const bool ortho = s.getvar_on("ORTHOMODE");
  s.keys({press(kKeyF8)});
  EXPECT_EQ(s.getvar_on("ORTHOMODE"), !ortho);
  // The echo names the new state: if ortho was on before F8, the line says off.
  EXPECT_EQ(s.app->session.history.back(), ortho ? "<Ortho off>" : "<Ortho on>");

  // F2 is the interface's: no catalog entry, the command line answers it.
  s.keys({press(kKeyF2)});
  EXPECT_TRUE(command_line_state(*s.app).history_expanded);

  // A text field keeps Ctrl+Z; while drawings close, a closing prompt has the keys.
  s.keys({press(kKeyZ, kShortcutCtrl)}, true);
  EXPECT_EQ(s.entities(), 2u);
  // The press is still in the list, where the text field will find it.
  EXPECT_EQ(command_line_state(*s.app).frame_events.size(), 1u);
  s.app->services.close_flow_running = [](const AppState&) { return true; };
  s.keys({press(kKeyF8)});
  // Had this F8 run, the setting would be back at `ortho`; it still has the value the first F8
  // gave it.
  EXPECT_EQ(s.getvar_on("ORTHOMODE"), !ortho);
  // Taken away again so that `close_requested` alone has to hold the next press back.
  s.app->services.close_flow_running = nullptr;
  s.app->close_requested = true;
  s.keys({press(kKeyF8)});
  EXPECT_EQ(s.getvar_on("ORTHOMODE"), !ortho);
}

TEST(KeyboardShortcuts, WhileTheAssistantWorksOnlyInterfaceCommandsRun) {
  ShortcutApp s;
  ASSERT_TRUE(engine::submit_typed_line(s.app->session, "CIRCLE 0,0 4"));
  s.app->assistant_turn = AssistantTurn{s.app->session.documents.front().id, false};
  // Both settings are read before the presses, since the checks below compare against them.
  const bool shown = s.app->flags.show_command_line;
  const bool ortho = s.getvar_on("ORTHOMODE");
  // Undo and ortho belong to the engine and must be dropped; Ctrl+9 in the same frame still flips
  // the command line. A working undo would leave 0 entities where 1 is expected.
  s.keys({press(kKeyZ, kShortcutCtrl), press(kKeyF8), press(kKey9, kShortcutCtrl)});
  EXPECT_EQ(s.entities(), 1u);
  EXPECT_EQ(s.getvar_on("ORTHOMODE"), ortho);
  EXPECT_EQ(s.app->flags.show_command_line, !shown);
}

}  // namespace
}  // namespace quodra::ui
