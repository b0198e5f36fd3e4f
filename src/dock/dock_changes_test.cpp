/*
 * Runs changes through apply_dock_change and often compares the whole resulting tree or model with
 * an expected one, so side effects show up as well as the intended edit. The shorter tests fix a
 * few rules at a time, mostly through code(), which reduces the result to an error; one calls
 * take_content directly to look at what leaves the tree. The last test draws random changes from a
 * fixed seed and holds the model to three rules: it stays sound, a refusal leaves it unchanged,
 * and its laid-out leaves do not overlap.
 */
#include "dock/dock_changes.h"

#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "dock/dock_check.h"
#include "dock/dock_layout.h"
#include "dock/dock_place.h"
#include "dock/dock_reopen.h"
#include "dock/dock_test_models.h"
#include "dock/workspace.h"

namespace quodra::dock {
namespace {

using namespace testing;
using E = DockError;

// Success becomes None and the list of affected panels is dropped, so tests that need the list
// call apply_dock_change themselves. The policy is default-built, and under it no panel is pinned.
E code(DockModel& m, DockChange c) {
  auto r = apply_dock_change(m, std::move(c), {});
  return r ? E::None : r.error();
}

/// Canvas with layers and properties as two groups of an end dock, nothing on the left.
DockModel canvas_and_end_dock() {
  // The dock has one column with two groups, and FixedSecond gives its side of the split, the
  // second child, the 300.
  return model(hsplit(tabs({P::canvas}), dock(ColumnSide::End, {{{P::layers}, {P::properties}}}),
                      {SizeKind::FixedSecond, 300}));
}

TEST(DockChanges, OpenFindsItsPlace) {
  auto m = default_dock_layout();
  ASSERT_EQ(code(m, change::Open{P::assistant}), E::None);
  // The panel joins the dock group that holds layers, behind it, and the new tab is the active
  // one, index 1 of two tabs.
  const DockGroup* g = dock_group_at(m, *locate_panel(m, P::layers));
  EXPECT_EQ(g->panels, (std::vector<Panel>{P::layers, P::assistant}));
  EXPECT_EQ(g->active, 1u);

  // No dock at all: the panel takes the right quarter of the main area.
  m = model(tabs({P::canvas}));
  // open_anchor finds no dock group here and falls back to the right edge. The ratio is the first
  // child's share, so 0.75 for the canvas leaves 0.25 for layers.
  ASSERT_EQ(code(m, change::Open{P::layers}), E::None);
  EXPECT_EQ(*m.root, hsplit(tabs({P::canvas}), tabs({P::layers}), {SizeKind::Ratio, 0.75f}));

  // Already open: shown.
  m = model(tabs({P::canvas, P::layers}, 1));
  // Open turns into Activate, so the active index goes from 1 to 0.
  ASSERT_EQ(code(m, change::Open{P::canvas}), E::None);
  EXPECT_EQ(m.root->tabs()->active, 0u);

  // No main tree: the panel becomes it.
  m = model(std::nullopt, {window(tabs({P::layers}))});
  // Without a root open_anchor is not asked; apply_change makes the tabs itself, and the window
  // with layers plays no part.
  ASSERT_EQ(code(m, change::Open{P::canvas}), E::None);
  EXPECT_EQ(*m.root, tabs({P::canvas}));
}

TEST(DockChanges, RefusalsLeaveTheModel) {
  auto with_window = default_dock_layout();
  // The cases about a column, an iconic state and a sized split need a floating panel, because
  // those changes must fail in a window.
  with_window.floating.push_back(window(tabs({P::assistant})));
  struct Case { const char* what; DockChange c; E want; };
  // The wanted error is that of the first check to fail. The path of 64 also carries a bad ratio
  // of 5 and still reports LimitExceeded. The path 1, 0 goes to the root's second child and then
  // to its first, the canvas tabs, which are no split. razivOduz is closed in this layout, so it
  // serves as the missing panel. The last case succeeds: a main area without the canvas is
  // allowed.
  const std::vector<Case> cases = {
      {"move onto itself", change::Move{P::layers, P::layers, placement::Tab{}}, E::WrongKind},
      {"anchor closed", change::Move{P::layers, P::razivOduz, placement::Tab{}}, E::Missing},
      {"before from another container", change::Move{P::canvas, P::layers, placement::Tab{P::toolSets}}, E::Missing},
      {"path of 64", change::ResizeSplit{NodePath(64, 0), {SizeKind::Ratio, 5.0f}}, E::LimitExceeded},
      {"ratio 1.5", change::ResizeSplit{{}, {SizeKind::Ratio, 1.5f}}, E::BadValue},
      {"path to tabs", change::ResizeSplit{{1, 0}, {SizeKind::Ratio, 0.5f}}, E::Missing},
      {"float width 0", change::Float{P::layers, {100, 100, 0, 200}}, E::BadValue},
      {"close window of docked", change::CloseWindow{P::layers}, E::WrongKind},
      {"close closed", change::Close{P::razivOduz}, E::NotFound},
      {"column of floating", change::MoveColumn{P::assistant, target::NewDock{ColumnSide::Start}}, E::WrongKind},
      {"new end dock beside one", change::MoveGroup{P::toolSets, target::NewDock{ColumnSide::End}}, E::WrongKind},
      {"split beside docked", change::Move{P::canvas, P::layers, placement::Split{DockZone::Left}}, E::WrongKind},
      {"sized split without an ancestor", change::Move{P::layers, P::assistant, placement::SplitSized{DockZone::Right, {}, {}}},
       E::WrongKind},
      {"stack open of a tab", change::SetStackOpen{P::canvas, false}, E::NotFound},
      {"minimize main tab", change::SetMinimized{P::canvas, true}, E::WrongKind},
      {"native of docked", change::SetNative{P::layers, DockRect{0, 0, 10, 10}}, E::WrongKind},
      {"iconic of floating", change::SetIconic{P::assistant, true}, E::WrongKind},
      {"column width NaN", change::ResizeColumn{P::layers, std::numeric_limits<float>::quiet_NaN()}, E::BadValue},
      {"closing the canvas leaves the two docks",
       change::Close{P::canvas}, E::None},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh copy, as a successful one changes its model. For the same reason the
    // comparison below is made for refusals.
    auto m = with_window;
    EXPECT_EQ(code(m, c.c), c.want) << c.what;
    if (c.want != E::None) {
      EXPECT_EQ(m, with_window) << c.what;
    }
  }
}

TEST(DockChanges, NoOpMovesSucceed) {
  auto m = model(tabs({P::canvas, P::layers, P::properties}));
  const auto before = m;
  // layers is asked to go before itself in the tabs it already shares with the canvas, which move
  // answers before taking anything out.
  EXPECT_EQ(code(m, change::Move{P::layers, P::canvas, placement::Tab{P::layers}}), E::None);
  EXPECT_EQ(m, before);
  // The anchor canvas is in the very group to be moved, so move_container stops early and no split
  // appears.
  EXPECT_EQ(code(m, change::MoveGroup{P::layers, target::At{P::canvas, placement::Split{DockZone::Left}}}), E::None);
  EXPECT_EQ(m, before);
}

TEST(DockChanges, FloatKeepsTheIdOfALoneWindow) {
  auto m = default_dock_layout();
  ASSERT_EQ(code(m, change::Float{P::layers, {100, 100, 300, 200}}), E::None);
  ASSERT_EQ(m.floating.size(), 1u);
  EXPECT_EQ(m.floating[0].root, tabs({P::layers}));
  EXPECT_EQ(m.floating[0].rect, (DockRect{100, 100, 300, 200}));
  const auto id = m.floating[0].id;
  // layers is alone in its window, so the second Float replaces that window under the same id and
  // the count stays at one.
  ASSERT_EQ(code(m, change::Float{P::layers, {50, 50, 300, 200}}), E::None);
  ASSERT_EQ(m.floating.size(), 1u);
  EXPECT_EQ(m.floating[0].id, id);

  // Editing the tree directly puts two panels in the window. Floating assistant then has to leave
  // the window and its id to layers, and the new window is appended at index 1.
  m.floating[0].root = tabs({P::layers, P::assistant});
  ASSERT_EQ(code(m, change::Float{P::assistant, {50, 50, 300, 200}}), E::None);
  ASSERT_EQ(m.floating.size(), 2u);
  EXPECT_EQ(m.floating[0].id, id);
  EXPECT_NE(m.floating[1].id, id);
  EXPECT_EQ(m.floating[0].root, tabs({P::layers}));
}

TEST(DockChanges, NativeAndMonitor) {
  auto m = model(std::nullopt, {window(tabs({P::layers}))});
  ASSERT_EQ(code(m, change::SetMonitor{P::layers, Monitor{"DP-1", {0, 0, 1920, 1080}, 1.0f}, MonitorSize{1920, 1080}}),
            E::None);
  // Setting a native rect keeps the monitor; clearing it drops the monitor and its size as well.
  ASSERT_EQ(code(m, change::SetNative{P::layers, DockRect{5, 5, 300, 200}}), E::None);
  EXPECT_TRUE(m.floating[0].monitor);
  ASSERT_EQ(code(m, change::SetNative{P::layers, std::nullopt}), E::None);
  EXPECT_FALSE(m.floating[0].native);
  EXPECT_FALSE(m.floating[0].monitor);
  EXPECT_FALSE(m.floating[0].monitor_size);
}

TEST(DockChanges, ClosingReportsThePanels) {
  auto m = model(hsplit(tabs({P::canvas}), dock(ColumnSide::End, {{{P::layers, P::properties, P::externalReferences}}})));
  // The kept panel is the middle one of three, so the list shows that the tabs on both sides are
  // closed and reported in tab order.
  auto r = apply_dock_change(m, change::CloseOthers{P::properties}, {});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (std::vector<Panel>{P::layers, P::externalReferences}));
  EXPECT_EQ(dock_panels(m), (std::vector<Panel>{P::canvas, P::properties}));
  // properties is now the dock's last panel. Closing its group empties the dock, and the split
  // folds into its remaining child, the canvas tabs.
  r = apply_dock_change(m, change::CloseGroup{P::properties}, {});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, std::vector<Panel>{P::properties});
  EXPECT_EQ(*m.root, tabs({P::canvas}));
}

