#include "ui/frame/frame_ui.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/cmd/file/file_ops.h"
#include "engine/files/temp_dir_for_tests.h"
#include "engine/session/operations.h"
#include "ui/cmdline/command_line.h"
#include "ui/documents/document_services.h"
#include "ui/documents/document_tabs.h"
#include "ui/shell/app_state.h"
#include "ui/shell/failure.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/keys.h"
#include "ui/shell/run_commands.h"
#include "ui/textedit/sheet_text.h"

namespace quodra::ui {
namespace {

using testing::HeadlessFrame;

constexpr const char* kOneLine = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";

TEST(FrameUi, DroppedFilesOpenUnlessTheAssistantWorks) {
  engine::install_drawing_hooks();
  engine::TempDir dir;
  const std::string file = (dir.path / "dropped.dxf").string();
  std::ofstream(file) << kOneLine;
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  app->assistant_turn = AssistantTurn{app->session.documents.front().id, false};
  app->dropped_files = {file};
  {
    HeadlessFrame frame;
    app_ui_frame(*app);
  }
  EXPECT_NE(app->session.current_document()->title, "dropped.dxf");
  EXPECT_TRUE(app->dropped_files.empty());

  app->assistant_turn.reset();
  app->dropped_files = {file, ""};
  {
    HeadlessFrame frame;
    app_ui_frame(*app);
  }
  ASSERT_TRUE(app->session.current_document());
  EXPECT_FALSE(app->status_notice.text) << *app->status_notice.text;
  EXPECT_EQ(app->session.current_document()->title, "dropped.dxf");
  EXPECT_EQ(app->session.current_document()->drawing->model.count(), 1u);
  EXPECT_EQ(app->frames_shown, 2u);
}

// Drops onto the main window and onto a floating panel window, as the window layer
// records them: each is offered to the panels with where it landed (the panel window's
// own toolkit context, frame and pointer), and what they leave opens as drawings.
TEST(FrameUi, DroppedFilesAPanelKeepsAreNotOpened) {
  engine::install_drawing_hooks();
  engine::TempDir dir;
  const std::string file = (dir.path / "dropped.dxf").string(), picture = (dir.path / "red.png").string(),
                    second = (dir.path / "second.dxf").string();
  std::ofstream(file) << kOneLine;
  std::ofstream(second) << kOneLine;
  std::ofstream(picture) << "not a drawing";
  auto app = new_app_state(engine::new_session());
  std::vector<std::pair<std::vector<std::string>, std::optional<DropSite>>> offered;
  app->services.take_dropped_pictures = [&](AppState&, std::vector<std::string> dropped,
                                            const std::optional<DropSite>& site) {
    offered.emplace_back(dropped, site);
    std::erase(dropped, picture);
    return dropped;
  };
  int panel_toolkit = 0;
  const DropSite site{&panel_toolkit, 41, dock::ScreenPoint{30, 120}};
  app->dropped_files = {picture, file};
  app->panel_window_drops = {{{picture, second}, site}};
  {
    HeadlessFrame frame;
    app_ui_frame(*app);
  }
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].first, (std::vector<std::string>{picture, file}));
  EXPECT_FALSE(offered[0].second);
  EXPECT_EQ(offered[1].first, (std::vector<std::string>{picture, second}));
  ASSERT_TRUE(offered[1].second);
  EXPECT_EQ(offered[1].second->toolkit, &panel_toolkit);
  EXPECT_EQ(offered[1].second->frame, 41u);
  EXPECT_EQ(offered[1].second->pointer, site.pointer);
  EXPECT_TRUE(app->panel_window_drops.empty());
  EXPECT_FALSE(app->status_notice.text) << *app->status_notice.text;
  ASSERT_EQ(app->session.documents.size(), 2u);
  EXPECT_EQ(app->session.documents[0].title, "dropped.dxf");
  EXPECT_EQ(app->session.documents[1].title, "second.dxf");
}

