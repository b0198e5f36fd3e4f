#include "ui/docking/dock_frame.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dock/dock_changes.h"
#include "dock/dock_test_models.h"
#include "dock/handle_geometry.h"
#include "dock/workspace.h"
#include "dock/workspace_json.h"
#include "ui/docking/dock_columns.h"
#include "ui/docking/dock_glue.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

using namespace dock::testing;
using dock::DockChange;
namespace change = dock::change;
namespace placement = dock::placement;

// The toolkit without a window, run frame after frame with a scripted pointer: each step
// ends the frame open so far and runs the next.
struct Toolkit {
  testing::HeadlessFrame toolkit;
  dock::AppPanelHost host;
  PanelCallbacks callbacks;
  DockFrameState state;
  DockFrameOptions options;
  dock::DockStyle style;
  dock::ScreenRect area{0, 20, 1200, 800};
  float wheel = 0;  // of the next frame

  Toolkit() {
    callbacks.host = &host;
    callbacks.tab_text = [](dock::Panel p) { return std::string(panel_title(p)); };
    style = program_dock_style();
  }

  template <class F>
  void step(ImVec2 mouse, bool down, F&& body) {
    ImGui::EndFrame();
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    io.MouseWheel = wheel;
    wheel = 0;
    ImGui::NewFrame();
    body();
  }

  DockFrameOutput frame(const dock::DockModel& m, ImVec2 mouse, bool down, int button = 0) {
    DockFrameOutput out;
    ImGui::GetIO().MouseDown[1] = false;
    if (button) {
      ImGui::GetIO().MouseDown[button] = down;
      down = false;
    }
    step(mouse, down, [&] { run_dock_frame(out, state, options, area, m, style, callbacks); });
    return out;
  }

  // Press at `from`, move to `to` in steps, release there; the changes of every frame.
  std::vector<DockChange> drag(const dock::DockModel& m, ImVec2 from, ImVec2 to) {
    std::vector<DockChange> all;
    const auto keep = [&](DockFrameOutput o) { all.insert(all.end(), o.changes.begin(), o.changes.end()); };
    keep(frame(m, from, false));
    keep(frame(m, from, true));
    for (int i = 1; i <= 4; ++i)
      keep(frame(m, ImVec2(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4), true));
    keep(frame(m, to, false));
    return all;
  }

  // A frame whose changes are applied to `m` afterwards, as the program applies them.
  DockFrameOutput frame_applied(dock::DockModel& m, ImVec2 mouse, bool down) {
    DockFrameOutput out = frame(m, mouse, down);
    for (const DockChange& c : out.changes) EXPECT_TRUE(dock::apply_dock_change(m, c, {}));
    return out;
  }

  // The same drag with each frame's changes applied to `m` before the next frame, as the
  // program applies them: the changes of each frame, in turn.
  std::vector<std::vector<DockChange>> drag_applied(dock::DockModel& m, ImVec2 from, ImVec2 to) {
    std::vector<std::vector<DockChange>> frames;
    const auto keep = [&](DockFrameOutput o) {
      for (const DockChange& c : o.changes) EXPECT_TRUE(dock::apply_dock_change(m, c, {}));
      frames.push_back(std::move(o.changes));
    };
    keep(frame(m, from, false));
    keep(frame(m, from, true));
    for (int i = 1; i <= 4; ++i)
      keep(frame(m, ImVec2(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4), true));
    keep(frame(m, to, false));
    return frames;
  }
};

ImVec2 centre(const dock::ScreenRect& r) { return ImVec2((r.min_x + r.max_x) / 2, (r.min_y + r.max_y) / 2); }

const ShownPanel* find(const std::vector<ShownPanel>& list, dock::Panel p) {
  for (const ShownPanel& s : list)
    if (s.panel == p) return &s;
  return nullptr;
}

TEST(DockGlue, PanelBodiesDrawTheirOwnContentOrTheirTitle) {
  std::vector<std::string> drawn;
  PanelContents contents;
  contents.layers = [&](const dock::ScreenRect& body) { drawn.push_back("layers " + std::to_string(int(body.max_x))); };
  contents.properties = [&](const dock::ScreenRect&) { drawn.push_back("properties"); };

  panel_body(contents, dock::Panel::layers)({0, 0, 300, 200});
  panel_body(contents, dock::Panel::properties)({});
  EXPECT_EQ(drawn, (std::vector<std::string>{"layers 300", "properties"}));
  EXPECT_FALSE(panel_body(contents, dock::Panel::canvas));
  for (dock::Panel p : {dock::Panel::externalReferences, dock::Panel::assistant, dock::Panel::toolSets})
    EXPECT_TRUE(panel_body(contents, p)) << "the title shows";
}

TEST(DockFrame, TheDefaultLayoutLeavesTheCanvasBetweenItsColumns) {
  Toolkit tk;
  const dock::DockModel m = dock::default_dock_layout();
  const DockFrameOutput out = tk.frame(m, ImVec2(-1, -1), false);
  ASSERT_EQ(out.status, kDockFrameRan);
  EXPECT_TRUE(out.changes.empty());
  for (dock::Panel p : {P::toolSets, P::canvas, P::layers, P::properties}) {
    EXPECT_EQ(find(out.tabs, p) != nullptr, p != P::canvas) << dock::panel_word(p);
    EXPECT_NE(find(out.bodies, p), nullptr) << dock::panel_word(p);
  }
  // The canvas alone in its group has no tab bar over it: its body starts at the top.
  const dock::ScreenRect canvas = find(out.bodies, P::canvas)->rect;
  EXPECT_EQ(canvas.min_y, tk.area.min_y);
  EXPECT_GE(canvas.min_x, tk.area.min_x + dock::DEFAULT_LEFT_COLUMN_WIDTH);
  EXPECT_LE(canvas.max_x, tk.area.max_x - dock::DEFAULT_RIGHT_COLUMN_WIDTH);
  EXPECT_GT(canvas.width(), 500);
  // Layers over properties in the right column, neither overlapping the canvas.
  const dock::ScreenRect layers = find(out.bodies, P::layers)->rect;
  const dock::ScreenRect properties = find(out.bodies, P::properties)->rect;
  EXPECT_LE(layers.max_y, properties.min_y);
  EXPECT_GE(layers.min_x, canvas.max_x);
}

TEST(DockFrame, TabDragsQueueTheirDrop) {
  Toolkit tk;
  const dock::DockModel m = dock::default_dock_layout();
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const ImVec2 tab = centre(find(first.tabs, P::properties)->rect);
  const dock::ScreenRect canvas = find(first.bodies, P::canvas)->rect;

  // Near the canvas's left edge: a split there, tried and queued once, on release.
  auto changes = tk.drag(m, tab, ImVec2(canvas.min_x + 10, centre(canvas).y));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], DockChange(change::Move{P::properties, P::canvas, placement::Split{dock::DockZone::Left}}));
  EXPECT_FALSE(tk.state.drag);

  // Onto the layers' tab bar: a tab of that group; into the tool sets' body beside them:
  // a new group below in their column.
  const ImVec2 layers_tab = centre(find(first.tabs, P::layers)->rect);
  changes = tk.drag(m, tab, ImVec2(layers_tab.x + 40, layers_tab.y));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<change::Move>(changes[0]));
  EXPECT_TRUE(std::holds_alternative<placement::Tab>(std::get<change::Move>(changes[0]).placement));
  const dock::ScreenRect tools = find(first.bodies, P::toolSets)->rect;
  changes = tk.drag(m, tab, ImVec2(centre(tools).x, tools.max_y - 5));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], DockChange(change::Move{P::properties, P::toolSets, placement::Group{true, std::nullopt}}));

  // The empty part of a tab bar drags the whole group: layers with properties, as one.
  const dock::DockModel two = model(hsplit(tabs({P::canvas}), tabs({P::layers, P::properties})));
  const DockFrameOutput shown = tk.frame(two, ImVec2(-1, -1), false);
  const dock::ScreenRect props = find(shown.tabs, P::properties)->rect;
  const dock::ScreenRect drawing = find(shown.bodies, P::canvas)->rect;
  // (Beyond the band along the area's bottom, where the drop would dock below everything.)
  changes = tk.drag(two, ImVec2(props.max_x + 30, centre(props).y), ImVec2(centre(drawing).x, drawing.max_y - 40));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], DockChange(change::MoveGroup{
                            P::layers, dock::target::At{P::canvas, placement::Split{dock::DockZone::Bottom}}}));

  // The top 4 points of a tab drag its whole group too; a click there picks the tab.
  const ImVec2 top(centre(props).x, props.min_y + 2);
  changes = tk.drag(two, top, ImVec2(centre(drawing).x, drawing.max_y - 40));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<change::MoveGroup>(changes[0]));
  EXPECT_EQ(tk.drag(two, top, top), (std::vector<DockChange>{DockChange(change::Activate{P::properties})}));

  // In a locked layout neither a tab nor a group's bar starts a drag: nothing follows the
  // pointer, no landing place is shown and nothing is queued.
  tk.options.locked = true;
  for (const ImVec2 from : {tab, ImVec2(props.max_x + 30, centre(props).y)}) {
    const dock::DockModel& on = from.x == tab.x ? m : two;
    tk.frame(on, from, false);
    tk.frame(on, from, true);
    const DockFrameOutput mid = tk.frame(on, ImVec2(centre(drawing).x, drawing.max_y - 40), true);
    EXPECT_FALSE(tk.state.drag);
    EXPECT_FALSE(mid.previewed_panel);
    EXPECT_TRUE(tk.frame(on, ImVec2(centre(drawing).x, drawing.max_y - 40), false).changes.empty());
  }
  tk.options.locked = false;

  // A release where it began is a click: nothing moves. The canvas never moves, not even
  // from the top of its body, where a tab bar would be.
  EXPECT_TRUE(tk.drag(m, tab, ImVec2(tab.x + 1, tab.y)).empty());
  EXPECT_TRUE(tk.drag(m, ImVec2(canvas.min_x + 20, canvas.min_y + 8), ImVec2(centre(tools).x, centre(tools).y)).empty());
}

