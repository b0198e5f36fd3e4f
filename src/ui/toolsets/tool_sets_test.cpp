// The tool sets: the categories' rows, what a frame's reports do to the collapsed and
// hidden lists, and the panel and the collapsed strip drawn and clicked as a user does.
#include "ui/toolsets/tool_sets_panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

#include <gtest/gtest.h>

#include "engine/session/operations.h"
#include "ui/cmdline/command_line.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/toolsets/tool_set_table.h"

namespace quodra::ui {
namespace {

using Names = std::vector<std::string>;

// The set of this name in the static table, by reference. A name that is not in the table throws,
// so a renamed set ends the test with a clear message instead of comparing against the wrong set.
const ToolSet& tool_set(std::string_view name) {
  for (const ToolSet& s : TOOL_SETS)
    if (s.name == name) return s;
  throw std::logic_error("no such tool set");
}

// The length of each row in order, so that a whole layout can be compared with one list such as
// {8, 8, 2}.
std::vector<std::size_t> row_sizes(const std::vector<std::vector<const Tool*>>& rows) {
  std::vector<std::size_t> sizes;
  for (const auto& r : rows) sizes.push_back(r.size());
  return sizes;
}

// Modify has 18 small tools: two rows of eight and one of two. With "rotate" hidden the 17 left
// are laid out anew as 8, 8 and 1, so a hidden tool leaves no gap in its row. "Copy" matches
// nothing because the id is "copy". With every tool hidden, or in a set without small tools, there
// are no rows at all rather than one empty row.
TEST(ToolSets, SmallToolsFillRowsOfEightAndSkipHiddenOnes) {
  const ToolSet& modify = tool_set("Modify");
  EXPECT_EQ(row_sizes(small_tool_rows(modify, {})), (std::vector<std::size_t>{8, 8, 2}));
  Names hidden{"rotate", "Copy"};  // exact names: "Copy" hides nothing
  const auto rows = small_tool_rows(modify, hidden);
  EXPECT_EQ(row_sizes(rows), (std::vector<std::size_t>{8, 8, 1}));
  EXPECT_EQ(rows[0][0]->id, "copy");
  EXPECT_EQ(rows[0][1]->id, "trim");
  Names every;
  for (const Tool& t : modify.small) every.emplace_back(t.id);
  EXPECT_TRUE(small_tool_rows(modify, every).empty());
  EXPECT_TRUE(small_tool_rows(tool_set("Hatch"), {}).empty());
}

TEST(ToolSets, EveryToolStartsACommandTheProgramKnows) {
  for (const ToolSet& s : TOOL_SETS)
    for (auto tools : {s.large, s.small})
      for (const Tool& t : tools) EXPECT_TRUE(tool_enabled(t.id)) << s.name << " " << t.id;
  // An unknown id has to be refused; otherwise the loop above would also pass if every id were
  // accepted.
  EXPECT_FALSE(tool_enabled("nosuchcommand"));
}

// Each case gives the two lists before the reports are applied and the same lists as they must be
// afterwards. "header closes" starts with "draw" collapsed and toggles "Draw": the names differ in
// case, so "Draw" is added beside it instead of "draw" being removed.
TEST(ToolSets, ReportsChangeTheListsByExactName) {
  struct Case {
    const char* what;
    ToolSetReports reports;
    Names collapsed, hidden;
    Names want_collapsed, want_hidden;
  };
  // Reports in which one check box changed: `show` false hides the tool, true shows it again.
  const auto hide = [](std::string name, bool show) {
    ToolSetReports r;
    r.tool_visibility = std::pair{std::move(name), show};
    return r;
  };
  const auto toggle = [](std::string name) {
    ToolSetReports r;
    r.toggled_group = std::move(name);
    return r;
  };
  ToolSetReports show_all;
  show_all.tools_to_show = {"arc", "ray"};
  // A check box and a header reported in the same frame; both must take effect, each on its own
  // list.
  ToolSetReports both = hide("ray", false);
  both.toggled_group = "Draw";
  const Case cases[] = {
      {"hidden once", hide("arc", false), {}, {}, {}, {"arc"}},
      {"hidden twice stays once", hide("arc", false), {}, {"arc"}, {}, {"arc"}},
      {"shown removes every copy", hide("arc", true), {}, {"arc", "ray", "arc"}, {}, {"ray"}},
      {"names are exact", hide("Arc", true), {}, {"arc"}, {}, {"arc"}},
      {"show all", show_all, {}, {"ray", "line", "arc"}, {}, {"line"}},
      {"header closes", toggle("Draw"), {"draw"}, {}, {"draw", "Draw"}, {}},
      {"header opens", toggle("Draw"), {"Draw", "Text"}, {}, {"Text"}, {}},
      {"visibility and header together", both, {}, {}, {"Draw"}, {"ray"}},
  };
  for (const Case& c : cases) {
    // The lists are changed in place, so each case works on copies and the table keeps its
    // starting values.
    Names collapsed = c.collapsed, hidden = c.hidden;
    // None of these reports holds a clicked tool, so no command comes back to be started.
    EXPECT_FALSE(apply_tool_set_reports(c.reports, collapsed, hidden)) << c.what;
    EXPECT_EQ(collapsed, c.want_collapsed) << c.what;
    EXPECT_EQ(hidden, c.want_hidden) << c.what;
  }
  // A clicked tool changes neither list and its command is handed back, which is why one empty
  // list can stand for both here.
  ToolSetReports clicked;
  clicked.command = "circle";
  Names none;
  EXPECT_EQ(apply_tool_set_reports(clicked, none, none), std::optional<std::string>("circle"));
}

// Frames of one toolkit context with the panel in a window, the pointer where the test
// puts it.
struct PanelFrames {
  testing::HeadlessFrame frame;
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  UiState ui = default_ui_state();
  dock::ScreenRect region{0, 0, 300, 780};