TEST(FrameUi, TheBuildRecordsTheControlsItDraws) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  // Frames of one toolkit context.
  HeadlessFrame frame;
  auto build = [&] {
    app_ui_frame(*app);
    ImGui::Render();
    ImGui::NewFrame();
  };
  build();
  build();
  auto find = [&](std::string_view role, std::string_view label) -> const ObservedElement* {
    for (const ObservedElement& e : app->control.observed)
      if (e.role == role && e.label == label) return &e;
    return nullptr;
  };
  // Each control once although two frames were built; closed menus show no items.
  std::vector<std::pair<std::string_view, std::string_view>> controls{
      {"menubar", "Menu Bar"}, {"canvas", "Canvas"}, {"statusbar", "Status Bar"}, {"textbox", "Command Line"}};
  for (std::string_view menu : {"File", "Edit", "View", "Insert", "Format", "Tools", "Draw", "Dimension", "Modify",
                                "Survey", "Window", "Help"})
    controls.emplace_back("menu", menu);
  for (auto [role, label] : controls) {
    const ObservedElement* e = find(role, label);
    ASSERT_TRUE(e) << role << " " << label;
    EXPECT_TRUE(e->visible) << label;
    EXPECT_GT(e->width, 0) << label;
    EXPECT_EQ(std::ranges::count_if(app->control.observed, [&](const ObservedElement& o) { return o.id == e->id; }), 1);
  }
  EXPECT_EQ(find("menu", "File")->selected, std::optional<bool>(false));
  EXPECT_FALSE(find("menuitem", "Open..."));
  const ObservedElement* canvas = find("canvas", "Canvas");
  const ObservedElement* bar = find("menubar", "Menu Bar");
  EXPECT_GE(canvas->top, bar->top + bar->height);  // the canvas lies below the menu bar
  // The edge strips are the panels of their own names, the menu bar 22 points high.
  EXPECT_EQ(bar->id, ImHashStr("cc_menubar"));
  EXPECT_EQ(bar->height, 22);
  // The bar is one flat panel: no outline, square corners, 6 points in from the sides only.
  const ImGuiWindow* panel = ImGui::FindWindowByID(bar->id);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->WindowBorderSize, 0);
  EXPECT_EQ(panel->WindowRounding, 0);
  EXPECT_EQ(panel->WindowPadding.x, 6);
  EXPECT_EQ(panel->WindowPadding.y, 0);
  EXPECT_EQ(find("statusbar", "Status Bar")->id, ImHashStr("cc_status"));

  app->flags.in_window_menu = false;
  build();
  EXPECT_FALSE(find("menubar", "Menu Bar"));  // the record describes the last frame only
}

TEST(FrameUi, TheFirstFrameLaysTheCanvasOutAsTheNextOnesDo) {
  // The bars take their room in the frame that draws them: a canvas that moved after the
  // first frame made a large drawing's first picture wasted work.
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  HeadlessFrame frame;
  auto canvas_and_bar = [&] {
    app_ui_frame(*app);
    ImGui::Render();
    ImGui::NewFrame();
    std::array<float, 5> out{};
    for (const ObservedElement& e : app->control.observed) {
      if (e.role == "canvas") out = {e.left, e.top, e.width, e.height, out[4]};
      if (e.role == "menubar") out[4] = e.top + e.height;
    }
    return out;
  };
  const std::array<float, 5> first = canvas_and_bar();
  EXPECT_GT(first[3], 0);
  EXPECT_GE(first[1], first[4]);  // below the menu bar
  EXPECT_EQ(first, canvas_and_bar());
}

TEST(FrameUi, FileTabsAreABarOrLieInTheCentralArea) {
  // The central area hands back its drawing room 100 points lower; the tabs drawn inside
  // it start there.
  struct Case {
    bool ribbon, drawing, start_tab, shown;
    const char* expected;  // "" none, "bar" before the central area, "central" inside it
  };
  for (const Case c : {Case{false, true, false, true, "bar"}, Case{true, false, false, true, "bar"},
                       Case{true, true, true, true, "bar"}, Case{true, true, false, true, "central"},
                       Case{false, true, false, false, ""}, Case{true, true, false, false, ""}}) {
    auto app = new_app_state(engine::new_session());
    if (c.drawing) engine::new_drawing_document(app->session, true);
    app->flags.ribbon_workspace = c.ribbon;
    app->flags.start_tab = c.start_tab;
    app->flags.show_file_tabs = c.shown;
    std::string drawn;
    float central_top = 0, tabs_top = -1;
    app->services.central_area = [&](AppState&, float x, float y, float w, float h) {
      central_top = y + 100;
      return std::optional<std::array<float, 4>>(std::array<float, 4>{x, central_top, w, h - 100});
    };
    app->services.file_tabs = [&](AppState&, float, float y, float) {
      drawn = central_top > 0 ? "central" : "bar";
      tabs_top = y;
      return 26.0f;
    };
    HeadlessFrame frame;
    app_ui_frame(*app);
    ImGui::Render();
    const std::string at = fmt::format("ribbon {} drawing {} start {} shown {}", c.ribbon, c.drawing, c.start_tab, c.shown);
    EXPECT_EQ(drawn, c.expected) << at;
    if (drawn == "central") {
      EXPECT_EQ(tabs_top, central_top) << at;
    }
  }
}

