/*
 * Checks edge drops against real layouts of small models: a drop that is found is applied to a
 * copy, laid out again and measured against the layout before it. laid_out_strips does the
 * renderer's part of filling in the strip rectangles, without which the search would find no edge.
 * The host and policy are shared and constant, while each test builds its own style, area and
 * model.
 */
#include "dock/edge_drops.h"

#include <gtest/gtest.h>

#include "dock/dock_changes.h"
#include "dock/dock_test_models.h"

namespace quodra::dock {
namespace {

using namespace testing;

// Must stay above `policy`, which is built from it; within one file, globals are initialized in
// order of definition.
const AppPanelHost host;
const CapabilityPolicy policy = CapabilityPolicy::from_host(host, false);

// Lays out the main tree and fills each strip's rectangle from the node it borders.
std::vector<WindowEdgeStrip> laid_out_strips(const LayoutContext& ctx, const DockModel& m, const ScreenRect& area) {
  auto strips = window_edge_strips(m);
  for (auto& s : strips) {
    // Dereferencing the root is sound here, because a model without one yields no strips and the
    // loop does not run.
    const auto chain = split_chain(ctx, {&*m.root, area}, s.path);
    if (chain) s.rect = chain->back().rect;
  }
  return strips;
}

// Searches tab groups of the main tree only, so the model needs a root. A panel that is not found
// gives a default rectangle instead of a failure.
ScreenRect leaf_rect(const LayoutContext& ctx, const DockModel& m, const ScreenRect& area, Panel p) {
  std::vector<DockLeaf> leaves;
  layout_dock_leaves(ctx, *m.root, area, leaves);
  for (const auto& l : leaves)
    if (const auto* t = l.node->tabs(); t && std::find(t->panels.begin(), t->panels.end(), p) != t->panels.end())
      return l.rect;
  return {};
}

TEST(WindowEdges, TopAndBottomStripsDockBesideTheMainArea) {
  const DockStyle st = style();
  const LayoutContext ctx{st, host};
  const ScreenRect area{0, 0, 1200, 800};
  const DockModel m = model(hsplit(dock(ColumnSide::Start, {{{P::layers, P::properties}}}), tabs({P::canvas})));
  const auto strips = laid_out_strips(ctx, m, area);
  ASSERT_EQ(strips.size(), 4u);
  EXPECT_EQ(strips[0].zone, DockZone::Top);
  EXPECT_EQ(strips[0].panels, std::vector<Panel>{P::canvas});
  const ScreenRect main = *strips[0].rect;
  ASSERT_GT(main.min_x, 200);  // beside the column dock

  const std::vector<Panel> dragged = {P::layers};
  struct Case { bool top, bottom; ScreenPoint p; EdgeAnswer want; DockZone zone; };
  const float mid = (main.min_x + main.max_x) / 2;
  // The area is 800 high, so y = 5 and y = 795 are each 5 points from their edge, while y = 40 is
  // outside both bands.
  const std::vector<Case> cases = {
      {true, true, {mid, 5}, EdgeAnswer::Edge, DockZone::Top},
      {true, true, {mid, 795}, EdgeAnswer::Edge, DockZone::Bottom},
      {true, true, {mid, 40}, EdgeAnswer::None, DockZone::Top},            // beyond the 28-point band
      {false, true, {mid, 5}, EdgeAnswer::None, DockZone::Top},            // side switched off
      {true, true, {main.min_x + 3, 400}, EdgeAnswer::None, DockZone::Top},  // left and right never
      {false, false, {mid, 795}, EdgeAnswer::None, DockZone::Top},
  };
  for (const Case& c : cases) {
    const EdgeSearch search{m, policy, strips, {}, {}, c.top, c.bottom};
    const EdgeTarget t = window_edge_target(search, ctx, area, dragged, c.p, false);
    EXPECT_EQ(t.answer, c.want) << c.p.x << "," << c.p.y;
    // The zone in a case is compared only for Edge answers; in the other rows it is a filler.
    if (t.answer != EdgeAnswer::Edge) continue;
    EXPECT_EQ(t.zone, c.zone);
    EXPECT_EQ(t.anchor, P::canvas);  // the pinned panel anchors the edge
    EXPECT_FLOAT_EQ(t.preview.height(), 4);
    // The drop puts the panel above or below the whole main area, the column stays.
    DockModel after = m;
    ASSERT_TRUE(apply_checked_dock_change(after, edge_change(dragged, t.anchor, t.zone), policy));
    const ScreenRect moved = leaf_rect(ctx, after, area, P::layers);
    EXPECT_NEAR(moved.width(), main.width(), 0.5f);
    EXPECT_TRUE(c.zone == DockZone::Top ? moved.min_y == 0 : moved.max_y == 800);
  }

  // The band is at most a quarter of the strip's height.
  std::vector<WindowEdgeStrip> low = strips;
  // A height of 60 gives a band of 15, so y = 14 is inside and y = 16 outside, though both are
  // within 28.
  low[0].rect = ScreenRect{main.min_x, 0, main.max_x, 60};
  const EdgeSearch search{m, policy, low, {}, {}, true, false};
  EXPECT_EQ(window_edge_target(search, ctx, area, dragged, {mid, 16}, false).answer, EdgeAnswer::None);
  EXPECT_EQ(window_edge_target(search, ctx, area, dragged, {mid, 14}, false).answer, EdgeAnswer::Edge);

  // Over a tab bar the edge is offered only right at its strip.
  DropRegion bar;
  bar.rect = main;
  // Both pointers are on the bar and inside the band, so only the reach rule separates them: y = 7
  // is 3 points below the 4-point preview, y = 10 is 6 below it.
  bar.tab_bar = ScreenRect{main.min_x, 0, main.max_x, 26};
  bar.tabs = {{P::canvas, ScreenRect{main.min_x, 0, main.min_x + 80, 26}}};
  const std::vector<DropRegion> regions = {bar};
  const EdgeSearch over_tabs{m, policy, strips, {}, regions, true, true};
  EXPECT_EQ(window_edge_target(over_tabs, ctx, area, dragged, {mid, 7}, false).answer, EdgeAnswer::Edge);
  EXPECT_EQ(window_edge_target(over_tabs, ctx, area, dragged, {mid, 10}, false).answer, EdgeAnswer::None);
}

TEST(WindowEdges, FloatingWindowsHideWhatLiesBeneath) {
  const DockStyle st = style();
  const LayoutContext ctx{st, host};
  const ScreenRect area{0, 0, 1200, 800};
  // The window's rectangle is position and size, while the cover's frame below is given by its
  // corners: both span x from 100 to 400.
  const DockModel m = model(tabs({P::canvas}), {window(tabs({P::properties}), {100, 0, 300, 300})});
  const auto strips = laid_out_strips(ctx, m, area);
  DropRegion group;
  // The group starts at y = 14, so y = 5 is on the window but outside its group and y = 100 is
  // inside it.
  group.rect = {100, 14, 400, 300};
  group.tabs = {{P::properties, ScreenRect{100, 14, 180, 40}}};
  const std::vector<DropRegion> regions = {group};
  const std::vector<FloatingCover> covers = {{{100, 0, 400, 300}, {P::properties}}};
  const EdgeSearch search{m, policy, strips, covers, regions, true, true};
  // This panel is nowhere in the model, which does not matter: the cover answers before any change
  // is tried.
  const std::vector<Panel> dragged = {P::layers};
  // The window's bar lies over the top edge strip: it covers it.
  const EdgeTarget bar = window_edge_target(search, ctx, area, dragged, {200, 5}, false);
  EXPECT_EQ(bar.answer, EdgeAnswer::Covered);
  EXPECT_EQ(bar.anchor, P::layers);
  EXPECT_EQ(window_edge_target(search, ctx, area, dragged, {200, 100}, false).answer, EdgeAnswer::None);
  // The dragged window itself is passed over: the edge beneath it answers.
  const std::vector<Panel> itself = {P::properties};
  // Needs both the whole_window flag and a dragged panel that belongs to the cover; the search
  // then goes on to the strip below.
  EXPECT_EQ(window_edge_target(search, ctx, area, itself, {200, 5}, true).answer, EdgeAnswer::Edge);
}

TEST(SizedEdgeDrops, MakeRoomInsteadOfSqueezing) {
  const DockStyle st = style();
  const LayoutContext ctx{st, host};
  const ScreenRect area{0, 0, 1000, 600};
  // Halving the canvas (498 wide, at least 300) would squeeze it.
  const DockModel m = model(hsplit(tabs({P::properties}), tabs({P::canvas})),
                            {window(tabs({P::layers}), {600, 100, 240, 300})});
  // The plain split would leave the canvas (498 - 4) / 2 = 247 points, below its 300.
  const change::Move halve{P::layers, P::canvas, placement::Split{DockZone::Left}};
  EXPECT_FALSE(keeps_leaf_sizes(ctx, m, area, halve, policy, st.metrics[0]));
  const ScreenRect canvas_before = leaf_rect(ctx, m, area, P::canvas);
  // The anchor is captured by value, so the returned function does not depend on the lambda's
  // parameter.
  const auto move_to = [](Panel anchor) {
    return DropChangeFor([anchor](const DockPlacement& pl) -> DockChange { return change::Move{P::layers, anchor, pl}; });
  };

  // Layers keeps its 240 and the separator takes 4, so properties pays 244 and goes from 498 to
  // 254, still above 220.
  const auto sized = sized_edge_placement(ctx, m, area, P::layers, P::canvas, DockZone::Left, move_to(P::canvas), policy, st.metrics[0]);
  ASSERT_TRUE(sized);
  EXPECT_EQ(sized->zone, DockZone::Left);
  EXPECT_EQ(sized->outer.kind, SizeKind::Ratio);
  DockModel after = m;
  ASSERT_TRUE(apply_checked_dock_change(after, change::Move{P::layers, P::canvas, *sized}, policy));
  EXPECT_NEAR(leaf_rect(ctx, after, area, P::canvas).width(), canvas_before.width(), 1.0f);
  EXPECT_NEAR(leaf_rect(ctx, after, area, P::layers).width(), 240, 1.0f);  // its floating width
  EXPECT_GE(leaf_rect(ctx, after, area, P::properties).width(), 220 - 0.5f);

  // Wider than the room there is, it comes in at its smallest (220) plus a point.
  const DockModel wide = model(hsplit(tabs({P::properties}), tabs({P::canvas})), {window(tabs({P::layers}), {600, 100, 400, 300})});
  const auto w = sized_edge_placement(ctx, wide, area, P::layers, P::canvas, DockZone::Left, move_to(P::canvas), policy, st.metrics[0]);
  ASSERT_TRUE(w);
  DockModel narrowed = wide;
  ASSERT_TRUE(apply_checked_dock_change(narrowed, change::Move{P::layers, P::canvas, *w}, policy));
  EXPECT_NEAR(leaf_rect(ctx, narrowed, area, P::layers).width(), 221, 1.0f);

  // A fixed enclosing size stays fixed with the new first extent.
  DockModel fixed = model(hsplit(tabs({P::properties}), tabs({P::canvas}), {SizeKind::FixedFirst, 498}),
                          {window(tabs({P::layers}), {600, 100, 240, 300})});
  const auto f = sized_edge_placement(ctx, fixed, area, P::layers, P::canvas, DockZone::Left, move_to(P::canvas), policy, st.metrics[0]);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->outer.kind, SizeKind::FixedFirst);
  // The first extent pays for the 240-point panel and the 4-point separator.
  EXPECT_NEAR(f->outer.value, 498 - 244, 1.0f);

