#include "ui/shell/window_frame.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "ui/look/interface_zoom.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/text_focus.h"

namespace quodra::ui {
namespace {

using testing::HeadlessFrame;

TEST(BarTitle, NamesTheDrawingWithItsExtension) {
  auto app = new_app_state(engine::new_session());
  EXPECT_EQ(window_title_text(*app), "Quodra      Start");
  engine::new_drawing_document(app->session, true);
  for (auto [title, shown] : {std::pair{"plan.v2", "Quodra      plan.v2"}, {"plan", "Quodra      plan.dwg"},
                              {"Drawing1", "Quodra      Drawing1.dwg"}}) {
    app->session.current_document()->title = title;
    EXPECT_EQ(window_title_text(*app), shown);
  }
  app->flags.start_tab = true;
  EXPECT_EQ(window_title_text(*app), "Quodra      Start") << "the Start tab, with a drawing open";
}

TEST(WindowFrame, ResizeMovesTheNamedEdgesAndStopsAtTheMinimum) {
  const WindowRect start{100, 50, 1000, 700};
  struct Case {
    std::uint8_t edges;
    float dx, dy;
    WindowRect want;
  } cases[] = {
      {kEdgeRight, 40, 99, {100, 50, 1040, 700}},
      {kEdgeBottom | kEdgeRight, -20, 30, {100, 50, 980, 730}},
      {kEdgeLeft, 30, 0, {130, 50, 970, 700}},
      {kEdgeTop, 0, -25, {100, 25, 1000, 725}},
      // Past the minimum the far edge stays where it was.
      {kEdgeLeft | kEdgeTop, 900, 900, {460, 190, kMinWindowWidth, kMinWindowHeight}},
      {kEdgeRight | kEdgeBottom, -900, -900, {100, 50, kMinWindowWidth, kMinWindowHeight}},
  };
  for (const Case& c : cases) EXPECT_EQ(resized_rect(start, c.edges, c.dx, c.dy), c.want) << int(c.edges);
}

TEST(WindowFrame, EdgesUnderThePointer) {
  struct Case {
    float x, y;
    std::uint8_t want;
  } cases[] = {
      {500, 2, kEdgeTop},          {500, 398, kEdgeBottom},         {1, 200, kEdgeLeft},
      {799, 200, kEdgeRight},      {500, 200, 0},                   {2, 2, kEdgeLeft | kEdgeTop},
      {8, 1, kEdgeLeft | kEdgeTop}, {798, 395, kEdgeRight | kEdgeBottom}, {900, 2, 0},
      // The borders and corner zones take their last pixel on the left and top as on
      // the right and bottom: 5 px in, 12 px along.
      {5, 200, kEdgeLeft},         {500, 5, kEdgeTop},              {12, 3, kEdgeLeft | kEdgeTop},
      {3, 12, kEdgeLeft | kEdgeTop}, {3, 20, kEdgeLeft},            {20, 3, kEdgeTop},
      {-0.25f, 200, kEdgeLeft},    {-1, 200, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(edges_at(c.x, c.y, 800, 400), c.want) << c.x << "," << c.y;
}

TEST(WindowFrame, TheTitleNamesTheCurrentDrawingAfterTheProduct) {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  EXPECT_EQ(window_title_text(*app), "Quodra      Start") << "no drawing open";
  engine::Session& s = app->session;
  engine::new_drawing_document(s, true);
  engine::new_drawing_document(s, true);
  struct Case {
    const char* title;
    const char* want;
  } cases[] = {{"Drawing1", "Quodra      Drawing1.dwg"},
               {"plan", "Quodra      plan.dwg"},
               {"plan.v2", "Quodra      plan.v2"},
               {"plan.dxf", "Quodra      plan.dxf"}};
  for (const Case& c : cases) {
    s.documents[1].title = c.title;
    EXPECT_EQ(window_title_text(*app), c.want) << c.title;
  }
  s.current = 0;
  s.documents[0].title = "first";
  // Unsaved changes do not change the title.
  s.documents[0].drawing = std::make_shared<const doc::Drawing>(*s.documents[0].drawing);
  EXPECT_EQ(window_title_text(*app), "Quodra      first.dwg");
  app->flags.start_tab = true;
  EXPECT_EQ(window_title_text(*app), "Quodra      Start") << "the Start tab names no drawing";
}

struct WindowFrameCommands : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  std::vector<WindowCommand> sent;
  WindowRect place{100, 100, 1000, 700};

  void SetUp() override {
    auto frame = std::make_shared<WindowFrame>();
    frame->shell.send = [this](const WindowCommand& c) { sent.push_back(c); };
    frame->shell.rect = [this] { return std::optional<WindowRect>(place); };
    app->window_frame = frame;
  }
  void run_frame() {
    HeadlessFrame f;
    window_caption(*app);
    window_edges_and_commands(*app);
  }
  // One frame of a title row 400 by 30 with the pointer at `mouse`, the button `down`.
  void title_row_frame(ImVec2 mouse, bool down, std::span<const dock::ScreenRect> buttons = {}) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(600, 40));
    ImGui::Begin("row", nullptr, ImGuiWindowFlags_NoDecoration);
    title_bar_drag_area(*app, {0, 0, 400, 30}, buttons);
    ImGui::End();
    ImGui::Render();
  }
  std::vector<WindowCommand::Kind> kinds() const {
    std::vector<WindowCommand::Kind> out;
    for (const WindowCommand& c : sent) out.push_back(c.kind);
    return out;
  }
};

TEST_F(WindowFrameCommands, TheSystemFrameFollowsTheWorkspaceAndIsAskedForOnlyOnAChange) {
  using K = WindowCommand::Kind;
  app->flags.ribbon_workspace = true;  // made without the frame, as the ribbon wants it
  run_frame();
  EXPECT_EQ(kinds(), std::vector<K>{K::Title});
  EXPECT_EQ(sent[0].text, "Quodra      Start");
  sent.clear();
  app->flags.ribbon_workspace = false;
  run_frame();
  ASSERT_EQ(kinds(), std::vector<K>{K::Decorations});
  EXPECT_TRUE(sent[0].on);
  sent.clear();
  run_frame();
  EXPECT_TRUE(sent.empty());
  app->flags.ribbon_workspace = true;
  engine::new_drawing_document(app->session, true);
  run_frame();
  ASSERT_EQ(kinds(), (std::vector<K>{K::Decorations, K::Title}));
  EXPECT_FALSE(sent[0].on);
  EXPECT_EQ(sent[1].text, window_title_text(*app));
  EXPECT_TRUE(sent[1].text.starts_with("Quodra      ")) << sent[1].text;
  // The program's own caption reads as its title rows do.
  observe_frame_start(app->control);
  run_frame();
  const auto caption = std::ranges::find(app->control.observed, std::string("text"), &ObservedElement::role);
  ASSERT_NE(caption, app->control.observed.end());
  EXPECT_EQ(caption->label, "Quodra      " + app->session.current_document()->title + ".dwg");
}

// The shell is asked whatever the window's state: a second maximize, a restore of a
// window that is not maximized. Ids that only share the prefix are not the frame's.
TEST_F(WindowFrameCommands, WindowCommandsReachTheShellInTheOrderGiven) {
  using K = WindowCommand::Kind;
  app->window_frame->decorations = true;  // a window made with the frame sends none of it
  app->flags.ribbon_workspace = false;
  run_frame();
  sent.clear();
  for (std::string_view id : {"ui.window.minimize", "ui.window.maximize", "ui.window.maximize", "ui.window.restore"})
    EXPECT_TRUE(run_command_from_ui(*app, id, base::JsonValue()).has_value()) << id;
  for (std::string_view id : {"ui.window.", "ui.window.max", "ui.window.minimizeX", "ui.window.closed"})
    EXPECT_EQ(window_command(*app, id).kind, UiCommandResult::Kind::NotHandled) << id;
  run_frame();
  const std::vector<WindowCommand> want{{K::Minimized, true}, {K::Maximized, true}, {K::Maximized, true},
                                        {K::Maximized, false}};
  EXPECT_EQ(sent, want);
}

// A press on an edge hands the resize to the shell at once, with the edge's direction;
// the frame itself moves nothing while the drag goes on.
TEST_F(WindowFrameCommands, AnEdgePressBeginsTheSystemsResize) {
  using K = WindowCommand::Kind;
  using D = ResizeDirection;
  app->flags.ribbon_workspace = true;
  struct Case {
    ImVec2 at;
    D want;
  };
  for (const Case& c : {Case{{10, 3}, D::NorthWest}, {{20, 3}, D::North}, {{1197, 400}, D::East},
                        {{600, 797}, D::South}, {{1190, 797}, D::SouthEast}}) {
    HeadlessFrame f;
    const auto frame = [&] {
      window_caption(*app);
      window_edges_and_commands(*app);
    };
    frame();
    sent.clear();
    for (const auto& [at, down] : {std::pair{c.at, false}, {c.at, true}, {ImVec2(c.at.x - 40, c.at.y + 30), true}}) {
      f.next(at, down);
      frame();
    }
    EXPECT_EQ(sent, (std::vector<WindowCommand>{{K::BeginResize, false, {}, {}, c.want}})) << c.at.x << "," << c.at.y;
  }
}

// A window the system maximized (its window manager, a shortcut) counts as maximized:
// no edges, and the caption offers Restore Down.
TEST_F(WindowFrameCommands, TheShellsMaximizedStateHidesTheEdgesAndOffersRestore) {
  bool system_maximized = true;
  app->window_frame->shell.maximized = [&] { return system_maximized; };
  app->flags.ribbon_workspace = true;
  run_frame();
  const auto frame_with_edges = [&] {
    HeadlessFrame f;
    observe_frame_start(app->control);
    window_caption(*app);
    window_edges_and_commands(*app);
    return ImGui::FindWindowByName("##qz_edge_top") != nullptr;
  };
  const auto offers = [&](std::string_view label) {
    return std::ranges::find(app->control.observed, std::string(label), &ObservedElement::label) !=
           app->control.observed.end();
  };
  EXPECT_FALSE(frame_with_edges());
  EXPECT_TRUE(offers("Restore Down"));
  system_maximized = false;
  EXPECT_TRUE(frame_with_edges());
  EXPECT_TRUE(offers("Maximize"));
}

// Hovered, a caption button shows its name as a tooltip and lights up at 60 %; Close is
// red with a white cross, a deeper red while pressed; without the focus the glyphs dim.
TEST_F(WindowFrameCommands, CaptionButtonsShowTheirStates) {
  bool focused = true;
  app->window_frame->shell.focused = [&] { return focused; };
  HeadlessFrame f;
  const auto frame_at = [&](ImVec2 at, bool down = false) {
    for (int i = 0; i < 2; ++i) {
      f.next(at, down);
      window_caption(*app);
    }
  };
  // Whether the colour was drawn on the buttons (right of `from`).
  const float right = ImGui::GetIO().DisplaySize.x;
  const auto drawn = [&](ImU32 colour, float from = 138) {
    for (const ImGuiWindow* w : GImGui->Windows)
      for (const ImDrawVert& v : w->DrawList->VtxBuffer)
        if (v.col == colour && v.pos.x >= right - from) return true;
    return false;
  };
  const auto tooltip_shown = [] {
    const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    return tip && tip->Active;
  };
  // The dark palette: highlight #5C677C, text #D7DBE0, secondary text #A3AAB4. A fill at a
  // strength is the colour itself at that opacity: the painter blends straight alpha.
  frame_at({right - 138 + 23, 15});
  EXPECT_TRUE(tooltip_shown());
  EXPECT_TRUE(drawn(IM_COL32(92, 103, 123, 153)));
  EXPECT_TRUE(drawn(IM_COL32(0xd7, 0xdb, 0xe0, 255)));
  frame_at({right - 23, 15});
  EXPECT_TRUE(drawn(IM_COL32(0xc4, 0x2b, 0x1c, 255)));
  EXPECT_TRUE(drawn(IM_COL32(255, 255, 255, 255), 46));
  frame_at({right - 23, 15}, true);
  EXPECT_TRUE(drawn(IM_COL32(196, 43, 28, 217)));
  frame_at({-1, -1});
  EXPECT_FALSE(tooltip_shown());
  focused = false;
  frame_at({-1, -1});
  EXPECT_TRUE(drawn(IM_COL32(0xa3, 0xaa, 0xb4, 255)));
  EXPECT_FALSE(drawn(IM_COL32(0xd7, 0xdb, 0xe0, 255)));
  EXPECT_FALSE(app->close_requested);
}

// The glyphs' strokes run through the middles of device pixels and are one device pixel
// wide, at 100 % and at 150 %: no full-strength point of a glyph lies between pixels, and
// the Minimize bar fades out exactly one pixel above and below its row.
TEST_F(WindowFrameCommands, CaptionGlyphsAreDrawnThroughPixelMiddles) {
  bool maximized = false;
  app->window_frame->shell.maximized = [&] { return maximized; };
  HeadlessFrame f;
  // Lines from the toolkit's texture have their edges in the texture, not at the vertices.
  ImGui::GetStyle().AntiAliasedLinesUseTex = false;
  const float right = ImGui::GetIO().DisplaySize.x;
  const auto mid = [](float device) { return std::abs(device - std::floor(device) - 0.5f) < 1e-3f; };
  for (const float pixels : {1.0f, 1.5f})
    for (const bool max : {false, true}) {
      SCOPED_TRACE(::testing::Message() << pixels << (max ? " maximized" : ""));
      maximized = max;
      ImGui::GetIO().DisplayFramebufferScale = ImVec2(pixels, pixels);
      f.next();
      window_caption(*app);
      std::vector<ImVec2> full, bar;  // device pixels
      for (const ImGuiWindow* w : GImGui->Windows)
        for (const ImDrawVert& v : w->DrawList->VtxBuffer) {
          if ((v.col & 0xffffff) != (IM_COL32(0xd7, 0xdb, 0xe0, 0) & 0xffffff) || v.pos.x < right - 138) continue;
          if (v.col >> IM_COL32_A_SHIFT == 255) full.push_back({v.pos.x * pixels, v.pos.y * pixels});
          if (v.pos.x < right - 92) bar.push_back({v.pos.x * pixels, v.pos.y * pixels});
        }
      ASSERT_GE(full.size(), 8u) << "the glyphs are drawn";
      for (const ImVec2 p : full) EXPECT_TRUE(mid(p.x) && mid(p.y)) << p.x << "," << p.y;
      const float row = std::ranges::min(full, {}, &ImVec2::x).y;
      for (const ImVec2 p : bar) EXPECT_TRUE(p.y == row || std::abs(std::abs(p.y - row) - 1) < 1e-3f) << p.y;
    }
}

// The keyboard moves from the row's own buttons to the caption buttons and presses them;
// a press that drags the window leaves the keyboard with the command line.
TEST_F(WindowFrameCommands, TheKeyboardReachesAndPressesTheCaptionButtons) {
  constexpr int kRight = 1, kSpace = 2;
  HeadlessFrame f;
  ImGuiIO& io = ImGui::GetIO();
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  io.KeyMap[ImGuiKey_RightArrow] = kRight;
  io.KeyMap[ImGuiKey_Space] = kSpace;
  const CaptionRow row = [](float x0, float y0, float, float) {
    ImGui::SetCursorScreenPos({x0 + 4, y0 + 4});
    ImGui::Button("probe", {30, 20});
  };
  const auto frame = [&](ImVec2 mouse, bool down, int key = -1) {
    for (bool& k : io.KeysDown) k = false;
    if (key >= 0) io.KeysDown[key] = true;
    f.next(mouse, down);
    window_caption(*app, row);
  };
  const auto click = [&](ImVec2 at) {
    for (bool down : {false, true, false}) frame(at, down);
    frame({-1, -1}, false);
  };
  const auto press = [&](int key) {
    frame({-1, -1}, false, key);
    frame({-1, -1}, false);
    frame({-1, -1}, false);
  };
  click({300, 15});
  EXPECT_FALSE(keyboard_on_controls()) << "the drag area takes no keyboard focus";
  click({20, 15});
  ASSERT_TRUE(keyboard_on_controls());
  for (int i = 0; i < 3; ++i) press(kRight);  // Minimize, Maximize, Close
  EXPECT_FALSE(app->close_requested);
  // The focus frame (the palette's focus colour) outlines the button at the right end.
  const ImU32 focus = packed(theme_palette()[26]);
  const float right = io.DisplaySize.x;
  bool framed = false;
  for (const ImGuiWindow* w : GImGui->Windows)
    for (const ImDrawVert& v : w->DrawList->VtxBuffer) framed = framed || (v.col == focus && v.pos.x >= right - 46);
  EXPECT_TRUE(framed);
  press(kSpace);
  EXPECT_TRUE(app->close_requested);
  EXPECT_TRUE(app->window_frame->queue.empty()) << "neither Minimize nor Maximize was pressed";
}

// A double click on the free part of a title row maximizes the window; one on a button
// the row leaves out does nothing to the window.
// The caption buttons are listed under their English names in every language; a screen
// reader reads them in the interface language.
TEST_F(WindowFrameCommands, CaptionButtonsAreListedInEnglishAndSpokenTranslated) {
  app->flags.ribbon_workspace = true;
  using Spoken = std::optional<std::string>;
  for (const auto& [language, close, minimize] :
       {std::tuple<const char*, Spoken, Spoken>{"en", std::nullopt, std::nullopt},
        {"de", "Schließen", "Minimieren"}}) {
    const ScopedInterfaceLanguage scope(language);
    HeadlessFrame f;
    observe_frame_start(app->control);
    window_caption(*app);
    const auto listed = [&](std::string_view label) -> const ObservedElement* {
      const auto it = std::ranges::find(app->control.observed, std::string(label), &ObservedElement::label);
      return it == app->control.observed.end() ? nullptr : &*it;
    };
    ASSERT_TRUE(listed("Close") && listed("Minimize")) << language;
    EXPECT_EQ(listed("Close")->role, "button");
    EXPECT_EQ(listed("Close")->spoken_name, close) << language;
    EXPECT_EQ(listed("Minimize")->spoken_name, minimize) << language;
  }
}

TEST_F(WindowFrameCommands, DoubleClicksOnTheTitleRowSkipItsButtons) {
  HeadlessFrame f;
  const dock::ScreenRect button{100, 0, 130, 30};
  auto double_click = [&](ImVec2 at) {
    for (bool down : {false, true, false, true, false, false}) title_row_frame(at, down, std::span(&button, 1));
  };
  ImGui::Render();
  double_click({115, 15});
  EXPECT_TRUE(app->window_frame->queue.empty());
  double_click({300, 15});
  EXPECT_EQ(app->window_frame->queue, (std::vector<WindowCommand>{{WindowCommand::Kind::Maximized, true}}));
  ImGui::NewFrame();
}

// Zoomed, the pointer moves in points but the window in screen pixels: a drag of the
// title row carries the window as far as the pointer went on the screen.
TEST_F(WindowFrameCommands, ATitleDragMovesTheWindowByScreenPixelsWhenZoomed) {
  std::optional<float> applied;
  apply_interface_scale(applied, 2.0f);
  HeadlessFrame f;
  ImGui::Render();
  title_row_frame({200, 15}, false);
  title_row_frame({200, 15}, true);
  title_row_frame({250, 25}, true);  // 50 and 10 points: 100 and 20 pixels at 200 %
  apply_interface_scale(applied, 1.0f);
  ASSERT_FALSE(app->window_frame->queue.empty());
  EXPECT_EQ(app->window_frame->queue.back().rect, (WindowRect{200, 120, 1000, 700}));
  ImGui::NewFrame();
}

// The title row of a maximized window; the shell brings it back to its normal size
// under the pointer when a move begins, as a system does.
struct MaximizedTitleRow : WindowFrameCommands {
  bool maximized = true;
  void SetUp() override {
    WindowFrameCommands::SetUp();
    place = {0, 0, 1600, 1000};
    app->window_frame->shell.maximized = [this] { return maximized; };
    app->window_frame->shell.send = [this](const WindowCommand& c) {
      sent.push_back(c);
      if (c.kind == WindowCommand::Kind::BeginMove && maximized) {
        maximized = false;
        place = {c.rect.x - 400, 0, 800, 600};
      }
    };
  }
};

// Neither a press alone nor the first press of a double click moves the window, so the
// double click finds it maximized and restores it.
TEST_F(MaximizedTitleRow, APressLeavesItMaximizedAndADoubleClickRestoresIt) {
  HeadlessFrame f;
  ImGui::Render();
  for (bool down : {false, true, false}) title_row_frame({200, 15}, down);
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(app->window_frame->queue.empty());
  for (bool down : {true, false, false}) title_row_frame({200, 15}, down);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(app->window_frame->queue, (std::vector<WindowCommand>{{WindowCommand::Kind::Maximized, false}}));
  ImGui::NewFrame();
}

// Past the drag threshold the shell is asked to start the move at the press, and the
// window is carried on from where the shell restored it, not from the maximized place.
TEST_F(MaximizedTitleRow, ADragStartsTheMoveFromWhereTheShellRestoredIt) {
  using K = WindowCommand::Kind;
  HeadlessFrame f;
  ImGui::Render();
  title_row_frame({200, 15}, false);
  title_row_frame({200, 15}, true);
  title_row_frame({203, 16}, true);  // within the threshold
  EXPECT_TRUE(sent.empty());
  title_row_frame({250, 25}, true);
  ASSERT_EQ(kinds(), std::vector<K>{K::BeginMove});
  EXPECT_EQ(sent[0].rect, (WindowRect{200, 15, 0, 0}));
  ASSERT_FALSE(app->window_frame->queue.empty());
  EXPECT_EQ(app->window_frame->queue.back(), (WindowCommand{K::Place, false, {}, {-150, 10, 800, 600}}));
  // The pointer at (250, 25) on the screen is (450, 25) in the restored window.
  title_row_frame({450, 25}, true);
  EXPECT_EQ(app->window_frame->queue.back(), (WindowCommand{K::Place, false, {}, {-150, 10, 800, 600}}));
  EXPECT_EQ(sent.size(), 1u);
  ImGui::NewFrame();
}

TEST(WindowFrame, AMaximizedWindowComesBackUnderThePointerAtItsNormalSize) {
  struct Case {
    WindowRect maximized;
    int x, y;
    WindowRect want;
  } cases[] = {
      {{0, 0, 1600, 1000}, 800, 15, {120, 0, 1360, 850}},   // the middle stays the middle
      {{0, 0, 1600, 1000}, 0, 10, {0, 0, 1360, 850}},
      {{0, 0, 1600, 1000}, 1599, 10, {240, 0, 1360, 850}},  // the last column stays inside
      {{1600, 40, 1920, 1040}, 2080, 60, {1740, 40, 1360, 850}},  // a second monitor below a panel
      {{0, 0, 1600, 1000}, 400, 950, {60, 101, 1360, 850}},  // deeper than the normal height
      {{0, 0, 1600, 1000}, -30, 10, {-30, 0, 1360, 850}},   // the pointer off the window's left
  };
  for (const Case& c : cases)
    EXPECT_EQ(unmaximized_rect(c.maximized, {200, 100, 1360, 850}, c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(WindowFrame, WithoutAWindowTheWindowCommandsAreRefused) {
  auto app = new_app_state(engine::new_session());
  EXPECT_FALSE(run_command_from_ui(*app, "ui.window.maximize", base::JsonValue()).has_value());
  EXPECT_TRUE(run_command_from_ui(*app, "ui.window.close", base::JsonValue()).has_value());
  EXPECT_TRUE(app->close_requested);
}

}  // namespace
}  // namespace quodra::ui