TEST(FrameUi, TheFileTabsBarEndsWhereTheCanvasBegins) {
  // The bar is lower than the toolkit's smallest window; grown to it, it would lay its
  // fill over the canvas's top and take the pointer there.
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  install_document_services(*app, nullptr, std::nullopt);
  app->flags.show_file_tabs = true;
  HeadlessFrame frame;
  app_ui_frame(*app);
  const ImGuiWindow* tabs = ImGui::FindWindowByName("cc_file_tabs");
  const ImGuiWindow* canvas = ImGui::FindWindowByName("##qz_canvas");
  ASSERT_TRUE(tabs && canvas);
  EXPECT_FLOAT_EQ(tabs->Size.y, kDocumentTabsHeight);
  EXPECT_FLOAT_EQ(tabs->Pos.y + tabs->Size.y, canvas->Pos.y);
}

TEST(FrameUi, StripStateMovesToTheIdWithinTheArea) {
  HeadlessFrame frame;
  const auto remember = [](const char* name, short y) {
    ImGuiWindowSettings* s = ImGui::CreateNewWindowSettings(name);
    s->Pos = ImVec2ih(0, y);
    s->Size = ImVec2ih(300, 26);
    return s->ID;
  };
  const ImGuiID area = 0x5eed;
  const ImGuiID status = remember("cc_status", 7), tabs = remember("cc_file_tabs", 9);
  const ImGuiID ribbon = remember("cc_ribbon", 11);  // not one of the edge strips
  // What the area already holds for the file tabs gives way to what was remembered.
  ImGuiWindowSettings* held = ImGui::CreateNewWindowSettings("##held");
  held->ID = ImHashStr("cc_file_tabs", 0, area);
  held->Pos = ImVec2ih(0, 99);

  rekey_strip_state(area);
  for (const auto& [name, bare, y] : {std::tuple{"cc_status", status, 7}, {"cc_file_tabs", tabs, 9}}) {
    EXPECT_FALSE(ImGui::FindWindowSettings(bare)) << name;
    const ImGuiWindowSettings* moved = ImGui::FindWindowSettings(ImHashStr(name, 0, area));
    ASSERT_TRUE(moved) << name;
    EXPECT_EQ(moved->Pos.y, y) << name;
    EXPECT_EQ(moved->Size.y, 26) << name;
  }
  EXPECT_TRUE(ImGui::FindWindowSettings(ribbon));

  // Where the area adds nothing to the id, the state stays where it is.
  const ImGuiID menu = remember("cc_menubar", 3);
  rekey_strip_state(0);
  ASSERT_TRUE(ImGui::FindWindowSettings(menu));
  EXPECT_EQ(ImGui::FindWindowSettings(menu)->Pos.y, 3);
}

// One frame of the interface with the keys and characters the window delivered for it.
void build_frame(AppState& app, std::vector<RawEvent> events) {
  command_line_state(app).frame_events = std::move(events);
  app_ui_frame(app);
  ImGui::Render();
  ImGui::NewFrame();
}