  // A drawing is opened at once, since a session without one has no use for the strip and leaves a
  // clicked command nothing to work on.
  PanelFrames() { engine::new_drawing_document(app->session, true); }

  // The body in a window of the whole display, unless it makes windows of its own.
  void draw(const std::function<void()>& body, ImVec2 mouse = {-1, -1}, bool down = false, bool own_window = false) {
    frame.next(mouse, down);
    // The list of observed controls is emptied before drawing, so a lookup sees what this frame
    // drew and nothing left from the one before.
    app->control.observed.clear();
    if (own_window) return body();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({1200, 800});
    ImGui::Begin("dock", nullptr, ImGuiWindowFlags_NoDecoration);
    body();
    ImGui::End();
  }
  void panel(ImVec2 mouse = {-1, -1}, bool down = false) {
    draw([&] { tool_sets_host(*app, ui, region); }, mouse, down);
  }
  // The first control with this label and role, or null when the last frame drew none. The role
  // matters because a tool's button and its check box in the gear popup share a label, "Trim" for
  // example.
  const ObservedElement* listed(std::string_view label, std::string_view role = "button") const {
    for (const ObservedElement& e : app->control.observed)
      if (e.label == label && e.role == role) return &e;
    return nullptr;
  }
  // Pressed and let go on a control of the last frame, then one frame more.
  void click(std::string_view label, std::string_view role = "button") {
    const ObservedElement* e = listed(label, role);
    // A failed assertion leaves this helper but not the test that called it, so the label is
    // printed to tell which click went wrong.
    ASSERT_TRUE(e) << label;
    // The centre is worked out before any further frame is drawn, because drawing refills the list
    // that `e` points into.
    const ImVec2 at{e->left + e->width / 2, e->top + e->height / 2};
    // The pointer first rests on the control, then presses, then lets go, as the toolkit counts a
    // click over several frames. The fourth frame has the pointer away and shows the state after
    // the click has been applied.
    panel(at, false);
    panel(at, true);
    panel(at, false);
    panel();
  }
};

TEST(ToolSetsPanel, ToolsStartTheirCommandsAsTypedAfterDroppingAHalfTypedLine) {
  PanelFrames f;
  f.ui.toolset_tab = "Modeling";
  f.panel();
  EXPECT_EQ(f.ui.toolset_tab, "Drafting") << "the only tab is always the one shown";
  const ObservedElement* tab = f.listed("Drafting", "tab");
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->selected, std::optional<bool>(true));
  const ObservedElement* line = f.listed("Line");
  const ObservedElement* arc = f.listed("Arc");
  ASSERT_TRUE(line && arc);
  // The width tells the two kinds of button apart: 40 points for a large tool, 23 for a small one.
  EXPECT_FLOAT_EQ(line->width, 40);
  EXPECT_FLOAT_EQ(arc->width, 23);
  EXPECT_GT(arc->top, line->top) << "small tools sit below the large ones";