// Held over a tab bar: a tab from another group highlights the group it joins, one moved
// along its own bar shows only the line where it goes.
TEST(DockFrame, ATabMovedAlongItsOwnBarShowsOnlyWhereItGoes) {
  Toolkit tk;
  const dock::DockModel m =
      model(hsplit(tabs({P::canvas}), vsplit(tabs({P::toolSets}), tabs({P::layers, P::properties, P::externalReferences}))));
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const dock::ScreenRect last = find(first.tabs, P::externalReferences)->rect;
  const ImVec2 bar_end(last.max_x + 20, centre(last).y);
  const dock::DockColor accent = tk.style.further[0];
  const auto vertices_of = [](ImU32 col) {
    const ImDrawList* fg = ImGui::GetForegroundDrawList();
    return std::count_if(fg->VtxBuffer.begin(), fg->VtxBuffer.end(), [&](const ImDrawVert& v) { return v.col == col; });
  };
  for (const auto& [dragged, highlighted] : {std::pair{P::toolSets, true}, std::pair{P::layers, false}}) {
    const ImVec2 tab = centre(find(first.tabs, dragged)->rect);
    tk.frame(m, tab, false);
    tk.frame(m, tab, true);
    tk.frame(m, ImVec2((tab.x + bar_end.x) / 2, (tab.y + bar_end.y) / 2), true);
    EXPECT_EQ(tk.frame(m, bar_end, true).previewed_panel, dragged);
    EXPECT_EQ(vertices_of(dock_color(dock::tint_fill(accent))) > 0, highlighted) << int(dragged);
    EXPECT_GT(vertices_of(dock_color(accent)), 0) << int(dragged);  // the insertion line
    tk.frame(m, bar_end, false);
  }
}

// Held beside a group, the preview is where the panel would land once the group is
// split, not the side of the group it splits: in the main area and in a floating window.
TEST(DockFrame, ADropBesideAGroupShowsWhereThePanelLands) {
  Toolkit tk;
  const dock::DockModel docked =
      model(hsplit(tabs({P::canvas}), vsplit(tabs({P::toolSets}), tabs({P::layers, P::properties}))));
  const dock::DockModel floating =
      model(hsplit(tabs({P::canvas}), tabs({P::layers, P::properties})), {window(tabs({P::toolSets}), {300, 200, 470, 400})});
  for (const dock::DockModel* m : {&docked, &floating}) {
    const DockFrameOutput first = tk.frame(*m, ImVec2(-1, -1), false);
    const ImVec2 tab = centre(find(first.tabs, P::properties)->rect);
    // By the side of the canvas towards the column, or of the window's group.
    const dock::ScreenRect beside = find(first.bodies, m == &docked ? P::canvas : P::toolSets)->rect;
    const ImVec2 to(beside.max_x - 10, centre(beside).y);
    tk.frame(*m, tab, false);
    tk.frame(*m, tab, true);
    tk.frame(*m, ImVec2((tab.x + to.x) / 2, (tab.y + to.y) / 2), true);
    ASSERT_EQ(tk.frame(*m, to, true).previewed_panel, P::properties);
    const ImU32 tint = dock_color(dock::tint_fill(tk.style.further[0]));
    dock::ScreenRect shown{1e9f, 1e9f, -1e9f, -1e9f};
    for (const ImDrawVert& v : ImGui::GetForegroundDrawList()->VtxBuffer)
      if (v.col == tint)
        shown = {std::min(shown.min_x, v.pos.x), std::min(shown.min_y, v.pos.y), std::max(shown.max_x, v.pos.x),
                 std::max(shown.max_y, v.pos.y)};
    const std::vector<DockChange> let_go = tk.frame(*m, to, false).changes;
    ASSERT_EQ(let_go.size(), 1u);

    // The layout the drop makes: the panel's group there, inside the 2-point outline.
    dock::DockModel after = *m;
    ASSERT_TRUE(dock::apply_dock_change(after, let_go[0], {}));
    const DockFrameOutput landed = tk.frame(after, ImVec2(-1, -1), false);
    const dock::ScreenRect body = find(landed.bodies, P::properties)->rect;
    const float top = find(landed.tabs, P::properties)->rect.min_y;
    EXPECT_EQ(shown, (dock::ScreenRect{body.min_x + 1, top + 1, body.max_x - 1, body.max_y - 1})) << (m == &floating);
    EXPECT_GT(shown.width(), 100) << "more than the strip along the side";
  }
}

TEST(DockFrame, TabBarsKeepRoomForTheirGroupsHandleWhichADoubleClickMinimises) {
  Toolkit tk;
  // Six tabs in a group too narrow for them: the last 40 points of the bar stay free, so
  // the group can still be dragged and its menu opened by the empty bar.
  const dock::DockModel crowded =
      model(hsplit(tabs({P::canvas}),
                   tabs({P::layers, P::properties, P::externalReferences, P::assistant, P::toolSets, P::razivOduz}),
                   {dock::SizeKind::Ratio, 0.75f}));
  const DockFrameOutput shown = tk.frame(crowded, ImVec2(-1, -1), false);
  float right = 0;
  for (const ShownPanel& t : shown.tabs) right = std::max(right, t.rect.max_x);
  EXPECT_LE(right, tk.area.max_x - 40);
  const dock::ScreenRect drawing = find(shown.bodies, P::canvas)->rect;
  const float bar_y = centre(find(shown.tabs, P::layers)->rect).y;
  const std::vector<DockChange> moved =
      tk.drag(crowded, ImVec2(tk.area.max_x - 20, bar_y), ImVec2(centre(drawing).x, drawing.max_y - 40));
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<change::MoveGroup>(moved[0]));

  const auto double_click = [&](const dock::DockModel& m, ImVec2 at) {
    std::vector<DockChange> all;
    for (bool down : {false, true, false, true, false}) {
      const DockFrameOutput o = tk.frame(m, at, down);
      all.insert(all.end(), o.changes.begin(), o.changes.end());
    }
    return all;
  };
  // A column's group minimises by a double click on its active tab or on its empty bar; a
  // group of the main tree has no such state.
  const dock::DockModel m = dock::default_dock_layout();
  const dock::ScreenRect props = find(tk.frame(m, ImVec2(-1, -1), false).tabs, P::properties)->rect;
  const std::vector<DockChange> minimise{DockChange(change::SetMinimized{P::properties, true})};
  EXPECT_EQ(double_click(m, centre(props)), minimise);
  EXPECT_EQ(double_click(m, ImVec2(props.max_x + 30, centre(props).y)), minimise);
  EXPECT_TRUE(double_click(crowded, ImVec2(tk.area.max_x - 20, bar_y)).empty());
}

// The tabs a crowded bar cannot show are listed behind its ellipsis button, in a list
// that scrolls past 360 points; a pick there shows the panel and closes the list.
TEST(DockFrame, TheOverflowListShowsAHiddenTabAndCloses) {
  Toolkit tk;
  const dock::DockModel crowded =
      model(hsplit(tabs({P::canvas}),
                   tabs({P::layers, P::properties, P::externalReferences, P::assistant, P::toolSets, P::razivOduz}),
                   {dock::SizeKind::Ratio, 0.85f}));
  const DockFrameOutput shown = tk.frame(crowded, ImVec2(-1, -1), false);
  float right = 0;
  for (const ShownPanel& t : shown.tabs)
    if (dock::usable_rect(t.rect)) right = std::max(right, t.rect.max_x);
  ASSERT_LT(find(shown.tabs, P::razivOduz) ? find(shown.tabs, P::razivOduz)->rect.width() : 0.0f, 1.0f);
  const ImVec2 more(right + 8, centre(find(shown.tabs, P::layers)->rect).y);
  for (bool down : {false, true, false}) tk.frame(crowded, more, down);
  for (int i = 0; i < 3; ++i) tk.frame(crowded, more, false);  // the list takes its rows' size
  const ImGuiWindow* popup = ImGui::GetTopMostPopupModal() ? nullptr : GImGui->NavWindow;
  ASSERT_TRUE(popup);
  EXPECT_LE(popup->Size.y, 360 + 2 * ImGui::GetStyle().WindowPadding.y);
  // The last entry of the list is the last tab, which is always hidden here.
  const ImVec2 entry(popup->Pos.x + popup->Size.x / 2, popup->Pos.y + popup->Size.y - ImGui::GetStyle().WindowPadding.y - 6);
  std::vector<DockChange> all;
  for (bool down : {false, true, false}) {
    const DockFrameOutput o = tk.frame(crowded, entry, down);
    all.insert(all.end(), o.changes.begin(), o.changes.end());
  }
  EXPECT_EQ(all, std::vector<DockChange>{DockChange(change::Activate{P::razivOduz})});
  tk.frame(crowded, ImVec2(-1, -1), false);
  EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
}

TEST(DockFrame, ClicksAndDividers) {
  Toolkit tk;
  const dock::DockModel m =
      model(hsplit(tabs({P::canvas}), tabs({P::layers, P::properties}), {dock::SizeKind::Ratio, 0.5f}));
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const ImVec2 tab = centre(find(first.tabs, P::properties)->rect);
  std::vector<DockChange> changes = tk.drag(m, tab, tab);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], DockChange(change::Activate{P::properties}));

  // The divider between the halves follows the pointer: each frame's movement is one
  // resize of the split, to the right.
  const float x = (find(first.bodies, P::canvas)->rect.max_x + find(first.bodies, P::layers)->rect.min_x) / 2;
  changes = tk.drag(m, ImVec2(x, 400), ImVec2(x + 100, 400));
  ASSERT_FALSE(changes.empty());
  for (const DockChange& c : changes) {
    const auto* r = std::get_if<change::ResizeSplit>(&c);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->path.empty());
    EXPECT_GT(r->size.value, 0.5f);
  }

  // Beside a column dock the divider widens the column instead: dragged left, the right
  // column grows.
  const dock::DockModel docks = dock::default_dock_layout();
  const DockFrameOutput shown = tk.frame(docks, ImVec2(-1, -1), false);
  const float edge = (find(shown.bodies, P::canvas)->rect.max_x + find(shown.bodies, P::layers)->rect.min_x) / 2;
  changes = tk.drag(docks, ImVec2(edge, 400), ImVec2(edge - 40, 400));
  ASSERT_FALSE(changes.empty());
  const auto* widened = std::get_if<change::ResizeColumn>(&changes.front());
  ASSERT_NE(widened, nullptr);
  EXPECT_EQ(widened->panel, P::layers);
  EXPECT_GT(widened->width, dock::DEFAULT_RIGHT_COLUMN_WIDTH);
}

TEST(DockFrame, WhereDividersMeetBothMove) {
  Toolkit tk;
  const dock::DockModel m = model(hsplit(tabs({P::canvas}), vsplit(tabs({P::layers}), tabs({P::properties}))));
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const float x = (find(first.bodies, P::canvas)->rect.max_x + find(first.bodies, P::layers)->rect.min_x) / 2;
  const float y = (find(first.bodies, P::layers)->rect.max_y + find(first.tabs, P::properties)->rect.min_y) / 2;
  const std::vector<DockChange> changes = tk.drag(m, ImVec2(x, y), ImVec2(x + 40, y - 20));
  ASSERT_GE(changes.size(), 2u);
  // Each frame: the side-by-side split first, then the one above the other.
  const auto& a = std::get<change::ResizeSplit>(changes[0]);
  const auto& b = std::get<change::ResizeSplit>(changes[1]);
  EXPECT_TRUE(a.path.empty());
  EXPECT_GT(a.size.value, 0.5f);
  EXPECT_EQ(b.path, (dock::NodePath{1}));
  EXPECT_LT(b.size.value, 0.5f);
}