TEST(FrameUi, ShortcutsLeaveTheInPlaceTextEditorItsKeys) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  engine::Session& s = app->session;
  ASSERT_TRUE(engine::submit_typed_line(s, "CIRCLE 0,0 4"));
  HeadlessFrame frame;
  auto build = [&](std::vector<RawEvent> events) { build_frame(*app, std::move(events)); };
  const KeyEvent ctrl_z{kKeyZ, 0, KeyRole::Other, true, false, Modifiers{.ctrl = true}};
  for (const char* line : {"text", "0,10", "2", "0"}) ASSERT_TRUE(engine::submit_typed_line(s, line));
  build({});
  ASSERT_TRUE(sheet_text_active(*app));
  build({TextEvent{U'a'}, TextEvent{U'b'}});
  ASSERT_EQ(sheet_text_state(*app).edit->chars(), U"ab");
  // Ctrl+Z undoes the typing in the editor, not the drawing's circle, and F8 is no
  // toggle while the editor has the keys.
  const bool ortho = s.settings.orthomode;
  build({ctrl_z, KeyEvent{kKeyF8, 0, KeyRole::Other, true, false, {}}});
  ASSERT_TRUE(sheet_text_active(*app));
  EXPECT_NE(sheet_text_state(*app).edit->chars(), U"ab");
  EXPECT_EQ(s.current_document()->drawing->model.count(), 1u);
  EXPECT_EQ(s.settings.orthomode, ortho);
  // With the editor gone the keys are shortcuts again: Ctrl+A selects the circle.
  build({KeyEvent{kKeyEscape, 0, KeyRole::Escape, true, false, {}}});
  ASSERT_FALSE(sheet_text_active(*app));
  build({KeyEvent{kKeyA, 0, KeyRole::Other, true, false, Modifiers{.ctrl = true}}});
  EXPECT_EQ(s.current_document()->selection.size(), 1u);
}

// A key pressed in the frame about to be built, as the window delivered it.
void press_in_frame(AppState& app, int key, Modifiers modifiers = {}) {
  const KeyRole role = key == kKeyEscape ? KeyRole::Escape : KeyRole::Other;
  command_line_state(app).frame_events.push_back(KeyEvent{key, 0, role, true, false, modifiers});
}

bool observed(const AppState& app, std::string_view role, std::string_view label) {
  return std::ranges::any_of(app.control.observed,
                             [&](const ObservedElement& e) { return e.role == role && e.label == label; });
}

// The question about a changed text answers only a plain Escape, with its Cancel, and
// the edit goes on; an Escape with modifiers leaves the question up and cancels nothing.
TEST(FrameUi, OnlyAPlainEscapeAnswersTheTextQuestion) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  engine::Session& s = app->session;
  HeadlessFrame frame;
  auto build = [&](std::vector<RawEvent> events) { build_frame(*app, std::move(events)); };
  auto escape = [](Modifiers m) { return KeyEvent{kKeyEscape, 0, KeyRole::Escape, true, false, m}; };
  for (const char* line : {"text", "0,10", "2", "0"}) ASSERT_TRUE(engine::submit_typed_line(s, line));
  build({});
  build({TextEvent{U'a'}});
  build({escape({})});
  build({});
  ASSERT_TRUE(observed(*app, "button", "Don't Save"));
  for (const Modifiers m : {Modifiers{.shift = true}, Modifiers{.alt = true}, Modifiers{.ctrl = true},
                            Modifiers{.super = true}}) {
    build({escape(m)});
    build({});
    EXPECT_TRUE(observed(*app, "button", "Don't Save")) << m.shift << m.alt << m.ctrl << m.super;
    EXPECT_TRUE(s.running);
  }
  build({escape({})});
  build({});
  EXPECT_FALSE(sheet_text_state(*app).question);
  EXPECT_FALSE(observed(*app, "button", "Don't Save"));
  ASSERT_TRUE(sheet_text_active(*app));
  EXPECT_EQ(sheet_text_state(*app).edit->chars(), U"a");
  EXPECT_TRUE(s.running);
}