TEST(DockPlacing, Groups) {
  auto m = canvas_and_end_dock();
  // The column is set to 280 while the split holds 300, so the check on the new split tells which
  // of the two it takes: the column's.
  m.root->split()->second->dock()->columns[0].width = 280;
  ASSERT_EQ(code(m, change::MoveGroup{P::layers, target::NewDock{ColumnSide::Start}}), E::None);
  ASSERT_TRUE(m.root->split());
  EXPECT_EQ(m.root->split()->size, (SplitSize{SizeKind::FixedFirst, 280}));
  EXPECT_EQ(m.root->split()->first->dock()->columns[0].width, 280);
  EXPECT_EQ(m.root->split()->first->dock()->columns[0].groups[0].panels, std::vector<Panel>{P::layers});

  m = model(tabs({P::canvas}));
  // Closing layers would remove the misplaced dock, yet the model is validated before the change
  // and the call is refused.
  m.root = hsplit(tabs({P::canvas}), dock(ColumnSide::Start, {{{P::layers}}}));  // start dock on the wrong edge
  EXPECT_EQ(code(m, change::Close{P::layers}), E::WrongKind);                     // an unsound model refuses all

  m = canvas_and_end_dock();
  ASSERT_EQ(code(m, change::MovePanel{P::layers, target::Float{}}), E::None);
  EXPECT_EQ(m.floating.back().rect, (DockRect{48, 48, 260, 320}));

  m = canvas_and_end_dock();
  // Column with true puts the new column after the anchor's, so the canvas is found at index 1.
  ASSERT_EQ(code(m, change::MovePanel{P::canvas, target::At{P::layers, placement::Column{true}}}), E::None);
  const auto& cols = m.root->dock()->columns;  // the canvas left the split, the dock is the root
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(cols[1].groups[0].panels, std::vector<Panel>{P::canvas});
  EXPECT_EQ(cols[1].width, 240);

  m = canvas_and_end_dock();
  // With false the new group goes in front of the anchor's. properties had a group of its own,
  // which goes when it empties, so the count is 2 again and not 3.
  ASSERT_EQ(code(m, change::Move{P::properties, P::layers, placement::Group{false, 150.0f}}), E::None);
  const auto& groups = m.root->split()->second->dock()->columns[0].groups;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].panels, std::vector<Panel>{P::properties});
  EXPECT_EQ(groups[0].height, 150.0f);
}