TEST(DockFrame, AClickedDividerMovesByTheArrowKeysOfItsAxis) {
  Toolkit tk;
  ImGuiIO& io = ImGui::GetIO();
  constexpr int kLeft = 1, kRight = 2, kUp = 3;
  io.KeyMap[ImGuiKey_LeftArrow] = kLeft;
  io.KeyMap[ImGuiKey_RightArrow] = kRight;
  io.KeyMap[ImGuiKey_UpArrow] = kUp;
  const dock::DockModel m =
      model(hsplit(tabs({P::canvas}), tabs({P::layers, P::properties}), {dock::SizeKind::Ratio, 0.5f}));
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const float x = (find(first.bodies, P::canvas)->rect.max_x + find(first.bodies, P::layers)->rect.min_x) / 2;
  EXPECT_TRUE(tk.drag(m, ImVec2(x, 400), ImVec2(x, 400)).empty()) << "a click alone moves nothing";
  const auto press = [&](int key, bool ctrl = false) {
    io.KeysDown[key] = true;
    io.KeyCtrl = ctrl;
    io.KeyMods = ctrl ? ImGuiKeyModFlags_Ctrl : ImGuiKeyModFlags_None;
    std::vector<DockChange> changes = tk.frame(m, ImVec2(-1, -1), false).changes;
    io.KeysDown[key] = io.KeyCtrl = false;
    io.KeyMods = ImGuiKeyModFlags_None;
    tk.frame(m, ImVec2(-1, -1), false);
    return changes;
  };
  std::vector<DockChange> changes = press(kRight);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_GT(std::get<change::ResizeSplit>(changes[0]).size.value, 0.5f);
  changes = press(kLeft);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_LT(std::get<change::ResizeSplit>(changes[0]).size.value, 0.5f);
  EXPECT_TRUE(press(kUp).empty()) << "not the other axis";
  EXPECT_TRUE(press(kRight, true).empty()) << "not with Ctrl";
}

TEST(DockFrame, StackEntriesShareTheirHeightByWeightAndItsDividerMovesIt) {
  Toolkit tk;
  const dock::DockModel m = model(hsplit(tabs({P::canvas}),
                                         stack({{P::layers, true, 300.0f}, {P::properties, true, 100.0f}, {P::assistant, false, {}}}),
                                         {dock::SizeKind::Ratio, 0.5f}));
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const dock::ScreenRect layers = find(first.bodies, P::layers)->rect;
  const dock::ScreenRect properties = find(first.bodies, P::properties)->rect;
  EXPECT_NEAR(layers.height(), 3 * properties.height(), 0.5f);
  EXPECT_EQ(find(first.bodies, P::assistant), nullptr);
  ASSERT_NE(find(first.tabs, P::assistant), nullptr);
  EXPECT_FALSE(find(first.tabs, P::assistant)->active);

  // The divider below layers gives properties 40 points: both weights change.
  const ImVec2 divider((layers.min_x + layers.max_x) / 2, layers.max_y);
  tk.frame(m, divider, false);
  tk.frame(m, divider, true);
  const std::vector<DockChange> changes = tk.frame(m, ImVec2(divider.x, divider.y - 40), true).changes;
  ASSERT_EQ(changes.size(), 2u);
  const auto& a = std::get<change::ResizeStack>(changes[0]);
  const auto& b = std::get<change::ResizeStack>(changes[1]);
  EXPECT_EQ(a.panel, P::layers);
  EXPECT_EQ(b.panel, P::properties);
  EXPECT_NEAR(*a.height + *b.height, 400.0f, 0.01f) << "the total weight stays";
  EXPECT_NEAR((*b.height - 100.0f) * properties.height() / 100.0f, 40.0f, 0.5f);
  tk.frame(m, ImVec2(divider.x, divider.y - 40), false);

  // The button at a header's end opens or closes its entry.
  const dock::ScreenRect head = find(first.tabs, P::assistant)->rect;
  const std::vector<DockChange> opened = tk.drag(m, ImVec2(head.max_x - 9, head.min_y + 5), ImVec2(head.max_x - 9, head.min_y + 5));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], DockChange(change::SetStackOpen{P::assistant, true}));
  // Elsewhere on the header a click activates the panel: an open entry stays open.
  const dock::ScreenRect open_head = find(first.tabs, P::layers)->rect;
  const ImVec2 title(open_head.min_x + 30, centre(open_head).y);
  EXPECT_EQ(tk.drag(m, title, title), (std::vector<DockChange>{DockChange(change::Activate{P::layers})}));
  // Its context menu is the panel's own: Float Panel and Close Panel (no other group here
  // takes it as a tab), and no group entries.
  tk.frame(m, title, false);
  tk.frame(m, title, true, 1);
  tk.frame(m, title, false, 1);
  const ImVec2 close(title.x + 30, title.y + 16 + ImGui::GetFrameHeight());
  std::vector<DockChange> chosen;
  for (bool down : {false, true, false}) {
    const DockFrameOutput o = tk.frame(m, close, down);
    chosen.insert(chosen.end(), o.changes.begin(), o.changes.end());
  }
  EXPECT_EQ(chosen, (std::vector<DockChange>{DockChange(change::Close{P::layers})}));
}

TEST(DockFrame, FloatingGroupsResizeByTheirEdgesAndMinimiseByADoubleClick) {
  Toolkit tk;
  dock::DockModel m = dock::default_dock_layout();
  ASSERT_TRUE(dock::apply_dock_change(m, change::Float{P::layers, {400, 300, 300, 200}}, {}));
  const auto rect = [&] { return m.floating.at(0).rect; };
  // As the program does, each frame's changes are applied before the next frame.
  const auto frame = [&](ImVec2 at, bool down) {
    const DockFrameOutput o = tk.frame(m, at, down);
    for (const DockChange& c : o.changes) EXPECT_TRUE(dock::apply_dock_change(m, c, {}));
    return o.changes;
  };
  const auto drag = [&](ImVec2 from, ImVec2 to) {
    frame(from, false);
    for (int i = 0; i <= 4; ++i) frame(ImVec2(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4), true);
    frame(to, false);
  };
  // Its tabs lie below a strip for the top edge and the bar: 4 and 14 points.
  EXPECT_EQ(find(tk.frame(m, ImVec2(-1, -1), false).tabs, P::layers)->rect.min_y, 318);
  // A stored size below what its panel needs is shown at the panel's least size.
  dock::DockModel tiny = dock::default_dock_layout();
  ASSERT_TRUE(dock::apply_dock_change(tiny, change::Float{P::layers, {400, 300, 50, 50}}, {}));
  const ShownPanel* shrunk = find(tk.frame(tiny, ImVec2(-1, -1), false).bodies, P::layers);
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(shrunk->rect, (dock::ScreenRect{400, 344, 620, 444}));
  // The right edge follows the pointer; the left one stays.
  drag(ImVec2(699, 400), ImVec2(799, 400));
  EXPECT_EQ(rect(), (dock::DockRect{400, 300, 400, 200}));
  // The lower-left corner moves two edges; pushed far right the width stops at the least
  // the panel takes, the right edge staying.
  drag(ImVec2(401, 499), ImVec2(1100, 560));
  EXPECT_GT(rect().x, 400);
  EXPECT_EQ(rect().x + rect().width, 800);
  EXPECT_EQ(rect().height, 261);
  EXPECT_GE(rect().width, 40);
  // Dragged past the bottom of the area the window stops at the area's edge.
  const float middle = rect().x + rect().width / 2;
  drag(ImVec2(middle, 560), ImVec2(middle, 1000));
  EXPECT_EQ(rect().y + rect().height, tk.area.max_y);

  // Escape ends a resize where the window is, though the button stays down.
  const dock::DockRect before = rect();
  const ImVec2 edge(799, 400);
  frame(edge, false);
  frame(edge, true);
  ImGuiIO& io = ImGui::GetIO();
  constexpr int kEscape = 4;
  io.KeyMap[ImGuiKey_Escape] = kEscape;
  io.KeysDown[kEscape] = true;
  frame(ImVec2(820, 400), true);
  io.KeysDown[kEscape] = false;
  frame(ImVec2(860, 400), true);
  frame(ImVec2(860, 400), false);
  EXPECT_EQ(rect(), before);
  // So does the loss of the window's focus (another program's window comes forward).
  frame(edge, false);
  frame(edge, true);
  report_window_focus(false);
  frame(ImVec2(820, 400), true);
  frame(ImVec2(860, 400), true);
  frame(ImVec2(860, 400), false);
  report_window_focus(true);
  EXPECT_EQ(rect(), before);

  // The eight handles are listed for control clients under the window's label.
  ObservedControls seen;
  observe_frame_start(seen);
  frame(ImVec2(-1, -1), false);
  stop_observing(seen);
  EXPECT_EQ(std::count_if(seen.observed.begin(), seen.observed.end(),
                          [](const ObservedElement& e) { return e.label == "Resize panel window" && e.role == "grip"; }),
            8);

  // A double click on the bar minimises the window to its bar and tab bar.
  const ImVec2 bar(middle, 305);
  std::vector<DockChange> changes;
  for (bool down : {false, true, false, true, false}) {
    const DockFrameOutput o = tk.frame(m, bar, down);
    changes.insert(changes.end(), o.changes.begin(), o.changes.end());
  }
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], DockChange(change::SetMinimized{P::layers, true}));
  ASSERT_TRUE(dock::apply_dock_change(m, changes[0], {}));
  const DockFrameOutput small = tk.frame(m, ImVec2(-1, -1), false);
  ASSERT_NE(find(small.tabs, P::layers), nullptr);
  EXPECT_FALSE(find(small.tabs, P::layers)->active);
  EXPECT_EQ(find(small.bodies, P::layers), nullptr);
  // 14 points of bar and the 26 of its tab bar: the window ends with its tab bar. It
  // cannot be resized, so it has no strip above its bar.
  const dock::ScreenRect small_tab = find(small.tabs, P::layers)->rect;
  EXPECT_EQ(small_tab.min_y, rect().y + 14);
  const std::string name = "##qz_float" + std::to_string(static_cast<int>(P::layers));
  const ImGuiWindow* shown = ImGui::FindWindowByName(name.c_str());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Size.y, 40);
  // Its tab brings it back.
  const ImVec2 tab = centre(find(small.tabs, P::layers)->rect);
  changes = tk.drag(m, tab, tab);
  EXPECT_NE(std::find(changes.begin(), changes.end(), DockChange(change::SetMinimized{P::layers, false})), changes.end());
}