  // No room to give, an anchor that is the root, or one in a column: no sized drop.
  const DockModel tight = model(hsplit(tabs({P::properties}), tabs({P::canvas}), {SizeKind::FixedFirst, 230}),
                                {window(tabs({P::layers}))});
  EXPECT_FALSE(sized_edge_placement(ctx, tight, {0, 0, 700, 600}, P::layers, P::canvas, DockZone::Left, move_to(P::canvas), policy,
                                    st.metrics[0]));
  // With the canvas as root, the split the drop makes has no split above it whose divider could
  // move.
  const DockModel alone = model(tabs({P::canvas}), {window(tabs({P::layers}))});
  EXPECT_FALSE(sized_edge_placement(ctx, alone, {0, 0, 500, 600}, P::layers, P::canvas, DockZone::Left, move_to(P::canvas), policy,
                                    st.metrics[0]));
  // A column dock is not a tab group or a stack, so the lookup of the anchor's leaf does not find
  // properties.
  const DockModel docked = model(hsplit(dock(ColumnSide::Start, {{{P::properties}}}), tabs({P::canvas})),
                                 {window(tabs({P::layers}))});
  EXPECT_FALSE(sized_edge_placement(ctx, docked, area, P::layers, P::properties, DockZone::Top, move_to(P::properties), policy,
                                    st.metrics[0]));
}

}  // namespace
}  // namespace quodra::dock
