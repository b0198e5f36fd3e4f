// The menu bar's menus from the catalog and the interface table, the recent drawings,
// the entries the assistant's work leaves enabled, and how a chosen id is run (PAN inside
// a running command, editing ids sent to a text field that has the keyboard).
#include "ui/menus/menu_bar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/cmdline/command_line.h"
#include "ui/look/translation.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/keys.h"
#include "ui/shell/ui_commands.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

// Looks at one level and returns the first match, or null. The pointer leads into `level`, so it
// holds only while that vector lives unchanged.
const MenuNode* child(const std::vector<MenuNode>& level, std::string_view label) {
  for (const MenuNode& n : level)
    if (n.label == label) return &n;
  return nullptr;
}

// The entry running `id`, at any depth.
const MenuNode* entry_of(const std::vector<MenuNode>& level, std::string_view id) {
  // Goes depth first in menu order. A submenu has an empty command, so it never matches an id
  // itself and the search goes on in its children.
  for (const MenuNode& n : level) {
    if (n.command == id) return &n;
    if (const MenuNode* found = entry_of(n.children, id)) return found;
  }
  return nullptr;
}

// Passes on entries that run something; a submenu's own heading, known by its empty command, is
// skipped.
void each_entry(const std::vector<MenuNode>& level, const std::function<void(const MenuNode&)>& f) {
  for (const MenuNode& n : level) {
    if (n.command.empty())
      each_entry(n.children, f);
    else
      f(n);
  }
}

std::vector<std::string> menu_labels(const std::vector<MenuNode>& level) {
  std::vector<std::string> out;
  for (const MenuNode& n : level) out.push_back(n.label);
  return out;
}

TEST(MenuBar, TwelveMenusFromTheCatalogAndTheInterfaceTable) {
  auto app = new_app_state(engine::new_session());
  std::vector<MenuNode> bar = build_menu_model(*app);
  EXPECT_EQ(menu_labels(bar), (std::vector<std::string>{"File", "Edit", "View", "Insert", "Format", "Tools", "Draw",
                                                   "Dimension", "Modify", "Survey", "Window", "Help"}));
  const std::vector<MenuNode>& file = bar[0].children;
  // Guards the fixed positions read below.
  ASSERT_GE(file.size(), 3u);
  EXPECT_EQ(file[1].command, "open");
  EXPECT_EQ(file[1].shortcut, std::optional<std::string>("Cmd+O"));
  EXPECT_EQ(file[2].label, "Open Recent");
  // The interface's rows follow the catalog's, a shared submenu holding both in order.
  ASSERT_EQ(file.back().label, "Default Save Format");
  std::vector<std::string> formats;
  for (const MenuNode& n : file.back().children) formats.push_back(n.command);
  EXPECT_EQ(formats, (std::vector<std::string>{"ui.saveformat.dxf", "ui.saveformat.dwg", "ui.saveversion.2018",
                                               "ui.saveversion.2013", "ui.saveversion.2010", "ui.saveversion.2007",
                                               "ui.saveversion.2004", "ui.saveversion.2000"}));
  // Counted from the end, the last of the interface's single entries sits just above the shared
  // submenu.
  EXPECT_EQ(file[file.size() - 2].command, "ui.newtemplate");
  const MenuNode* help = child(bar.back().children, "Quodra Help");
  ASSERT_TRUE(help);
  EXPECT_EQ(help->command, "ui.dialog.commands");
  EXPECT_EQ(help->shortcut, std::optional<std::string>("F1"));
  const MenuNode* themes = child(bar[2].children, "Interface Theme");
  ASSERT_TRUE(themes);
  EXPECT_EQ(menu_labels(themes->children), (std::vector<std::string>{"Use System Setting", "Forest", "Light", "Dark"}));

  // A catalog entry is enabled when its command can run now.
  EXPECT_FALSE(entry_of(bar, "erase")->enabled);
  EXPECT_TRUE(entry_of(bar, "ui.toggle.cmdline")->enabled);
  engine::new_drawing_document(app->session, true);
  // The model is a snapshot: `bar` would still show the state before the drawing was made, so it
  // is built again. The temporary lives until the end of this statement, long enough for the
  // pointer into it.
  EXPECT_TRUE(entry_of(build_menu_model(*app), "erase")->enabled);
}