TEST(DockFrame, WhereFloatingGroupsOverlapTheOneRaisedLastTakesTheDrop) {
  Toolkit tk;
  dock::DockModel m = dock::default_dock_layout();
  ASSERT_TRUE(dock::apply_dock_change(m, change::Float{P::layers, {400, 300, 300, 200}}, {}));
  ASSERT_TRUE(dock::apply_dock_change(m, change::Float{P::properties, {450, 350, 300, 200}}, {}));
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const ImVec2 tab = centre(find(first.tabs, P::toolSets)->rect);
  const auto anchor_of_drop = [&] {
    for (const DockChange& c : tk.drag(m, tab, ImVec2(600, 450)))
      if (const auto* move = std::get_if<change::Move>(&c)) return std::optional(move->anchor);
    return std::optional<dock::Panel>();
  };
  EXPECT_EQ(anchor_of_drop(), P::properties) << "opened last, it lies on top";
  // A click on the part of the layers' window that shows raises it.
  tk.drag(m, ImVec2(420, 450), ImVec2(420, 450));
  EXPECT_EQ(anchor_of_drop(), P::layers);
  // So does a panel just opened by a request, without a click.
  tk.options.reveal_panel = P::properties;
  (void)tk.frame(m, ImVec2(-1, -1), false);
  tk.options.reveal_panel.reset();
  EXPECT_EQ(anchor_of_drop(), P::properties);
}

TEST(DockFrame, ARevealedPanelInAColumnOfIconsOpensItsFlyout) {
  Toolkit tk;
  dock::DockModel icons =
      model(hsplit(tabs({P::canvas}), dock::testing::dock(dock::ColumnSide::End, {{{P::layers}, {P::properties}}})));
  std::get<dock::node::Dock>(icons.root->split()->second->v).columns[0].iconic = true;
  (void)tk.frame(icons, ImVec2(-1, -1), false);
  EXPECT_FALSE(tk.state.flyout);
  tk.options.reveal_panel = P::properties;
  (void)tk.frame(icons, ImVec2(-1, -1), false);
  tk.options.reveal_panel.reset();
  EXPECT_EQ(tk.state.flyout, P::properties);
  const DockFrameOutput shown = tk.frame(icons, ImVec2(-1, -1), false);
  EXPECT_NE(find(shown.bodies, P::properties), nullptr);
}

TEST(DockFrame, TheTabMenuFloatsOrClosesThePanel) {
  Toolkit tk;
  const dock::DockModel m = dock::default_dock_layout();
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const ImVec2 tab = centre(find(first.tabs, P::layers)->rect);
  const auto choose = [&](float dy) {
    tk.frame(m, tab, false);
    tk.frame(m, tab, true, 1);
    tk.frame(m, tab, false, 1);
    const ImVec2 entry(tab.x + 30, tab.y + dy);
    std::vector<DockChange> all;
    for (bool down : {false, true, false}) {
      const DockFrameOutput o = tk.frame(m, entry, down);
      all.insert(all.end(), o.changes.begin(), o.changes.end());
    }
    return all;
  };
  // Float, Move Panel to Group, Close: the window opens 24 points below and right of the
  // tab, pushed back onto the screen where it would leave it (this tab is at the right).
  std::vector<DockChange> changes = choose(16);
  ASSERT_EQ(changes.size(), 1u);
  const auto* floated = std::get_if<change::Float>(&changes[0]);
  ASSERT_NE(floated, nullptr);
  const dock::ScreenRect& tab_rect = find(first.tabs, P::layers)->rect;
  EXPECT_FLOAT_EQ(floated->rect.y, tab_rect.min_y + 24);
  EXPECT_LT(floated->rect.x, tab_rect.min_x + 24);
  EXPECT_FLOAT_EQ(floated->rect.x + floated->rect.width, tk.area.max_x);
  changes = choose(16 + 2 * ImGui::GetFrameHeight());
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], DockChange(change::Close{P::layers}));
}

// A panel's content drawn the way the panels draw theirs: a region filling the body that
// holds `rows` rows of 20 points.
void rows_in_a_region(const dock::ScreenRect& body, int rows) {
  ImGui::SetCursorScreenPos(ImVec2(body.min_x, body.min_y));
  if (ImGui::BeginChild("panel-list", ImVec2(body.width(), body.height()), false, ImGuiWindowFlags_NoBackground))
    for (int i = 0; i < rows; ++i) ImGui::Dummy(ImVec2(100, 20));
  ImGui::EndChild();
}

TEST(DockFrame, APanelWithLittleToShowFloatsNoTallerThanItsContentNeeds) {
  Toolkit tk;
  int rows = 6;
  tk.callbacks.show_content = [&](dock::Panel p, const dock::ScreenRect& body) {
    if (p == P::layers) rows_in_a_region(body, rows);
  };
  tk.callbacks.own_window = [](dock::Panel p) { return p == P::canvas; };
  const dock::DockModel m = dock::default_dock_layout();
  const auto float_by_menu = [&] {
    const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
    const ImVec2 tab = centre(find(first.tabs, P::layers)->rect);
    tk.frame(m, tab, false);
    tk.frame(m, tab, true, 1);
    tk.frame(m, tab, false, 1);
    std::vector<DockChange> all;
    for (bool down : {false, true, false}) {
      const DockFrameOutput o = tk.frame(m, ImVec2(tab.x + 30, tab.y + 16), down);
      all.insert(all.end(), o.changes.begin(), o.changes.end());
    }
    EXPECT_EQ(all.size(), 1u);
    const auto* floated = all.empty() ? nullptr : std::get_if<change::Float>(&all[0]);
    return floated ? floated->rect.height : -1.0f;
  };
  // Six rows with the spacing between them, and the floating strip and tab bar above.
  const float content = 6 * 20 + 5 * ImGui::GetStyle().ItemSpacing.y;
  EXPECT_FLOAT_EQ(float_by_menu(), content + 40);
  EXPECT_EQ(tk.state.measured(P::layers), (dock::MeasuredSize{dock::kMeasuredShort, content}));
  // A list longer than its body fills it: the panel floats at the usual 320.
  rows = 60;
  EXPECT_FLOAT_EQ(float_by_menu(), 320);
  EXPECT_EQ(tk.state.measured(P::layers)->kind, 0u);
  // The canvas draws in a window of its own: nothing is measured for it.
  EXPECT_FALSE(tk.state.measured(P::canvas));
}

TEST(DockFrame, TheGroupMenuFloatsTheGroupAtItsSize) {
  Toolkit tk;
  const dock::DockModel m = model(hsplit(tabs({P::canvas}), tabs({P::layers, P::properties})));
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const dock::ScreenRect props = find(first.tabs, P::properties)->rect;
  const dock::ScreenRect body = find(first.bodies, P::layers)->rect;
  const ImVec2 grip(props.max_x + 30, centre(props).y);
  tk.frame(m, grip, false);
  tk.frame(m, grip, true, 1);
  tk.frame(m, grip, false, 1);
  // Close Tab Group, then Float Tab Group.
  const ImVec2 entry(grip.x + 30, grip.y + 16 + ImGui::GetFrameHeight());
  std::vector<DockChange> changes;
  for (bool down : {false, true, false}) {
    const DockFrameOutput o = tk.frame(m, entry, down);
    changes.insert(changes.end(), o.changes.begin(), o.changes.end());
  }
  ASSERT_EQ(changes.size(), 1u);
  const auto* moved = std::get_if<change::MoveGroup>(&changes[0]);
  ASSERT_NE(moved, nullptr);
  const auto* floated = std::get_if<dock::target::Float>(&moved->to);
  ASSERT_NE(floated, nullptr);
  // As tall as the whole group, which leaves no room below: it stays at the frame's top.
  ASSERT_TRUE(floated->rect);
  EXPECT_FLOAT_EQ(floated->rect->height, body.max_y - props.min_y);
  EXPECT_FLOAT_EQ(floated->rect->width, body.width());
  EXPECT_FLOAT_EQ(floated->rect->y, tk.area.min_y);
}

TEST(DockFrame, FloatingGroupsMoveByTheirBarAndClose) {
  Toolkit tk;
  dock::DockModel m = dock::default_dock_layout();
  ASSERT_TRUE(dock::apply_dock_change(m, change::Float{P::layers, {400, 300, 300, 200}}, {}));
  ObservedControls seen;
  observe_frame_start(seen);
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  stop_observing(seen);
  ASSERT_NE(find(first.tabs, P::layers), nullptr);
  EXPECT_EQ(find(first.bodies, P::layers)->rect.min_x, 400);
  // A control client finds the bar and its close button by their names.
  std::vector<std::string> named;
  for (const ObservedElement& e : seen.observed)
    if (e.role == "button") named.push_back(e.label);
  EXPECT_EQ(named, (std::vector<std::string>{"Move panel window", "Close panel window"}));

  // Dragged by its bar (the strip above its tab) the window moves with the pointer, one
  // move a frame, and stays where it was let go.
  const ImVec2 bar(450, 305);
  dock::DockModel moved = m;
  const auto frames = tk.drag_applied(moved, bar, ImVec2(bar.x + 100, bar.y + 50));
  std::size_t moving_frames = 0;
  for (const auto& changes : frames) {
    ASSERT_LE(changes.size(), 1u);
    if (!changes.empty()) ++moving_frames;
  }
  EXPECT_GE(moving_frames, 3u);
  EXPECT_EQ(moved.floating[0].rect, (dock::DockRect{500, 350, 300, 200}));
  // Every frame of the drag queues its move, one where the pointer rests too.
  const ImVec2 grab(bar.x + 100, bar.y + 50), rest(grab.x + 30, grab.y);
  tk.frame_applied(moved, grab, false);
  tk.frame_applied(moved, grab, true);
  tk.frame_applied(moved, rest, true);
  const DockFrameOutput resting = tk.frame_applied(moved, rest, true);
  EXPECT_EQ(resting.changes, (std::vector<DockChange>{change::MoveFloating{P::layers, moved.floating[0].rect}}));
  tk.frame_applied(moved, rest, false);

  // The bar's close button at its right end closes the window.
  const std::vector<DockChange> closed = tk.drag(m, ImVec2(695, 305), ImVec2(695, 305));
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0], DockChange(change::CloseWindow{P::layers}));
}