TEST(DockPlacing, Windows) {
  auto m = model(tabs({P::canvas}), {window(tabs({P::layers, P::properties}, 1), {30, 40, 300, 400})});
  // Native rect, minimized flag, monitor and an active index of 1 are set so that the moves below
  // show which of them survive.
  m.floating[0].native = DockRect{1, 2, 300, 400};
  m.floating[0].minimized = true;
  m.floating[0].monitor = Monitor{std::nullopt, {0, 0, 1000, 1000}, 1};
  const auto before = m.floating[0];

  // Without a rect the window keeps its id, rect, native rect, minimized flag and active tab; the
  // monitor alone is cleared.
  ASSERT_EQ(code(m, change::MoveWindow{P::layers, target::Float{}}), E::None);
  ASSERT_EQ(m.floating.size(), 1u);
  auto want = before;
  want.monitor.reset();
  EXPECT_EQ(m.floating[0], want);

  // A given rect replaces the window's own and drops the native one, while the window stays
  // minimized.
  ASSERT_EQ(code(m, change::MoveWindow{P::layers, target::Float{DockRect{5, 6, 100, 100}}}), E::None);
  want.rect = {5, 6, 100, 100};
  want.native.reset();
  EXPECT_EQ(m.floating[0], want);

  // Group placement in a window is a split there; the height is not used.
  ASSERT_EQ(code(m, change::OpenAt{P::assistant, P::layers, placement::Group{true, 150.0f}}), E::None);
  EXPECT_EQ(m.floating[0].root, vsplit(tabs({P::layers, P::properties}, 1), tabs({P::assistant})));

  // Taking the whole window back into the main tree as tabs.
  ASSERT_EQ(code(m, change::MoveWindow{P::layers, target::At{P::canvas, placement::Tab{}}}), E::None);
  EXPECT_TRUE(m.floating.empty());
  EXPECT_EQ(m.root->tabs()->panels, (std::vector<Panel>{P::canvas, P::layers, P::properties, P::assistant}));
}