// Another modal opened over the question (the notice of a failed open here) takes
// Escape for itself, and the question, still unanswered, is back once it is gone.
TEST(FrameUi, AModalOverTheTextQuestionLeavesItUnanswered) {
  engine::install_drawing_hooks();
  engine::TempDir dir;
  const std::string broken = (dir.path / "broken.dxf").string();
  std::ofstream(broken) << "garbage\n";
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  install_document_services(*app, nullptr, std::nullopt);
  engine::Session& s = app->session;
  HeadlessFrame frame;
  auto build = [&](std::vector<RawEvent> events) { build_frame(*app, std::move(events)); };
  const KeyEvent escape{kKeyEscape, 0, KeyRole::Escape, true, false, {}};
  for (const char* line : {"text", "0,10", "2", "0"}) ASSERT_TRUE(engine::submit_typed_line(s, line));
  build({});
  build({TextEvent{U'a'}});
  build({escape});
  build({});
  ASSERT_TRUE(observed(*app, "button", "Don't Save"));
  app->services.open_path(*app, broken);
  for (int i = 0; i < 500 && app->services.loaded_drawings_pending(*app); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    app->services.add_loaded_drawings(*app);
  }
  build({});
  build({});
  ASSERT_TRUE(observed(*app, "button", "OK")) << "the notice is up";
  EXPECT_TRUE(sheet_text_state(*app).question);
  build({escape});
  build({});
  build({});
  EXPECT_FALSE(observed(*app, "button", "OK"));
  EXPECT_TRUE(observed(*app, "button", "Don't Save"));
  EXPECT_TRUE(sheet_text_state(*app).question);
  EXPECT_TRUE(s.running);
}

TEST(FrameUi, EscapeClosesAnOpenMenuWithoutCancellingTheCommand) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  start_command_from_ui(*app, "line");
  ASSERT_TRUE(app->session.running);
  HeadlessFrame frame;
  bool open_menu = true;
  auto build = [&] {
    app_ui_frame(*app);
    if (std::exchange(open_menu, false)) ImGui::OpenPopup("probe menu");
    if (ImGui::BeginPopup("probe menu")) {
      ImGui::MenuItem("Undo");
      ImGui::EndPopup();
    }
    ImGui::Render();
    ImGui::NewFrame();
  };
  build();
  ASSERT_TRUE(ImGui::IsPopupOpen("probe menu"));
  press_in_frame(*app, kKeyEscape);
  build();
  EXPECT_FALSE(ImGui::IsPopupOpen("probe menu"));
  EXPECT_TRUE(app->session.running);
  // With no menu open the command line has it.
  press_in_frame(*app, kKeyEscape);
  build();
  EXPECT_FALSE(app->session.running);
}

TEST(FrameUi, EscapeDismissesANoticeBeforeTheCommandLineSeesIt) {
  engine::install_drawing_hooks();
  engine::TempDir dir;
  const std::string broken = (dir.path / "broken.dxf").string();
  std::ofstream(broken) << "garbage\n";
  struct Case {
    int key;
    Modifiers modifiers;
    bool dismissed;
  };
  // Enter is not an answer of the notice of failed opens; its OK button and Escape are.
  for (const Case& c : {Case{kKeyEscape, {}, true}, {kKeyEnter, {}, false}, {kKeyKpEnter, {}, false},
                        {kKeyEnter, Modifiers{.ctrl = true}, false}}) {
    auto app = new_app_state(engine::new_session());
    engine::new_drawing_document(app->session, true);
    app->session.repeat_command = "line";  // what Enter at the idle command line would start
    install_document_services(*app, nullptr, std::nullopt);
    app->services.open_path(*app, broken);
    for (int i = 0; i < 500 && app->services.loaded_drawings_pending(*app); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      app->services.add_loaded_drawings(*app);
    }
    HeadlessFrame frame;
    app_ui_frame(*app);
    ASSERT_TRUE(observed(*app, "button", "OK")) << "the notice is up";
    press_in_frame(*app, c.key, c.modifiers);
    ImGui::Render();
    ImGui::NewFrame();
    app_ui_frame(*app);
    EXPECT_EQ(observed(*app, "button", "OK"), !c.dismissed) << c.key;
    if (c.dismissed) {
      EXPECT_FALSE(app->session.running) << c.key;
    }
  }

  // The notice of a fault goes with Enter as well.
  auto app = new_app_state(engine::new_session());
  app->fault_message = "injected";
  HeadlessFrame frame;
  press_in_frame(*app, kKeyEnter);
  app_ui_frame(*app);
  EXPECT_FALSE(app->fault_message);
}