// A window moved by its bar docks as tabs on a tab bar of the main area or into a group
// of another window, shown while it moves; anywhere else, or with Ctrl held, it only moves.
TEST(DockFrame, AWindowMovedByItsBarDocksOnATabBarOrAnotherWindow) {
  Toolkit tk;
  ImGuiIO& io = ImGui::GetIO();
  dock::DockModel m = dock::default_dock_layout();
  ASSERT_TRUE(dock::apply_dock_change(m, change::Float{P::layers, {400, 300, 300, 200}}, {}));
  ASSERT_TRUE(dock::apply_dock_change(m, change::Float{P::toolSets, {100, 500, 250, 200}}, {}));
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const dock::ScreenRect props = find(first.tabs, P::properties)->rect;
  const ImVec2 props_bar(props.max_x + 20, centre(props).y);
  const ImVec2 canvas = centre(find(first.bodies, P::canvas)->rect);
  const ImVec2 tools = centre(find(first.bodies, P::toolSets)->rect);
  const ImVec2 grab(450, 305);
  const auto moved_to = [&](ImVec2 to) {  // kept inside the area
    return dock::DockRect{std::min(400 + to.x - grab.x, tk.area.max_x - 300), 300 + to.y - grab.y, 300, 200};
  };
  struct Case {
    ImVec2 to;
    bool ctrl;
    std::optional<DockChange> docked;  // else it only moves
  };
  const Case cases[] = {
      {props_bar, false, change::MoveWindow{P::layers, dock::target::At{P::properties, placement::Tab{}}}},
      {canvas, false, std::nullopt},
      {tools, false, change::MoveWindow{P::layers, dock::target::At{P::toolSets, placement::Split{dock::DockZone::Center}}}},
      {props_bar, true, std::nullopt},
  };
  for (const Case& c : cases) {
    io.KeyCtrl = c.ctrl;
    io.KeyMods = c.ctrl ? ImGuiKeyModFlags_Ctrl : ImGuiKeyModFlags_None;
    // The window follows the pointer frame by frame, as the program applies the moves.
    dock::DockModel now = m;
    const auto step = [&](ImVec2 at, bool down) {
      DockFrameOutput o = tk.frame(now, at, down);
      for (const DockChange& change : o.changes) EXPECT_TRUE(dock::apply_dock_change(now, change, {}));
      return o;
    };
    step(grab, false);
    io.MouseClickedTime[0] = -1e9;  // each press a first click: no double click on the bar
    step(grab, true);
    step(ImVec2((grab.x + c.to.x) / 2, (grab.y + c.to.y) / 2), true);
    const DockFrameOutput held = step(c.to, true);
    for (const DockChange& change : held.changes) EXPECT_TRUE(std::holds_alternative<change::MoveFloating>(change));
    EXPECT_EQ(held.previewed_panel == P::layers, c.docked.has_value()) << c.to.x << "," << c.to.y;
    const std::vector<DockChange> let_go = step(c.to, false).changes;
    if (c.docked) {
      ASSERT_FALSE(let_go.empty());
      EXPECT_EQ(let_go.back(), *c.docked) << c.to.x << "," << c.to.y;
    } else {
      ASSERT_EQ(now.floating.size(), 2u);
      EXPECT_EQ(now.floating[0].rect, moved_to(c.to)) << c.to.x << "," << c.to.y;
    }
  }
  io.KeyCtrl = false;
  io.KeyMods = ImGuiKeyModFlags_None;
}

// A window held by its bar where it would dock is drawn translucent, so the place shows
// through it; held anywhere else it is opaque.
TEST(DockFrame, AWindowHeldWhereItWouldDockLetsThatPlaceShowThrough) {
  Toolkit tk;
  dock::DockModel m = dock::default_dock_layout();
  ASSERT_TRUE(dock::apply_dock_change(m, change::Float{P::layers, {400, 300, 300, 200}}, {}));
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const dock::ScreenRect props = find(first.tabs, P::properties)->rect;
  const ImVec2 props_bar(props.max_x + 20, centre(props).y);
  const ImVec2 canvas = centre(find(first.bodies, P::canvas)->rect);
  const ImVec2 grab(450, 305);
  const std::string name = "##qz_float" + std::to_string(static_cast<int>(P::layers));
  const auto opacity = [&] {  // the most opaque point the window draws
    const ImGuiWindow* w = ImGui::FindWindowByName(name.c_str());
    unsigned most = 0;
    if (w)
      for (const ImDrawVert& v : w->DrawList->VtxBuffer) most = std::max(most, unsigned(v.col >> IM_COL32_A_SHIFT) & 0xFF);
    return most;
  };
  tk.frame_applied(m, grab, false);
  ImGui::GetIO().MouseClickedTime[0] = -1e9;
  tk.frame_applied(m, grab, true);
  EXPECT_EQ(opacity(), 255u);
  for (const auto& [to, alpha] : {std::pair{props_bar, 191u}, std::pair{canvas, 255u}}) {
    for (int i = 0; i < 3; ++i) tk.frame_applied(m, to, true);  // the window follows, then shows what the last frame found
    EXPECT_EQ(opacity(), alpha) << to.x << "," << to.y;
  }
  tk.frame_applied(m, canvas, false);
}

// With Ctrl held a dragged tab or group is offered no target: nothing shows where it
// would land, and let go it floats; its ghost still follows the pointer.
// A tab taken from the middle of its group floats with the pointer where it held the
// group, not the tab: the panel opens where the group stood under the pointer.
TEST(DockFrame, AFloatedTabKeepsThePointersPlaceInItsGroup) {
  Toolkit tk;
  ImGuiIO& io = ImGui::GetIO();
  const dock::DockModel m = model(hsplit(tabs({P::canvas}), tabs({P::layers, P::properties})));
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const dock::ScreenRect group_start = find(first.tabs, P::layers)->rect;
  const dock::ScreenRect props = find(first.tabs, P::properties)->rect;
  const dock::ScreenRect canvas = find(first.bodies, P::canvas)->rect;
  const ImVec2 from = centre(props), to = centre(canvas);
  io.KeyCtrl = true;  // no docking target: let go, it floats
  io.KeyMods = ImGuiKeyModFlags_Ctrl;
  tk.frame(m, from, false);
  tk.frame(m, from, true);
  tk.frame(m, ImVec2((from.x + to.x) / 2, (from.y + to.y) / 2), true);
  tk.frame(m, to, true);
  const std::vector<DockChange> let_go = tk.frame(m, to, false).changes;
  io.KeyCtrl = false;
  io.KeyMods = ImGuiKeyModFlags_None;
  ASSERT_EQ(let_go.size(), 1u);
  const auto* floated = std::get_if<change::Float>(&let_go[0]);
  ASSERT_NE(floated, nullptr);
  ASSERT_GT(floated->rect.width, from.x - group_start.min_x);
  EXPECT_FLOAT_EQ(floated->rect.x, to.x - (from.x - group_start.min_x));
  EXPECT_FLOAT_EQ(floated->rect.y, to.y - (from.y - group_start.min_y));
}

TEST(DockFrame, CtrlKeepsATabOrGroupDragFromDocking) {
  Toolkit tk;
  ImGuiIO& io = ImGui::GetIO();
  const dock::DockModel m = model(hsplit(tabs({P::canvas}), tabs({P::layers, P::properties})));
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const dock::ScreenRect props = find(first.tabs, P::properties)->rect;
  const dock::ScreenRect canvas = find(first.bodies, P::canvas)->rect;
  const ImVec2 to(canvas.min_x + 10, centre(canvas).y);  // beside the canvas, where it would split
  for (const ImVec2 from : {centre(props), ImVec2(props.max_x + 30, centre(props).y)}) {
    for (const bool ctrl : {false, true}) {
      io.KeyCtrl = ctrl;
      io.KeyMods = ctrl ? ImGuiKeyModFlags_Ctrl : ImGuiKeyModFlags_None;
      tk.frame(m, from, false);
      tk.frame(m, from, true);
      tk.frame(m, ImVec2((from.x + to.x) / 2, (from.y + to.y) / 2), true);
      EXPECT_EQ(tk.frame(m, to, true).previewed_panel.has_value(), !ctrl);
      const std::vector<DockChange> let_go = tk.frame(m, to, false).changes;
      ASSERT_EQ(let_go.size(), 1u);
      const bool floats = std::holds_alternative<change::Float>(let_go[0]) ||
                          (std::holds_alternative<change::MoveGroup>(let_go[0]) &&
                           std::holds_alternative<dock::target::Float>(std::get<change::MoveGroup>(let_go[0]).to));
      EXPECT_EQ(floats, ctrl) << "from " << from.x << (ctrl ? " with Ctrl" : "");
    }
  }
  io.KeyCtrl = false;
  io.KeyMods = ImGuiKeyModFlags_None;
}

TEST(DockFrame, ADragEndsWhenTheLayoutChangesBehindItOrADialogOpens) {
  Toolkit tk;
  const dock::DockModel m = dock::default_dock_layout();
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const ImVec2 tab = centre(find(first.tabs, P::properties)->rect);
  tk.frame(m, tab, false);
  tk.frame(m, tab, true);
  tk.frame(m, ImVec2(tab.x - 200, tab.y), true);
  ASSERT_TRUE(tk.state.drag);
  dock::DockModel changed = m;
  ASSERT_TRUE(dock::apply_dock_change(changed, change::Close{P::layers}, {}));
  tk.frame(changed, ImVec2(tab.x - 300, tab.y), true);
  EXPECT_FALSE(tk.state.drag);
  EXPECT_TRUE(tk.frame(changed, ImVec2(tab.x - 300, tab.y), false).changes.empty());

  // A model that has not taken the drag's own changes yet is no change behind it: a
  // window moved by its bar keeps moving while its moves wait to be applied.
  dock::DockModel floating = m;
  ASSERT_TRUE(dock::apply_dock_change(floating, change::Float{P::layers, {400, 300, 300, 200}}, {}));
  tk.frame(floating, ImVec2(-1, -1), false);
  const std::vector<DockChange> moves = tk.drag(floating, ImVec2(450, 305), ImVec2(550, 355));
  EXPECT_GE(moves.size(), 3u);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back(), DockChange(change::MoveFloating{P::layers, {500, 350, 300, 200}}));

  // A dialog coming up ends the drag too, and while it is up the tabs take no clicks.
  tk.frame(m, tab, false);
  tk.frame(m, tab, true);
  tk.frame(m, ImVec2(tab.x - 200, tab.y), true);
  ASSERT_TRUE(tk.state.drag);
  tk.options.input_blocked = true;
  EXPECT_TRUE(tk.drag(m, ImVec2(tab.x - 200, tab.y), ImVec2(tab.x - 300, tab.y)).empty());
  EXPECT_FALSE(tk.state.drag);
  const dock::DockModel two = model(hsplit(tabs({P::canvas}), tabs({P::layers, P::properties})));
  const ImVec2 second = centre(find(tk.frame(two, ImVec2(-1, -1), false).tabs, P::properties)->rect);
  EXPECT_TRUE(tk.drag(two, second, second).empty());
}