TEST(MenuBar, OpenRecentFollowsOpen) {
  using Items = std::vector<std::tuple<std::string, std::string, bool>>;
  // Flattens the submenu into label, id and enabled state, so that one comparison covers order and
  // content. The submenu has to be present.
  auto recent_of = [](const std::vector<MenuNode>& file) {
    Items out;
    for (const MenuNode& n : child(file, "Open Recent")->children) out.emplace_back(n.label, n.command, n.enabled);
    return out;
  };
  auto app = new_app_state(engine::new_session());
  std::vector<MenuNode> bar = build_menu_model(*app);
  // Without a `recent_files` service the list counts as empty, which leaves the clearing entry
  // alone and disabled.
  EXPECT_EQ(recent_of(bar[0].children), (Items{{"Clear Recent Files", "ui.recent.clear", false}}));

  // Newest first, a path that is no UTF-8 shown with its bad bytes replaced.
  const std::vector<std::string> recent{"/a.dxf", "/b\xff.dwg"};
  // The written return type matters: without it the lambda would return a copy, and the service's
  // reference would point at a temporary.
  app->services.recent_files = [&](const AppState&) -> const std::vector<std::string>& { return recent; };
  bar = build_menu_model(*app);
  // The byte FF becomes the replacement character U+FFFD, which is EF BF BD in UTF-8. Ids count
  // from 0 by position in the list.
  EXPECT_EQ(recent_of(bar[0].children), (Items{{"/a.dxf", "ui.recent.0", true},
                                               {"/b\xef\xbf\xbd.dwg", "ui.recent.1", true},
                                               {"Clear Recent Files", "ui.recent.clear", true}}));

  // Without an Open entry the submenu leads the File menu; without a File menu there is none.
  std::vector<MenuNode> menus{{"Edit", {}, std::nullopt, true, {}},
                              {"File", {}, std::nullopt, true, {{"Save", "qsave", std::nullopt, true, {}}}}};
  // File holds just "Save", so the search for `open` finds nothing and the submenu goes in at the
  // start.
  insert_open_recent(menus, {});
  EXPECT_EQ(menu_labels(menus[1].children), (std::vector<std::string>{"Open Recent", "Save"}));
  EXPECT_TRUE(menus[0].children.empty());
}

TEST(MenuBar, MenusAndEntriesAreListedAsTheyAreShownInTheInterfaceLanguage) {
  const ScopedInterfaceLanguage german("de");
  auto app = new_app_state(engine::new_session());
  testing::PointerFrames f(*app);
  f.body = [&] { show_menu_bar(*app); };
  // One frame has to be drawn before anything can be found by name.
  f.build();
  EXPECT_EQ(f.find("File", "menu"), nullptr);
  const ObservedElement* file = f.find("Datei", "menu");
  ASSERT_NE(file, nullptr);
  // The entries are made only while a menu is open, so File must be clicked before they can be
  // looked up.
  f.click(testing::element_centre(*file));
  // The literal is split because the two f's are hex digits and would otherwise be read as part of
  // the escape before them.
  EXPECT_NE(f.find("\xC3\x96" "ffnen...", "menuitem"), nullptr);
  EXPECT_EQ(f.find("Open...", "menuitem"), nullptr);
}

TEST(MenuBar, WhileTheAssistantWorksOnlyInterfaceEntriesStayEnabled) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  const std::vector<std::string> recent{"/a.dxf"};
  app->services.recent_files = [&](const AppState&) -> const std::vector<std::string>& { return recent; };
  app->assistant_turn = AssistantTurn{app->session.documents.front().id, false};
  std::vector<MenuNode> bar = build_menu_model(*app);
  std::size_t enabled = 0;
  each_entry(bar, [&](const MenuNode& n) {
    if (!n.enabled) return;
    ++enabled;
    EXPECT_TRUE(is_ui_command_id(n.command)) << n.command;
  });
  // The check inside the loop would pass with every entry disabled; this makes sure that it had
  // entries to look at.
  EXPECT_GT(enabled, 10u);
  EXPECT_TRUE(entry_of(bar, "ui.toggle.cmdline")->enabled);
  EXPECT_TRUE(entry_of(bar, "ui.workspace.ribbon")->enabled);
  // The prefix `ui.` does not decide: opening a recent drawing is not among the ids that stay
  // enabled.
  EXPECT_FALSE(entry_of(bar, "ui.recent.0")->enabled);
  // A call made on the assistant's behalf sees the menus as they are.
  {
    // `build_menu_model` leaves the entries alone while `assistant_file_flag` is set, as it is
    // inside this scope. The model is a copy, so it can be examined after the scope ends.
    const engine::AssistantScope on_its_behalf(true);
    bar = build_menu_model(*app);
  }
  EXPECT_TRUE(entry_of(bar, "erase")->enabled);
  EXPECT_TRUE(entry_of(bar, "ui.recent.0")->enabled);
}