TEST(DockPlacing, SplitsAndEdges) {
  auto m = model(tabs({P::canvas}), {window(tabs({P::layers}))});
  // Left makes the moved panel the first child. It comes from a window, so this also covers a move
  // from floating into the main tree.
  ASSERT_EQ(code(m, change::MovePanel{P::layers, target::At{P::canvas, placement::Split{DockZone::Left}}}), E::None);
  EXPECT_EQ(*m.root, hsplit(tabs({P::layers}), tabs({P::canvas})));

  m = default_dock_layout();
  // The anchor is toolSets, yet the canvas region is what gets split: assistant takes its bottom
  // quarter and the rest of the layout stays as it was.
  ASSERT_EQ(code(m, change::OpenAt{P::assistant, P::toolSets, placement::Edge{DockZone::Bottom}}), E::None);
  auto want = default_dock_layout();
  // A reference into want, reached by the path 1, 0 from the root. Assigning to it edits the
  // expected tree in place.
  auto& middle = *want.root->split()->second->split()->first;
  middle = vsplit(tabs({P::canvas}), tabs({P::assistant}), {SizeKind::Ratio, 0.75f});
  EXPECT_EQ(m, want);

  // A sized split resizes the enclosing split on the zone's side.
  m = model(hsplit(tabs({P::canvas}), tabs({P::layers}), {SizeKind::FixedSecond, 300}));
  // The first size, ratio 0.4, goes to the new split of properties and layers. The second replaces
  // that of the split around it, so the right side grows from 300 to 500.
  ASSERT_EQ(code(m, change::OpenAt{P::properties, P::layers,
                                   placement::SplitSized{DockZone::Left, {SizeKind::Ratio, 0.4f}, {SizeKind::FixedSecond, 500}}}),
            E::None);
  EXPECT_EQ(*m.root, hsplit(tabs({P::canvas}), hsplit(tabs({P::properties}), tabs({P::layers}), {SizeKind::Ratio, 0.4f}),
                            {SizeKind::FixedSecond, 500}));
}