TEST(DockFrame, LosingTheWindowsFocusEndsADragWithoutADrop) {
  Toolkit tk;
  const dock::DockModel m = dock::default_dock_layout();
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const ImVec2 from = centre(find(first.tabs, P::layers)->rect), to = centre(find(first.tabs, P::toolSets)->rect);
  std::vector<DockChange> changes;
  const auto keep = [&](const DockFrameOutput& o) { changes.insert(changes.end(), o.changes.begin(), o.changes.end()); };
  keep(tk.frame(m, from, false));
  keep(tk.frame(m, from, true));
  keep(tk.frame(m, ImVec2((from.x + to.x) / 2, from.y), true));
  EXPECT_TRUE(tk.state.drag);
  report_window_focus(false);
  keep(tk.frame(m, to, true));
  EXPECT_FALSE(tk.state.drag);
  report_window_focus(true);
  keep(tk.frame(m, to, true));
  keep(tk.frame(m, to, false));
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(tk.state.drag) << "the held button starts no drag again";
  // The loss shows in the first frame told of it, and only there.
  report_window_focus(false);
  (void)tk.frame(m, ImVec2(-1, -1), false);
  EXPECT_TRUE(window_focus_lost()) << "asked again in the same frame";
  (void)tk.frame(m, ImVec2(-1, -1), false);
  EXPECT_FALSE(window_focus_lost());
  report_window_focus(true);
}

TEST(DockFrame, BadInputDrawsNothing) {
  Toolkit tk;
  struct Case {
    const char* what;
    dock::DockModel model;
    float tab_bar;
    std::uint8_t status;
  };
  const std::vector<Case> cases = {
      {"panel twice", model(hsplit(tabs({P::layers}), tabs({P::layers}))), 26, 1},
      {"style size", dock::default_dock_layout(), 5000, 5},
  };
  for (const Case& c : cases) {
    tk.style = program_dock_style();
    tk.style.tab_bar_height = c.tab_bar;
    const DockFrameOutput out = tk.frame(c.model, ImVec2(-1, -1), false);
    EXPECT_EQ(out.status, c.status) << c.what;
    EXPECT_TRUE(out.tabs.empty() && out.bodies.empty()) << c.what;
  }
  struct HugeHost : dock::PanelHost {
    dock::SizeLimits panel_size_limits(dock::Panel) const override { return {0, 0, 2'000'000, 100}; }
    dock::PanelFlags panel_flags(dock::Panel) const override { return dock::panel_flags_from(false, true); }
  } huge;
  tk.style = program_dock_style();
  tk.callbacks.host = &huge;
  EXPECT_EQ(tk.frame(dock::default_dock_layout(), ImVec2(-1, -1), false).status, 5);
}

TEST(DockFrame, AReleaseOverNothingFloatsThePanel) {
  const dock::AppPanelHost host;
  const dock::DockModel m = dock::default_dock_layout();
  const dock::DockStyle style = dock::default_dock_style({});
  const TabDrag drag{P::layers, {10, 10}, {300, 200}};
  const auto c = tab_drop_change(m, drag, {500, 400}, {}, style, host, false);
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, DockChange(change::Float{P::layers, {480, 390, 300, 200}}));
  EXPECT_FALSE(tab_drop_change(m, drag, {500, 400}, {}, style, host, true)) << "locked";
  EXPECT_FALSE(tab_drop_change(m, TabDrag{P::canvas, {10, 10}}, {500, 400}, {}, style, host, false));
  // A group floats where its ghost was: its own size, held where it was grabbed, inside the area.
  const TabDrag group{P::layers, {110, 110}, {300, 200}, true, false, {100, 100, 300, 250}, {P::layers}};
  const dock::ScreenRect area{0, 0, 1200, 800};
  EXPECT_EQ(tab_drop_change(m, group, {500, 400}, {}, style, host, false, &area),
            DockChange(change::MoveGroup{P::layers, dock::target::Float{dock::DockRect{490, 390, 200, 150}}}));
  EXPECT_EQ(tab_drop_change(m, group, {1195, 400}, {}, style, host, false, &area),
            DockChange(change::MoveGroup{P::layers, dock::target::Float{dock::DockRect{1000, 390, 200, 150}}}));
  // A panel hangs from where its tab was taken, inside the area; with windows of its own
  // it may open past the area's edge.
  TabDrag taken = drag;
  taken.grab = {40, 12};
  EXPECT_EQ(tab_drop_change(m, taken, {500, 400}, {}, style, host, false, &area),
            DockChange(change::Float{P::layers, {460, 388, 300, 200}}));
  EXPECT_EQ(tab_drop_change(m, taken, {1195, 790}, {}, style, host, false, &area),
            DockChange(change::Float{P::layers, {900, 600, 300, 200}}));
  EXPECT_EQ(tab_drop_change(m, taken, {1195, 790}, {}, style, host, false, &area, true),
            DockChange(change::Float{P::layers, {1155, 778, 300, 200}}));
}

TEST(DockFrame, AGroupDroppedOnItselfStaysUnlessItsWindowFloats) {
  Toolkit tk;
  const dock::DockModel docked = model(hsplit(tabs({P::canvas}), tabs({P::layers, P::properties})));
  const dock::DockModel floating = model(tabs({P::canvas}), {window(tabs({P::layers, P::properties}), {400, 300, 300, 200})});
  for (const dock::DockModel* m : {&docked, &floating}) {
    const DockFrameOutput first = tk.frame(*m, ImVec2(-1, -1), false);
    const dock::ScreenRect props = find(first.tabs, P::properties)->rect;
    const dock::ScreenRect body = find(first.bodies, P::layers)->rect;
    const ImVec2 grip(props.max_x + 30, centre(props).y);
    // Near its own left edge, where another group would split.
    const std::vector<DockChange> changes = tk.drag(*m, grip, ImVec2(body.min_x + 10, centre(body).y));
    if (m == &docked) {
      EXPECT_TRUE(changes.empty());
      continue;
    }
    // The floating group moves with the pointer, as its ghost did.
    const float dx = body.min_x + 10 - grip.x, dy = centre(body).y - grip.y;
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], DockChange(change::MoveGroup{
                              P::layers, dock::target::Float{dock::DockRect{body.min_x + dx, props.min_y + dy,
                                                                            body.width(), body.max_y - props.min_y}}}));
  }
}

TEST(DockColumns, BarsIconsAndFlyouts) {
  Toolkit tk;
  dock::DockModel m = model(hsplit(hsplit(tabs({P::externalReferences}), tabs({P::canvas})),
                                   dock::testing::dock(dock::ColumnSide::End, {{{P::layers, P::properties}}})));
  // The collapse button at the outer end of the column's bar turns it to icons.
  std::vector<DockChange> changes = tk.drag(m, ImVec2(tk.area.max_x - 9, tk.area.min_y + 7),
                                            ImVec2(tk.area.max_x - 9, tk.area.min_y + 7));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], DockChange(change::SetIconic{P::layers, true}));

  auto& column = std::get<dock::node::Dock>(m.root->split()->second->v).columns[0];
  column.iconic = true;
  // Each icon is painted by the application into the icon's square inside its slot.
  std::vector<std::pair<dock::Panel, dock::ScreenRect>> painted;
  tk.callbacks.draw_icon = [&](dock::Panel q, const dock::ScreenRect& r) { return painted.emplace_back(q, r), true; };
  const DockFrameOutput icons = tk.frame(m, ImVec2(-1, -1), false);
  const dock::ScreenRect layers = find(icons.tabs, P::layers)->rect;
  const dock::ScreenRect props = find(icons.tabs, P::properties)->rect;
  ASSERT_EQ(painted.size(), 2u);
  EXPECT_EQ(painted[0].first, P::layers);
  EXPECT_EQ(painted[1].first, P::properties);
  EXPECT_TRUE(painted[0].second.min_x >= layers.min_x && painted[0].second.max_x <= layers.max_x &&
              painted[0].second.min_y >= layers.min_y && painted[0].second.max_y <= layers.max_y);
  EXPECT_FLOAT_EQ(layers.width(), tk.style.iconic_min_width);
  EXPECT_FLOAT_EQ(props.min_y, layers.max_y);
  EXPECT_EQ(find(icons.bodies, P::layers), nullptr);

  // A click on an icon shows the panel in a flyout beside the column and activates it;
  // a press elsewhere closes it.
  changes = tk.drag(m, centre(props), centre(props));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], DockChange(change::Activate{P::properties}));
  EXPECT_EQ(tk.state.flyout, P::properties);
  const DockFrameOutput open = tk.frame(m, ImVec2(-1, -1), false);
  const ShownPanel* body = find(open.bodies, P::properties);
  ASSERT_NE(body, nullptr);
  EXPECT_LE(body->rect.max_x, layers.min_x);
  EXPECT_NEAR(body->rect.width(), column.width, 0.5f);
  // However low its group's stored height, the flyout keeps room for the least panel.
  column.groups[0].height = 10.0f;
  const ShownPanel* low = find(tk.frame(m, ImVec2(-1, -1), false).bodies, P::properties);
  ASSERT_NE(low, nullptr);
  EXPECT_NEAR(low->rect.height(), tk.style.min_panel_extent, 1.0f);
  column.groups[0].height.reset();
  tk.drag(m, ImVec2(300, 400), ImVec2(300, 400));
  EXPECT_FALSE(tk.state.flyout);
  // A press on its group's icons keeps it; one on the column below them closes it.
  tk.drag(m, centre(props), centre(props));
  ASSERT_EQ(tk.state.flyout, P::properties);
  tk.drag(m, centre(layers), centre(layers));
  EXPECT_EQ(tk.state.flyout, P::layers);
  const ImVec2 below(centre(props).x, props.max_y + 40);
  tk.drag(m, below, below);
  EXPECT_FALSE(tk.state.flyout);
  // Clicked twice, the icon closes its flyout again and queues nothing more.
  tk.drag(m, centre(layers), centre(layers));
  ASSERT_EQ(tk.state.flyout, P::layers);
  EXPECT_TRUE(tk.drag(m, centre(layers), centre(layers)).empty());
  EXPECT_FALSE(tk.state.flyout);

  // A tab dropped on the icons joins their group.
  const ImVec2 xrefs = centre(find(icons.tabs, P::externalReferences)->rect);
  changes = tk.drag(m, xrefs, centre(layers));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], DockChange(change::Move{P::externalReferences, P::layers, placement::Split{dock::DockZone::Center}}));

  // The program offers no window-edge band: along the bottom of the area, and beside the
  // canvas, a drop goes to the canvas's own side.
  const dock::ScreenRect canvas = find(icons.bodies, P::canvas)->rect;
  for (const ImVec2 at : {ImVec2(centre(canvas).x, tk.area.max_y - 6), ImVec2(canvas.max_x - 3, centre(canvas).y)}) {
    changes = tk.drag(m, xrefs, at);
    ASSERT_EQ(changes.size(), 1u);
    const auto* move = std::get_if<change::Move>(&changes[0]);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->anchor, P::canvas);
    EXPECT_FALSE(std::holds_alternative<placement::Edge>(move->placement));
  }
}