  // Text left in the command line must be dropped, or it would run together with the command the
  // button starts.
  command_line_state(*f.app).line = "zo";
  f.click("Circle");
  EXPECT_EQ(command_line_state(*f.app).line, "");
  ASSERT_TRUE(f.app->session.running);
  EXPECT_EQ(f.app->session.running->name, "circle");
}

TEST(ToolSetsPanel, HeadersCloseCategoriesAndTheGearHidesTools) {
  PanelFrames f;
  f.panel();
  const ObservedElement* draw = f.listed("Draw");
  ASSERT_TRUE(draw);
  // On a category's header, `selected` means that the category is open.
  EXPECT_EQ(draw->selected, std::optional<bool>(true));
  f.click("Draw");
  EXPECT_EQ(f.ui.collapsed_groups, Names{"Draw"});
  EXPECT_FALSE(f.listed("Line")) << "a closed category shows no tools";
  EXPECT_EQ(f.listed("Draw")->selected, std::optional<bool>(false));
  EXPECT_TRUE(f.listed("Move"));
  f.click("Draw");
  EXPECT_TRUE(f.ui.collapsed_groups.empty());
  ASSERT_TRUE(f.listed("Line"));

  // The gear's popup lists the category's tools ticked; unticking one hides it.
  f.click("Modify options");
  const ObservedElement* popup = f.listed("Show in Tool Sets", "menu");
  ASSERT_TRUE(popup);
  const ObservedElement* gear = f.listed("Modify options");
  EXPECT_NEAR(popup->left, gear->left, 1) << "the popup opens under its gear";
  EXPECT_NEAR(popup->top, gear->top + gear->height + 2, 1);
  const ObservedElement* trim = f.listed("Trim", "checkbox");
  ASSERT_TRUE(trim);
  EXPECT_EQ(trim->selected, std::optional<bool>(true));
  f.click("Trim", "checkbox");
  // The settings hold the tool's id, "trim", while the check box and the button are found by their
  // label, "Trim".
  EXPECT_EQ(f.ui.hidden_tools, Names{"trim"});
  EXPECT_EQ(f.listed("Trim", "checkbox")->selected, std::optional<bool>(false));
  EXPECT_FALSE(f.listed("Trim")) << "a hidden tool has no button";
  // The value is copied out here, since the next click draws new frames. Copy is a small tool
  // below the large row, so its top would move if the row closed up when its tools are hidden.
  const float copy_top = f.listed("Copy")->top;
  f.click("Move", "checkbox");
  EXPECT_FALSE(f.listed("Move")) << "large tools hide too";
  EXPECT_FLOAT_EQ(f.listed("Copy")->top, copy_top) << "the emptied large row keeps its room";
  f.click("Show All");
  EXPECT_TRUE(f.ui.hidden_tools.empty());
  EXPECT_TRUE(f.listed("Trim") && f.listed("Move"));
  // A second click on the gear closes its popup.
  f.click("Modify options");
  EXPECT_FALSE(f.listed("Show in Tool Sets", "menu"));
}

TEST(ToolSetsPanel, FillsItsWholeRegionWithThePanelColourSquare) {
  PanelFrames f;
  // The light palette tells the panel fill (10) from the window fill (8) under it.
  const Palette& light = builtin_palette(PaletteKind::Light);
  // If both fills had the same colour, finding it at a corner would not tell the panel from the
  // window under it.
  ASSERT_NE(packed(light[10]), packed(light[8]));
  // The palette is shared by the whole program, so the one in use is put back at the end for the
  // tests that follow.
  const PaletteKind before = current_palette_kind();
  apply_theme_to_toolkit(PaletteKind::Light, false, std::nullopt);
  f.region = {20, 30, 240, 700};
  f.panel();
  // Looks through the vertices of all windows for one in the panel colour exactly at the point.
  // Rounded corners or a margin would place the vertices elsewhere, so a match at all four corners
  // proves a square fill up to the region's edges.
  auto filled_at = [&light](ImVec2 at) {
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      for (const ImDrawVert& v : w->DrawList->VtxBuffer)
        if (v.col == packed(light[10]) && v.pos.x == at.x && v.pos.y == at.y) return true;
    return false;
  };
  // Square corners: no rounding and no margin between the region and the fill.
  for (const ImVec2 corner : {ImVec2{20, 30}, ImVec2{240, 30}, ImVec2{20, 700}, ImVec2{240, 700}})
    EXPECT_TRUE(filled_at(corner)) << corner.x << "," << corner.y;
  apply_theme_to_toolkit(before, false, std::nullopt);
}

TEST(ToolSetsPanel, CollapseAndExpandThroughTheStrip) {
  PanelFrames f;
  f.app->flags.ribbon_workspace = false;
  f.app->flags.show_toolsets = true;
  f.panel();
  EXPECT_FALSE(toolsets_strip_wanted(*f.app));
  f.click("Collapse Tool Sets");
  // The collapse is written both to the running program's flags and to the interface settings.
  EXPECT_FALSE(f.app->flags.show_toolsets);
  EXPECT_FALSE(f.ui.show_toolsets);
  ASSERT_TRUE(toolsets_strip_wanted(*f.app));

  float left = 10, width = 500;
  const auto strip = [&](ImVec2 mouse = {-1, -1}, bool down = false) {
    // The strip changes these in place, so they start afresh each frame; otherwise `left` would
    // creep from 10 to 32 to 54.
    left = 10, width = 500;
    f.draw([&] { show_toolsets_strip(*f.app, left, 30, width, 400); }, mouse, down, true);
  };
  strip();
  EXPECT_FLOAT_EQ(left, 10 + kToolsetsStripWidth);
  EXPECT_FLOAT_EQ(width, 500 - kToolsetsStripWidth);
  const ObservedElement* expand = f.listed("Expand Tool Sets");
  ASSERT_TRUE(expand);
  EXPECT_FLOAT_EQ(expand->width, kToolsetsStripWidth);
  EXPECT_FLOAT_EQ(expand->height, 400);
  // The strip's window is no wider than the strip: the canvas beside it takes the pointer.
  const ImGuiWindow* window = ImGui::FindWindowByName("cc_toolsets_strip");
  ASSERT_TRUE(window);
  EXPECT_FLOAT_EQ(window->Size.x, kToolsetsStripWidth);
  // The strip covers x from 10 to 32, so this point at 37 lies just beside it and must not hover
  // its window.
  strip({10 + kToolsetsStripWidth + 5, 200});
  EXPECT_NE(GImGui->HoveredWindow, window);
  const ImVec2 at{expand->left + 11, expand->top + 200};  // anywhere on the strip
  strip(at);
  strip(at, true);
  strip(at);
  EXPECT_TRUE(f.app->flags.show_toolsets);
  strip();
  EXPECT_FLOAT_EQ(left, 10) << "the strip is gone once the tool sets show";
  EXPECT_FALSE(f.listed("Expand Tool Sets"));
}

TEST(ToolSetsPanel, TheStripShowsOnlyInTheToolSetsWorkspaceOverADrawing) {
  struct Case {
    bool ribbon, shown, drawing, start_tab, wanted;
  };
  // The first case meets all the conditions. Each of the others changes just one of them: the
  // ribbon workspace, tool sets already shown, no drawing, or the start tab in front.
  for (const Case& c : {Case{false, false, true, false, true}, Case{true, false, true, false, false},
                        Case{false, true, true, false, false}, Case{false, false, false, false, false},
                        Case{false, false, true, true, false}}) {
    std::unique_ptr<AppState> app = new_app_state(engine::new_session());
    if (c.drawing) engine::new_drawing_document(app->session, true);
    app->flags.ribbon_workspace = c.ribbon;
    app->flags.show_toolsets = c.shown;
    app->flags.start_tab = c.start_tab;
    EXPECT_EQ(toolsets_strip_wanted(*app), c.wanted) << c.ribbon << c.shown << c.drawing << c.start_tab;
  }
}

}  // namespace
}  // namespace quodra::ui