TEST(DockPlacing, AnEdgeBesideThePinnedCanvasFollowsIt) {
  const AppPanelHost host;
  // Builds a new model for each part of the test, since a successful change alters the one it is
  // given.
  const auto canvas_and_properties = [] { return model(hsplit(tabs({P::canvas}), tabs({P::properties}))); };
  const DockChange left_of_canvas = change::OpenAt{P::layers, P::canvas, placement::Edge{DockZone::Left}};
  // Under the program's rules, locked or not, the edge splits the canvas's own region.
  for (bool locked : {false, true}) {
    auto m = canvas_and_properties();
    ASSERT_TRUE(apply_dock_change(m, left_of_canvas, CapabilityPolicy::from_host(host, locked)));
    // The new split is inside the root's first child, so layers take a quarter of the canvas's
    // region and properties are not touched.
    EXPECT_EQ(*m.root, hsplit(hsplit(tabs({P::layers}), tabs({P::canvas}), {SizeKind::Ratio, 0.25f}),
                              tabs({P::properties})))
        << "locked " << locked;
  }
  // With every panel free nothing is pinned: the edge of the whole area.
  auto m = canvas_and_properties();
  ASSERT_EQ(code(m, left_of_canvas), E::None);
  // Here the new split is the root, so the quarter is one of the whole width, and the old tree
  // moves down as its second child.
  EXPECT_EQ(*m.root, hsplit(tabs({P::layers}), hsplit(tabs({P::canvas}), tabs({P::properties})),
                            {SizeKind::Ratio, 0.25f}));

  // A panel opened without a place and without a dock goes beside the first panel that is
  // not pinned: the right edge of the whole area, not of the canvas.
  m = canvas_and_properties();
  ASSERT_TRUE(apply_dock_change(m, change::Open{P::layers}, CapabilityPolicy::from_host(host, false)));
  EXPECT_EQ(*m.root, hsplit(hsplit(tabs({P::canvas}), tabs({P::properties})), tabs({P::layers}),
                            {SizeKind::Ratio, 0.75f}));
}

TEST(DockPlacing, StackEntries) {
  auto m = model(stack({{P::layers}, {P::properties, false, 80.0f}, {P::assistant}}));
  // take_content turns a stack entry into a group of one panel: closed becomes minimized, and the
  // height of 80 stays with it. Two of the three entries remain, so the stack remains too.
  auto c = take_content(m, P::properties, ContainerKind::Group);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->groups[0], (DockGroup{{P::properties}, 0, true, 80.0f}));
  EXPECT_EQ(m.root->stack()->entries.size(), 2u);

  m = model(hsplit(tabs({P::canvas}), stack({{P::layers, false, 80.0f}})));
  // The only entry leaves, so the stack goes with it and the split folds into the canvas tabs.
  c = take_content(m, P::layers, ContainerKind::Group);
  ASSERT_TRUE(c);
  EXPECT_EQ(*m.root, tabs({P::canvas}));
  // The group that was a window's whole tree takes the window with it.
  m = model(tabs({P::canvas}), {window(tabs({P::layers}), {5, 6, 70, 80})});
  // The id has to be read first, as the window no longer exists after the take.
  const auto id = m.floating[0].id;
  c = take_content(m, P::layers, ContainerKind::Group);
  ASSERT_TRUE(c);
  EXPECT_TRUE(m.floating.empty());
  // Content that takes its window along carries the window's id and rect. The width of 70 is the
  // third number of that rect.
  EXPECT_EQ(c->window_id, id);
  EXPECT_EQ(c->rect, (DockRect{5, 6, 70, 80}));
  EXPECT_EQ(c->width, 70);
}