TEST(DockColumns, ColumnsMoveByTheirBarUnlessTheLayoutIsLocked) {
  Toolkit tk;
  dock::DockModel m = model(hsplit(tabs({P::canvas}), dock::testing::dock(dock::ColumnSide::End,
                                                                          {{{P::layers}}, {{P::properties}}})));
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const dock::ScreenRect props = find(first.bodies, P::properties)->rect;
  const dock::ScreenRect layers = find(first.bodies, P::layers)->rect;
  ASSERT_LT(props.max_x, layers.min_x + 1);  // the end side grows leftwards
  const ImVec2 bar(props.min_x + 30, tk.area.min_y + 7);
  const ImVec2 onto(layers.max_x - 20, centre(layers).y);
  std::vector<DockChange> changes = tk.drag(m, bar, onto);
  ASSERT_EQ(changes.size(), 1u);
  const auto* moved = std::get_if<change::MoveColumn>(&changes[0]);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->panel, P::properties);
  // A double click on the bar collapses the column, also when the layout is locked; a
  // locked column does not move, and its icons open flyouts but do not move either.
  tk.options.locked = true;
  const auto pause = [&] {  // longer than a double click
    for (int i = 0; i < 30; ++i) tk.frame(m, ImVec2(-1, -1), false);
  };
  pause();
  EXPECT_TRUE(tk.drag(m, bar, onto).empty());
  pause();
  tk.frame(m, bar, true);
  tk.frame(m, bar, false);
  changes = tk.frame(m, bar, true).changes;
  tk.frame(m, bar, false);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], DockChange(change::SetIconic{P::properties, true}));
  std::get<dock::node::Dock>(m.root->split()->second->v).columns[1].iconic = true;
  const DockFrameOutput icons = tk.frame(m, ImVec2(-1, -1), false);
  const ImVec2 icon = centre(find(icons.tabs, P::properties)->rect);
  EXPECT_TRUE(tk.drag(m, icon, ImVec2(300, 300)).empty());
  EXPECT_FALSE(tk.state.flyout);
  tk.drag(m, icon, icon);
  EXPECT_EQ(tk.state.flyout, P::properties);
}

TEST(DockColumns, IconsAndGripsFloatHeldWhereThePointerTookThem) {
  Toolkit tk;
  ImGuiIO& io = ImGui::GetIO();
  dock::DockModel m = model(hsplit(tabs({P::canvas}), dock::testing::dock(dock::ColumnSide::End, {{{P::layers}}})));
  auto& column = std::get<dock::node::Dock>(m.root->split()->second->v).columns[0];
  column.iconic = true;
  column.groups[0].height = 100.0f;
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const dock::ScreenRect slot = find(first.tabs, P::layers)->rect;
  const ImVec2 to = centre(find(first.bodies, P::canvas)->rect);
  const auto let_go = [&](ImVec2 from) {
    io.KeyCtrl = true;  // no docking target: let go, it floats
    io.KeyMods = ImGuiKeyModFlags_Ctrl;
    tk.frame(m, from, false);
    tk.frame(m, from, true);
    tk.frame(m, ImVec2((from.x + to.x) / 2, (from.y + to.y) / 2), true);
    tk.frame(m, to, true);
    std::vector<DockChange> out = tk.frame(m, to, false).changes;
    io.KeyCtrl = false;
    io.KeyMods = ImGuiKeyModFlags_None;
    return out;
  };
  // One icon: the column's width and a docked panel's 320 points, whatever its group's
  // stored height, hanging from where its icon was taken.
  const ImVec2 icon(slot.min_x + 10, slot.min_y + 12);
  std::vector<DockChange> changes = let_go(icon);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], DockChange(change::Float{P::layers, {to.x - 10, to.y - 12, column.width, 320}}));
  // The grip: the group at its flyout's size, held where the pointer took it.
  const ImVec2 grip(slot.min_x + 10, slot.min_y + 2);
  changes = let_go(grip);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], DockChange(change::MoveGroup{
                            P::layers, dock::target::Float{dock::DockRect{to.x - 10, to.y - 2, column.width, 100}}}));
}

TEST(DockColumns, AStripAlongASideWithoutColumnsStartsANewDockThere) {
  Toolkit tk;
  const auto end_dock = [](std::vector<std::vector<std::vector<P>>> columns) {
    return model(hsplit(tabs({P::canvas}), dock::testing::dock(dock::ColumnSide::End, std::move(columns))));
  };
  const dock::DockModel shared = end_dock({{{P::layers, P::properties}}});
  const dock::DockModel lone = end_dock({{{P::layers}}, {{P::properties}}});
  const ImVec2 left_edge(tk.area.min_x + 10, 400);
  for (const auto& [m, moved] : {std::pair{&shared, DockChange(change::MovePanel{P::properties, dock::target::NewDock{dock::ColumnSide::Start}})},
                                 std::pair{&lone, DockChange(change::MoveGroup{P::properties, dock::target::NewDock{dock::ColumnSide::Start}})}}) {
    const ImVec2 tab = centre(find(tk.frame(*m, ImVec2(-1, -1), false).tabs, P::properties)->rect);
    tk.frame(*m, tab, false);
    tk.frame(*m, tab, true);
    EXPECT_EQ(tk.frame(*m, left_edge, true).previewed_panel, P::properties);
    EXPECT_EQ(tk.frame(*m, left_edge, false).changes, std::vector<DockChange>{moved});
  }
  // The side that has its columns offers no strip: the drop there is the ordinary one.
  const ImVec2 tab = centre(find(tk.frame(shared, ImVec2(-1, -1), false).tabs, P::properties)->rect);
  for (const DockChange& c : tk.drag(shared, tab, ImVec2(tk.area.max_x - 5, 400))) {
    const auto* mp = std::get_if<change::MovePanel>(&c);
    EXPECT_FALSE(mp && std::holds_alternative<dock::target::NewDock>(mp->to));
  }
}

TEST(DockColumns, AColumnTallerThanItsBodyScrolls) {
  Toolkit tk;
  const dock::DockModel m = model(hsplit(
      tabs({P::canvas}), dock::testing::dock(dock::ColumnSide::End, {{{P::layers}, {P::properties}, {P::externalReferences},
                                                                        {P::assistant}, {P::toolSets}}})));
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const dock::ScreenRect layers = find(first.tabs, P::layers)->rect;
  ASSERT_GT(find(first.bodies, P::toolSets)->rect.max_y, tk.area.max_y + 40);  // the groups need more room
  tk.wheel = -1;
  tk.frame(m, centre(layers), false);
  const DockFrameOutput down = tk.frame(m, centre(layers), false);
  const float moved = layers.min_y - find(down.tabs, P::layers)->rect.min_y;
  EXPECT_GT(moved, 0);
  // No further than the last group's bottom reaching the body's.
  for (int i = 0; i < 20; ++i) {
    tk.wheel = -1;
    tk.frame(m, centre(layers), false);
  }
  const DockFrameOutput end = tk.frame(m, ImVec2(-1, -1), false);
  EXPECT_NEAR(find(end.bodies, P::toolSets)->rect.max_y, tk.area.max_y, 0.5f);
}

TEST(DockColumns, AnEdgeDropThatWouldSqueezeTheGroupIsSized) {
  Toolkit tk;
  // Halving the canvas (598 wide, at least 300) would squeeze it: the dropped panel gets
  // its floating width and the divider beside the properties moves instead.
  const dock::DockModel m = model(hsplit(tabs({P::properties}), tabs({P::canvas})),
                                  {window(tabs({P::layers}), {700, 300, 240, 200})});
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const dock::ScreenRect canvas = find(first.bodies, P::canvas)->rect;
  const std::vector<DockChange> changes =
      tk.drag(m, centre(find(first.tabs, P::layers)->rect), ImVec2(canvas.min_x + 10, centre(canvas).y));
  ASSERT_EQ(changes.size(), 1u);
  const auto* move = std::get_if<change::Move>(&changes[0]);
  ASSERT_NE(move, nullptr);
  const auto* sized = std::get_if<placement::SplitSized>(&move->placement);
  ASSERT_NE(sized, nullptr);
  dock::DockModel after = m;
  ASSERT_TRUE(dock::apply_dock_change(after, changes[0], {}));
  const DockFrameOutput shown = tk.frame(after, ImVec2(-1, -1), false);
  EXPECT_NEAR(find(shown.bodies, P::canvas)->rect.width(), canvas.width(), 1.0f);
  EXPECT_NEAR(find(shown.bodies, P::layers)->rect.width(), 240, 1.0f);
}

TEST(DockColumns, AnEdgeDropWithNoRoomToGiveJoinsTheGroup) {
  Toolkit tk;
  tk.area = {0, 20, 800, 800};
  // Halving [layers, canvas] would squeeze the canvas, and the properties beside them
  // have no room to give: the drop joins the group, or, from that group, changes nothing.
  const dock::DockModel m = model(hsplit(tabs({P::properties}), tabs({P::layers, P::canvas}), {dock::SizeKind::FixedFirst, 230}),
                                  {window(tabs({P::toolSets}), {500, 500, 200, 150})});
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const dock::ScreenRect body = find(first.bodies, P::layers)->rect;
  const ImVec2 edge(body.min_x + 10, centre(body).y);
  EXPECT_EQ(tk.drag(m, centre(find(first.tabs, P::toolSets)->rect), edge),
            std::vector<DockChange>{DockChange(change::Move{P::toolSets, P::layers, placement::Split{dock::DockZone::Center}})});
  EXPECT_TRUE(tk.drag(m, centre(find(first.tabs, P::layers)->rect), edge).empty());
}