// One Escape answers one modal: cancelling the save-loss prompt leaves a save failure
// that waited behind it on screen, and the next Escape dismisses that notice.
TEST(FrameUi, AnEscapeOnTheLossPromptLeavesTheWaitingFailureNotice) {
  engine::TempDir dir;
  auto app = new_app_state(engine::new_session());
  engine::Session& s = app->session;
  const std::string plan = (dir.path / "plan2.dwg").string();
  engine::add_document(s, std::make_shared<doc::Drawing>(doc::new_drawing()), "plan2.dwg", plan);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  // A solid without modeler data, which no DWG version keeps.
  const doc::Unknown solid{"3DSOLID", {{100, "AcDbModelerGeometry"}, {70, "1"}, {100, "AcDb3dSolid"}}};
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), solid));
  install_document_services(*app, nullptr, std::nullopt);
  HeadlessFrame frame;
  auto build = [&](std::vector<RawEvent> events) { build_frame(*app, std::move(events)); };
  const KeyEvent escape{kKeyEscape, 0, KeyRole::Escape, true, false, {}};
  ASSERT_TRUE(run_command_from_ui(*app, "qsave", nlohmann::json()));
  app->save_failure_text = "Couldn't save /x: not a regular file.";
  build({});
  build({});
  ASSERT_TRUE(observed(*app, "button", "Save Anyway"));
  ASSERT_FALSE(observed(*app, "button", "OK"));

  build({escape});
  build({});
  ASSERT_FALSE(s.history.empty());
  EXPECT_EQ(s.history.back(), "Save cancelled: " + plan + " was not changed.");
  EXPECT_FALSE(observed(*app, "button", "Save Anyway"));
  EXPECT_TRUE(observed(*app, "button", "OK")) << "the failure notice shows";
  EXPECT_TRUE(app->save_failure_text);

  build({escape});
  build({});
  EXPECT_FALSE(observed(*app, "button", "OK"));
  EXPECT_FALSE(app->save_failure_text);
  EXPECT_FALSE(std::filesystem::exists(plan));
}

TEST(FrameUi, AStatusMessageGoesAfterFiveSecondsWithAFrameAskedForThen) {
  auto app = new_app_state(engine::new_session());
  std::vector<std::chrono::nanoseconds> asked;
  app->window.request_repaint_after = [&](std::chrono::nanoseconds d) { asked.push_back(d); };
  set_status_message(*app, "DXF: the file ends without its end mark");
  // A whole number of milliseconds, so that adding the five seconds is exact.
  const double set_at = app->status_notice.set_at_ms = std::floor(app->status_notice.set_at_ms);
  EXPECT_EQ(*shown_status_message(*app, set_at), "DXF: the file ends without its end mark");
  EXPECT_TRUE(shown_status_message(*app, set_at + kNoticeMillis - 1));
  EXPECT_FALSE(shown_status_message(*app, set_at + kNoticeMillis));
  auto shown = [&] {
    return std::ranges::any_of(app->control.observed, [](const ObservedElement& e) { return e.role == "status"; });
  };
  {
    HeadlessFrame frame;
    app_ui_frame(*app);
  }
  EXPECT_TRUE(shown());
  ASSERT_FALSE(asked.empty());
  EXPECT_LE(asked.back(), std::chrono::milliseconds(std::int64_t(kNoticeMillis)));
  EXPECT_GT(asked.back(), std::chrono::milliseconds(std::int64_t(kNoticeMillis) - 1000));
  // Five seconds on, the bar shows it no more; a newer message shows again.
  app->status_notice.set_at_ms -= kNoticeMillis;
  {
    HeadlessFrame frame;
    app_ui_frame(*app);
  }
  EXPECT_FALSE(shown());
  set_status_message(*app, "next");
  EXPECT_EQ(*shown_status_message(*app, app->status_notice.set_at_ms), "next");
}

TEST(FrameUi, AnArmedFaultFailsTheNextBuildOnce) {
  auto app = new_app_state(engine::new_session());
  app->fault_armed_for_ui = true;
  HeadlessFrame frame;
  EXPECT_THROW(app_ui_frame(*app), Fault);
  EXPECT_NO_THROW(app_ui_frame(*app));
}

}  // namespace
}  // namespace quodra::ui