TEST(MenuBar, PanChosenDuringACommandPansInsideIt) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  engine::Session& s = app->session;
  // With one point given, LINE waits for the next, which is the state PAN has to fit into.
  ASSERT_TRUE(engine::submit_typed_line(s, "LINE 0,0"));
  ASSERT_TRUE(s.running);
  command_line_state(*app).line = "10,";
  // With a command running the id becomes `'pan`, the form that suspends LINE instead of ending
  // it.
  ui_run_command_id(*app, "pan");
  EXPECT_EQ(command_line_state(*app).line, "");
  ASSERT_TRUE(s.running && s.suspended);
  EXPECT_EQ(s.running->name, "pan");
  EXPECT_EQ(s.suspended->name, "line");

  // Ended, the pan gives the line back its prompt; the line goes on.
  ASSERT_TRUE(engine::submit_typed_line(s, ""));
  ASSERT_TRUE(s.running);
  EXPECT_EQ(s.running->name, "line");
  ASSERT_TRUE(engine::submit_typed_line(s, "10,0"));
  // The empty line ends LINE; its one segment, from 0,0 to 10,0, survived the pan.
  ASSERT_TRUE(engine::submit_typed_line(s, ""));
  EXPECT_EQ(s.current_document()->drawing->model.count(), 1u);

  ui_run_command_id(*app, "pan");
  ASSERT_TRUE(s.running);
  EXPECT_EQ(s.running->name, "pan");
  // Nothing was running this time, so the plain `pan` started and there is nothing to go back to.
  EXPECT_FALSE(s.suspended);
  ASSERT_TRUE(engine::submit_typed_line(s, ""));

  // During the assistant's turn, its own call pans inside its command.
  app->assistant_turn = AssistantTurn{s.current_document()->id, false};
  ASSERT_TRUE(engine::submit_typed_line(s, "LINE 0,0"));
  {
    const engine::AssistantScope on_its_behalf(true);
    // The turn alone would rule out panning inside; the scope marks the call as the assistant's
    // own and allows it again.
    ui_run_command_id(*app, "pan");
  }
  ASSERT_TRUE(s.running && s.suspended);
  EXPECT_EQ(s.suspended->name, "line");

  // The user's own choice meanwhile starts PAN itself; other engine ids start nothing.
  ASSERT_TRUE(engine::submit_typed_line(s, ""));
  ASSERT_TRUE(s.running);
  EXPECT_EQ(s.running->name, "line");
  // Taken before the refused `circle`, to show that the refusal adds no line to the history.
  const std::size_t lines = s.history.size();
  ui_run_command_id(*app, "circle");
  ASSERT_TRUE(s.running);
  EXPECT_EQ(s.running->name, "line");
  EXPECT_EQ(s.history.size(), lines);
  command_line_state(*app).line = "abc";
  ui_run_command_id(*app, "pan");
  EXPECT_EQ(command_line_state(*app).line, "");
  ASSERT_TRUE(s.running);
  EXPECT_EQ(s.running->name, "pan");
  // Outside the scope the id stays plain `pan`, so LINE is ended, not suspended.
  EXPECT_FALSE(s.suspended);
}

TEST(MenuBar, EditingIdsGoToTheTextFieldThatHasTheKeyboard) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  engine::Session& s = app->session;
  ASSERT_TRUE(engine::submit_typed_line(s, "CIRCLE 0,0 4"));
  testing::HeadlessFrame frame;
  char text[32] = "abc";
  // Expects a frame already begun and leaves a new one begun, so calls can follow each other and
  // the code between them runs inside a frame.
  auto field_frame = [&](bool focus) {
    ImGui::Begin("field");
    if (focus) ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##text", text, sizeof text);
    ImGui::End();
    ImGui::Render();
    ImGui::NewFrame();
  };
  field_frame(true);
  // The focus asked for in the first frame reaches the field in this one, and `WantTextInput`
  // follows when the next frame begins.
  field_frame(false);
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
  run_menu_id_with_text_focus(*app, "u");
  // The circle is still there: the undo went to the field's keys and not to the drawing.
  EXPECT_EQ(s.current_document()->drawing->model.count(), 1u);
  // The chord's key, pressed and let go, carries its modifiers.
  auto keys = [&] {
    std::vector<std::tuple<int, bool, bool, bool>> out;
    // The exchange empties the queue, so each check sees the events of its own call. Anything but
    // a key event would make `std::get` throw.
    for (const RawEvent& e : std::exchange(app->injected_events, {})) {
      const KeyEvent& k = std::get<KeyEvent>(e);
      out.emplace_back(k.key, k.pressed, k.modifiers.ctrl, k.modifiers.shift);
    }
    return out;
  };
  using Keys = std::vector<std::tuple<int, bool, bool, bool>>;
  EXPECT_EQ(keys(), (Keys{{kKeyZ, true, true, false}, {kKeyZ, false, true, false}}));
  run_menu_id_with_text_focus(*app, "redo");
  // Redo is the same key as undo; Shift, on the press and the release alike, is the whole
  // difference.
  EXPECT_EQ(keys(), (Keys{{kKeyZ, true, true, true}, {kKeyZ, false, true, true}}));
  // Not an editing id: the drawing's command runs even with the field focused.
  run_menu_id_with_text_focus(*app, "ui.toggle.cmdline");
  EXPECT_TRUE(app->injected_events.empty());

  ImGui::ClearActiveID();
  // Another frame is needed after the field lets go, because `WantTextInput` is worked out anew as
  // a frame begins.
  field_frame(false);
  ASSERT_FALSE(ImGui::GetIO().WantTextInput);
  run_menu_id_with_text_focus(*app, "u");
  EXPECT_TRUE(app->injected_events.empty());
  // The same id now undoes in the drawing, and the count falls from 1 to 0.
  EXPECT_EQ(s.current_document()->drawing->model.count(), 0u);
}

}  // namespace
}  // namespace quodra::ui