TEST(DockArea, ABrokenArrangementGivesTheDefaultWithANotice) {
  Toolkit tk;
  UiState s = default_ui_state();
  s.docking.layout =
      base::JsonValue(nlohmann::json::parse(R"({"root": {"Tabs": {"panels": ["canvas", "canvas"], "active": 0}}})"));
  DockGlue glue;
  DockAreaFrame shown;
  tk.step(ImVec2(-1, -1), false, [&] { shown = show_dock_area(glue, s, tk.area, false); });
  ASSERT_EQ(shown.notices.size(), 1u);
  EXPECT_EQ(shown.notices[0].rfind("Panel layout could not be restored: ", 0), 0u) << shown.notices[0];
  EXPECT_EQ(s.docking, default_workspace_for_kind(s.workspace));
  EXPECT_TRUE(shown.canvas);
}

TEST(DockArea, TheBarsSwitchesBringTheirPanelsAndTakeThemAway) {
  Toolkit tk;
  UiState s = default_ui_state();
  apply_workspace_kind(s, WorkspaceKind::Toolsets);
  DockGlue glue;
  DockAreaFrame shown;
  const auto frames = [&] {
    for (int i = 0; i < 2; ++i) {
      tk.step(ImVec2(-1, -1), false, [&] { shown = show_dock_area(glue, s, tk.area, false); });
      EXPECT_TRUE(shown.notices.empty()) << shown.notices.front();
    }
  };
  frames();
  ASSERT_NE(find(shown.tabs, P::toolSets), nullptr);
  s.show_toolsets = false;
  s.show_palettes = false;
  frames();
  EXPECT_EQ(find(shown.tabs, P::toolSets), nullptr);
  EXPECT_EQ(find(shown.tabs, P::layers), nullptr);
  EXPECT_EQ(find(shown.tabs, P::properties), nullptr);
  s.show_toolsets = true;
  s.show_palettes = true;
  frames();
  for (dock::Panel p : {P::toolSets, P::layers, P::properties}) EXPECT_NE(find(shown.tabs, p), nullptr);
  EXPECT_TRUE(s.show_toolsets && s.show_palettes);
}

TEST(DockArea, TabsShowTheirTitlesInTheInterfaceLanguage) {
  Toolkit tk;
  UiState s = default_ui_state();
  apply_workspace_kind(s, WorkspaceKind::Toolsets);
  DockGlue glue;
  const auto tab_width = [&](const char* code) {
    ScopedInterfaceLanguage language(code);
    DockAreaFrame shown;
    tk.step(ImVec2(-1, -1), false, [&] { shown = show_dock_area(glue, s, tk.area, false); });
    const ShownPanel* tab = find(shown.tabs, P::properties);
    return tab ? tab->rect.width() : 0.0f;
  };
  const float english = tab_width("en");
  ASSERT_GT(english, 0);
  float wider = 0;
  tk.step(ImVec2(-1, -1), false,
          [&] { wider = ImGui::CalcTextSize("Eigenschaften").x - ImGui::CalcTextSize("Properties").x; });
  // The tab is laid out for the text it shows.
  EXPECT_NEAR(tab_width("de") - english, wider, 1.0f);
}

TEST(DockArea, TheRibbonsFirstStartStaysUsable) {
  Toolkit tk;
  UiState s = default_ui_state();
  apply_workspace_kind(s, WorkspaceKind::Ribbon);
  ASSERT_TRUE(check_ui_state(s));
  DockGlue glue;
  for (int i = 0; i < 3; ++i) {
    DockAreaFrame shown;
    tk.step(ImVec2(-1, -1), false, [&] { shown = show_dock_area(glue, s, tk.area, false); });
    for (auto& n : shown.notices) ADD_FAILURE() << n;
    auto ok = check_ui_state(s);
    EXPECT_TRUE(ok) << i << ": " << ok.error();
  }
}

TEST(DockArea, ADropRearrangesTheRecordsWorkspace) {
  Toolkit tk;
  UiState s = default_ui_state();
  apply_workspace_kind(s, WorkspaceKind::Toolsets);
  DockGlue glue;
  DockAreaFrame shown;
  const auto frame = [&](ImVec2 mouse, bool down) {
    tk.step(mouse, down, [&] { shown = show_dock_area(glue, s, tk.area, false); });
    EXPECT_TRUE(shown.notices.empty()) << shown.notices.front();
  };
  frame(ImVec2(-1, -1), false);
  const ImVec2 tab = centre(find(shown.tabs, P::properties)->rect);
  const dock::ScreenRect canvas = *shown.canvas;
  frame(tab, false);
  frame(tab, true);
  frame(ImVec2(canvas.min_x + 40, centre(canvas).y), true);
  frame(ImVec2(canvas.min_x + 10, centre(canvas).y), true);
  frame(ImVec2(canvas.min_x + 10, centre(canvas).y), false);
  EXPECT_TRUE(shown.layout_changed);
  auto w = dock::dock_workspace_from_json(workspace_to_json(s.docking));
  ASSERT_TRUE(w) << w.error();
  const auto loc = dock::locate_panel(w->layout, P::properties);
  ASSERT_TRUE(loc);
  EXPECT_TRUE(std::holds_alternative<dock::location::Leaf>(*loc)) << "split off beside the canvas";
  // The next frame shows the new arrangement: the canvas is narrower.
  frame(ImVec2(-1, -1), false);
  EXPECT_LT(shown.canvas->width(), canvas.width());
}

}  // namespace
}  // namespace quodra::ui

namespace quodra::ui {
namespace {

TEST(DockFrame, AFocusedTabKeepsItsFocusOnlyThroughTheUsersOwnMoves) {
  Toolkit tk;
  const dock::DockModel m = model(hsplit(tabs({P::externalReferences}), tabs({P::layers, P::properties})));
  const DockFrameOutput first = tk.frame(m, ImVec2(-1, -1), false);
  const ImVec2 layers = centre(find(first.tabs, P::layers)->rect);
  const ImVec2 xrefs = centre(find(first.tabs, P::externalReferences)->rect);

  // A click gives the tab the focus; it is remembered with where its panel sits.
  EXPECT_TRUE(tk.drag(m, layers, layers).empty());
  tk.frame(m, ImVec2(-1, -1), false);
  ASSERT_TRUE(tk.state.tab_focus);
  EXPECT_EQ(tk.state.tab_focus->panel, P::layers);
  EXPECT_FALSE(tk.state.tab_focus->changes_queued);
  const ImGuiID id = tk.state.tab_focus_id;
  EXPECT_EQ(GImGui->NavId, id);

  // Moved by someone else: the tab lets go of the focus.
  dock::DockModel moved = m;
  ASSERT_TRUE(dock::apply_dock_change(moved, change::Move{P::layers, P::externalReferences, placement::Tab{}}, {}));
  tk.frame(moved, ImVec2(-1, -1), false);
  EXPECT_FALSE(tk.state.tab_focus);
  EXPECT_NE(GImGui->NavId, id);

  // Dragged by the user onto the other group's tabs: the drop's own move keeps the focus.
  const std::vector<DockChange> changes = tk.drag(m, layers, xrefs);
  ASSERT_EQ(changes.size(), 1u);
  ASSERT_TRUE(tk.state.tab_focus);
  EXPECT_TRUE(tk.state.tab_focus->changes_queued);
  dock::DockModel dropped = m;
  ASSERT_TRUE(dock::apply_dock_change(dropped, changes[0], {}));
  tk.frame(dropped, ImVec2(-1, -1), false);
  ASSERT_TRUE(tk.state.tab_focus);
  EXPECT_EQ(tk.state.tab_focus->panel, P::layers);
  EXPECT_EQ(GImGui->NavId, tk.state.tab_focus_id);
}

TEST(DockFrame, ABlockOfInputAsksForAFrameWhenItsFocusDelayRunsOut) {
  Toolkit tk;
  const dock::DockModel m = dock::default_dock_layout();
  EXPECT_FALSE(tk.frame(m, ImVec2(-1, -1), false).repaint_after);
  tk.options.input_blocked = true;
  const auto first = tk.frame(m, ImVec2(-1, -1), false).repaint_after;
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(*first, 0.2);
  const auto next = tk.frame(m, ImVec2(-1, -1), false).repaint_after;
  ASSERT_TRUE(next);
  EXPECT_LT(*next, *first);
  for (int i = 0; i < 20; ++i) tk.frame(m, ImVec2(-1, -1), false);
  EXPECT_FALSE(tk.frame(m, ImVec2(-1, -1), false).repaint_after) << "the delay has run out";
  EXPECT_FALSE(tk.state.blocked_since);
  tk.options.input_blocked = false;
  EXPECT_FALSE(tk.frame(m, ImVec2(-1, -1), false).repaint_after);
}

TEST(DockColumns, TheFrameReportsFlyoutsAndTheAutoCollapseSwitch) {
  Toolkit tk;
  dock::DockModel m = model(hsplit(tabs({P::canvas}), dock::testing::dock(dock::ColumnSide::End,
                                                                          {{{P::layers, P::properties}}})));
  std::get<dock::node::Dock>(m.root->split()->second->v).columns[0].iconic = true;
  const DockFrameOutput icons = tk.frame(m, ImVec2(-1, -1), false);
  EXPECT_TRUE(icons.events.empty());
  const ImVec2 props = centre(find(icons.tabs, P::properties)->rect);
  const ImVec2 layers = centre(find(icons.tabs, P::layers)->rect);
  std::vector<dock::DockEvent> events;
  const auto click = [&](ImVec2 at) {
    for (bool down : {false, true, false}) {
      const DockFrameOutput o = tk.frame(m, at, down);
      events.insert(events.end(), o.events.begin(), o.events.end());
    }
  };
  click(props);
  click(layers);
  click(ImVec2(300, 400));
  using E = dock::DockEvent;
  EXPECT_EQ(events, (std::vector<E>{{2, std::uint8_t(P::properties)}, {2, std::uint8_t(P::layers)}, {2, 255}}));

  // Enter on the focused column bar opens its menu; its second entry flips auto-closing
  // and tells the application.
  events.clear();
  std::get<dock::node::Dock>(m.root->split()->second->v).columns[0].iconic = false;
  tk.frame(m, ImVec2(-1, -1), false);
  const ImVec2 bar(tk.area.max_x - 120, tk.area.min_y + 7);
  click(bar);
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Enter] = 257;
  io.KeysDown[257] = true;
  tk.frame(m, bar, false);
  io.KeysDown[257] = false;
  tk.frame(m, bar, false);
  const bool before = tk.state.flyout_auto_close;
  click(ImVec2(bar.x + 30, bar.y + 16 + ImGui::GetFrameHeight()));
  EXPECT_NE(tk.state.flyout_auto_close, before);
  EXPECT_EQ(events, (std::vector<E>{{1, 255}}));
}

}  // namespace
}  // namespace quodra::ui