// A random walk of changes from the default layout: every change either succeeds and
// leaves a sound model, or fails and leaves the model exactly as it was.
TEST(DockChanges, RandomSequencesStaySound) {
  // A fixed seed gives the same walk on each run, so a reported run and step can be replayed. An
  // added or removed draw shifts the rest of the walk.
  std::mt19937 rng(20261220);
  // Gives 0 to n - 1. n must not be 0, which is why the lists below are tested for being empty
  // before one of their items is picked.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // With just the first seven panels in play, a change is more likely to name panels that are
  // open.
  auto panel = [&] { return ALL_PANELS[static_cast<std::size_t>(pick(7))]; };
  auto zone = [&] { return static_cast<DockZone>(pick(5)); };
  // Half the draws are awkward values: -5, NaN, 0 or a fraction from 0 to 0.99. The other half are
  // whole numbers from 20 to 619.
  auto number = [&]() -> float {
    switch (pick(8)) {
      case 0: return -5;
      case 1: return std::numeric_limits<float>::quiet_NaN();
      case 2: return 0;
      case 3: return static_cast<float>(pick(100)) / 100.0f;
      default: return static_cast<float>(20 + pick(600));
    }
  };
  // Kind and number are drawn apart, so a Ratio can come with a number like 300, which has to be
  // refused.
  auto size = [&] { return SplitSize{static_cast<SizeKind>(pick(3)), number()}; };
  auto rect = [&] { return DockRect{number(), number(), number(), number()}; };
  // Up to three steps, each 0 for the first child or 1 for the second; no steps at all means the
  // root.
  auto path = [&] {
    NodePath p(static_cast<std::size_t>(pick(4)));
    for (auto& s : p) s = static_cast<std::uint8_t>(pick(2));
    return p;
  };
  auto place = [&]() -> DockPlacement {
    switch (pick(6)) {
      case 0: return placement::Tab{pick(2) ? std::optional(panel()) : std::nullopt};
      case 1: return placement::Split{zone()};
      case 2: return placement::SplitSized{zone(), size(), size()};
      case 3: return placement::Group{pick(2) == 1, pick(2) ? std::optional(number()) : std::nullopt};
      case 4: return placement::Column{pick(2) == 1};
      default: return placement::Edge{zone()};
    }
  };
  auto to = [&]() -> DockTarget {
    switch (pick(3)) {
      case 0: return target::At{panel(), place()};
      case 1: return target::NewDock{static_cast<ColumnSide>(pick(2))};
      default: return target::Float{pick(2) ? std::optional(rect()) : std::nullopt};
    }
  };
  auto opt = [&] { return pick(3) ? std::optional(number()) : std::nullopt; };
  auto any_change = [&]() -> DockChange {
    const Panel p = panel();
    // One number per alternative of DockChange, with 24 going to the default. A new alternative
    // needs a case and a higher bound, or its count stays at 0 and the check at the end fails.
    switch (pick(25)) {
      case 0: return change::Move{p, panel(), place()};
      // Two of three draws use a good rect with x from 0 to 499, as one made of four free numbers
      // is often refused.
      case 1: return change::Float{p, pick(3) ? DockRect{static_cast<float>(pick(500)), 40, 300, 200} : rect()};
      case 2: return change::Close{p};
      case 3: return change::Activate{p};
      case 4: return change::Open{p, pick(2) ? std::optional(panel()) : std::nullopt};
      case 5: return change::OpenAt{p, panel(), place()};
      case 6: return change::MoveFloating{p, rect()};
      case 7: return change::ResizeSplit{path(), size()};
      case 8: return change::ResizeWindowSplit{p, pick(2) ? NodePath{} : path(), size()};
      case 9: return change::SetStackOpen{p, pick(2) == 1};
      case 10: return change::ResizeStack{p, opt()};
      case 11: return change::MoveGroup{p, to()};
      case 12: return change::MoveColumn{p, to()};
      case 13: return change::MoveWindow{p, to()};
      case 14: return change::CloseGroup{p};
      case 15: return change::CloseWindow{p};
      case 16: return change::CloseOthers{p};
      case 17: return change::SetMinimized{p, pick(2) == 1};
      case 18: return change::SetIconic{p, pick(2) == 1};
      case 19: return change::ResizeColumn{p, number()};
      case 20: return change::ResizeGroup{p, opt()};
      case 21: return change::ResizeIconic{p, opt()};
      case 22: return change::SetNative{p, pick(2) ? std::optional(DockRect{0, 0, 400, 300}) : std::nullopt};
      case 23: return change::SetMonitor{p, pick(2) ? std::optional(Monitor{"m", rect(), number()}) : std::nullopt,
                                         pick(2) ? std::optional(MonitorSize{number(), number()}) : std::nullopt};
      default: return change::MovePanel{p, to()};
    }
  };

  int applied = 0, reopened = 0, dragged = 0;
  AppPanelHost host;
  const DockStyle style = default_dock_style({});
  const LayoutContext ctx{style, host};
  std::array<int, std::variant_size_v<DockChange>> by_kind{};
  // 80 runs of 150 steps make 12000 steps, shared by separator drags, reopened panels and random
  // changes.
  for (int run = 0; run < 80; ++run) {
    DockModel m = default_dock_layout();
    if (run % 2) {  // stacks come only from saved layouts and reopened panels
      // Odd runs get a stack with one open and one closed entry below the canvas, and another in a
      // window, so the stack changes have something to act on.
      m.root->split()->second->split()->first = vsplit(tabs({P::canvas}), stack({{P::assistant}, {P::razivOduz, false}}));
      m.floating.push_back(window(stack({{P::externalReferences, true, 90.0f}})));
    }
    for (int step = 0; step < 150; ++step) {
      const DockModel before = m;
      if (m.root) {  // the laid-out leaves tile the main area without overlapping
        const ScreenRect area{0, 0, 1600, 900};
        std::vector<DockLeaf> leaves;
        layout_dock_leaves(ctx, *m.root, area, leaves);
        for (std::size_t i = 0; i < leaves.size(); ++i) {
          const ScreenRect& a = leaves[i].rect;
          ASSERT_TRUE(a.min_x >= 0 && a.max_x <= 1600 && a.min_y >= 0 && a.max_y <= 900 && a.width() >= 0 &&
                      a.height() >= 0)
              << "run " << run << " step " << step << " leaf " << i;
          // Compares each pair once. The tests are strict, so leaves that share an edge, one
          // ending at x 400 and the next starting there, do not count as overlapping.
          for (std::size_t j = 0; j < i; ++j) {
            const ScreenRect& b = leaves[j].rect;
            const bool overlap = a.min_x < b.max_x && b.min_x < a.max_x && a.min_y < b.max_y && b.min_y < a.max_y;
            ASSERT_FALSE(overlap) << "run " << run << " step " << step << " leaves " << j << ", " << i;
          }
        }
      }
      if (m.root && pick(5) == 0) {  // a separator drag becomes split sizes the model takes
        std::vector<std::pair<const DockNode*, NodePath>> splits;
        std::vector<std::pair<const DockNode*, NodePath>> todo{{&*m.root, {}}};
        while (!todo.empty()) {
          // The pair is copied, not referenced, so n and p stay valid after pop_back.
          auto [n, p] = todo.back();
          todo.pop_back();
          if (auto* s = n->split()) {
            splits.emplace_back(n, p);
            // The path is stored in splits before it is extended; then p1 gets a 1 for the second
            // child and p itself a 0 for the first.
            auto p1 = p;
            p1.push_back(1);
            p.push_back(0);
            todo.emplace_back(s->first.get(), p);
            todo.emplace_back(s->second.get(), p1);
          }
        }
        // A tree without splits has no separator to drag, and the step is used up.
        if (splits.empty()) continue;
        const NodePath& path = splits[static_cast<std::size_t>(pick(static_cast<int>(splits.size())))].second;
        const ChainEntry start{&*m.root, {0, 0, 1600, 900}};
        // The drag runs from -400 to 400. The sizes are computed once, before the first pass of
        // the loop: start points into m.root, and an applied change replaces the model, so start
        // must not be used again inside the loop.
        for (const auto& r : resize_split(ctx, start, path, static_cast<float>(pick(801) - 400))) {
          ASSERT_TRUE(apply_dock_change(m, change::ResizeSplit{r.path, r.size}, {})) << "run " << run << " step " << step;
          ++dragged;
        }
        continue;
      }
      if (pick(10) == 0) {  // a panel closed where it was remembered comes back
        const auto open = dock_panels(m);
        if (open.empty()) continue;
        const Panel p = open[static_cast<std::size_t>(pick(static_cast<int>(open.size())))];
        // The place has to be recorded while the panel is still open. Nothing but the close
        // happens in between, so putting the panel back must succeed.
        const auto where = remembered_location(m, p);
        ASSERT_TRUE(where);
        ASSERT_TRUE(apply_dock_change(m, change::Close{p}, {}));
        ASSERT_EQ(reopen_panel(m, p, *where), E::None) << "run " << run << " step " << step << " " << panel_word(p);
        // reopen_panel is called on m itself and not through apply_dock_change, so soundness is
        // checked separately.
        ASSERT_EQ(validate_dock_model(m), E::None);
        ++reopened;
        continue;
      }
      const DockChange c = any_change();
      auto r = apply_dock_change(m, c, {});
      // Checked after refusals as well as successes. The kind in the message is the variant index,
      // the same number that by_kind is counted under.
      ASSERT_EQ(validate_dock_model(m), E::None) << "run " << run << " step " << step << " kind " << c.index();
      if (r) {
        ++applied;
        ++by_kind[c.index()];
      } else {
        ASSERT_EQ(m, before) << "run " << run << " step " << step << " kind " << c.index();
      }
    }
  }
  // The walk really changes the layout, with changes of every kind, not only refusals.
  EXPECT_GT(applied, 900);
  EXPECT_GT(reopened, 300);
  EXPECT_GT(dragged, 300);
  // Drags and reopened panels leave their step early and are not counted here, so a kind passes by
  // succeeding at least once as a random change.
  for (std::size_t k = 0; k < by_kind.size(); ++k) EXPECT_GT(by_kind[k], 0) << "kind " << k;
}

}  // namespace
}  // namespace quodra::dock
