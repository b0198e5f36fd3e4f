#include "dock/dock_layout.h"

#include <limits>
#include <map>

#include <gtest/gtest.h>

#include "dock/dock_test_models.h"
#include "dock/workspace.h"

namespace quodra::dock {
namespace {

using namespace testing;
constexpr float INF = std::numeric_limits<float>::infinity();

/// Panels without tab bars and with the limits a test gives; the rest unbounded.
struct TestHost final : PanelHost {
  std::map<Panel, SizeLimits> limits;
  SizeLimits panel_size_limits(Panel p) const override {
    auto it = limits.find(p);
    return it == limits.end() ? SizeLimits{} : it->second;
  }
  PanelFlags panel_flags(Panel) const override { return panel_flags_from(false, false); }
};

DockStyle test_style() {
  DockStyle s = default_dock_style({});
  s.min_panel_extent = 0;
  return s;
}

const ScreenRect R100{0, 0, 100, 50};

TEST(DivideRect, Cases) {
  struct Case { ScreenRect r; SizeKind kind; float value, sep, min; float first_max, second_min, first_len, available; };
  const std::vector<Case> cases = {
      {R100, SizeKind::Ratio, 0.5f, 4, 0, 48, 52, 48, 96},
      {R100, SizeKind::FixedSecond, 200, 4, 0, 0, 4, 0, 96},
      {R100, SizeKind::FixedFirst, 30, 150, 0, 0, 100, 0, 0},  // the separator covers it all
      {R100, SizeKind::FixedFirst, 5, 4, 20, 20, 24, 20, 96},  // the minimum holds
  };
  for (const auto& c : cases) {
    auto d = divide_rect(c.r, SplitAxis::Horizontal, c.kind, c.value, c.sep, c.min);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->first, (ScreenRect{0, 0, c.first_max, 50}));
    EXPECT_EQ(d->separator, (ScreenRect{c.first_max, 0, c.second_min, 50}));
    EXPECT_EQ(d->second, (ScreenRect{c.second_min, 0, 100, 50}));
    EXPECT_EQ(d->first_length, c.first_len);
    EXPECT_EQ(d->available, c.available);
  }
  EXPECT_FALSE(divide_rect({10, 0, 5, 50}, SplitAxis::Horizontal, SizeKind::Ratio, 0.5f, 4, 0));
  EXPECT_FALSE(divide_rect({0, 0, INF, 50}, SplitAxis::Horizontal, SizeKind::Ratio, 0.5f, 4, 0));
  EXPECT_FALSE(divide_rect(R100, SplitAxis::Horizontal, SizeKind::Ratio, 0.5f, -1, 0));
  EXPECT_FALSE(divide_rect(R100, SplitAxis::Horizontal, SizeKind::Ratio, 0.5f, 4, -1));
}

TEST(SplitRects, LimitsOfTheChildren) {
  TestHost host;
  DockStyle style = test_style();
  style.separator_thickness = 0;
  const LayoutContext ctx{style, host};
  auto first_len = [&](SplitSize size, SizeLimits a, SizeLimits b, float width) {
    host.limits = {{P::layers, a}, {P::properties, b}};
    const ScreenRect rect{0, 0, width, 100};
    auto d = split_rects(ctx, SplitAxis::Horizontal, size, tabs({P::layers}), tabs({P::properties}), rect);
    return d ? d->first_length : NaN;
  };
  // Minima that do not fit shrink in proportion.
  EXPECT_EQ(first_len({SizeKind::Ratio, 0.5f}, {300, 0, 1e6f, 1e6f}, {100, 0, 1e6f, 1e6f}, 200), 150);
  // A ratio gives way to the other child's minimum.
  EXPECT_EQ(first_len({SizeKind::Ratio, 0.9f}, {}, {50, 0, 1e6f, 1e6f}, 100), 50);
  // A fixed first extent stops at the first child's maximum.
  EXPECT_EQ(first_len({SizeKind::FixedFirst, 500}, {0, 0, 200, 1e6f}, {}, 1000), 200);

  // A side-by-side split beside a column dock takes the columns' width, not its own size.
  DockStyle plain = test_style();
  const LayoutContext dctx{plain, host};
  host.limits.clear();
  const auto n = hsplit(dock(ColumnSide::Start, {{{P::toolSets}}, {{P::layers}}}), tabs({P::canvas}), {SizeKind::Ratio, 0.9f});
  auto c = split_children_rects(dctx, n, {0, 0, 1000, 500});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->first_rect, (ScreenRect{0, 0, 480, 500}));
  EXPECT_EQ(c->second_rect, (ScreenRect{484, 0, 1000, 500}));
}

TEST(DockLayout, DefaultLayoutPlacesTheCanvasBetweenTheColumns) {
  AppPanelHost host;
  const DockStyle style = default_dock_style({});
  const LayoutContext ctx{style, host};
  std::vector<DockLeaf> leaves;
  layout_dock_leaves(ctx, *default_dock_layout().root, {0, 0, 1600, 900}, leaves);
  ASSERT_EQ(leaves.size(), 3u);
  EXPECT_EQ(leaves[0].rect, (ScreenRect{0, 0, 220, 900}));
  EXPECT_EQ(leaves[1].rect, (ScreenRect{224, 0, 1296, 900}));
  EXPECT_EQ(leaves[2].rect, (ScreenRect{1300, 0, 1600, 900}));
  EXPECT_EQ(leaves[1].limits.min_width, 300);   // the canvas
  EXPECT_EQ(leaves[1].limits.min_height, 180);  // alone, it has no tab bar

  // A split that cannot be divided is one leaf.
  leaves.clear();
  layout_dock_leaves(ctx, hsplit(tabs({P::canvas}), tabs({P::layers})), {0, 0, NaN, 10}, leaves);
  EXPECT_EQ(leaves.size(), 1u);
}

TEST(DockLayout, NodeLimits) {
  AppPanelHost host;
  const DockStyle style = default_dock_style({});
  const auto l = node_size_limits(tabs({P::layers, P::properties}), style, host);
  EXPECT_EQ(l, (SizeLimits{220, 126, 720, 1e6f}));
  const auto s = node_size_limits(stack({{P::layers, true}, {P::properties, false}}), style, host);
  EXPECT_EQ(s, (SizeLimits{220, 26 + 100 + 26, 720, 1e6f}));
  EXPECT_EQ(node_size_limits(DockNode(node::Stack{}), style, host), (SizeLimits{0, 0, 1e6f, 1e6f}));
  const auto h = node_size_limits(hsplit(tabs({P::layers}), tabs({P::assistant})), style, host);
  EXPECT_EQ(h, (SizeLimits{220 + 260 + 4, 266, 720 + 640 + 4, 1e6f}));
  node::Dock d{ColumnSide::End, {DockColumn{{DockGroup{{P::layers}}}, 300, true, 500.0f}, DockColumn{{DockGroup{{P::canvas}}}, 100}}};
  EXPECT_EQ(node_size_limits(d, style, host).min_width, 240 + 100);  // the iconic width is held to its maximum
}

TEST(DockLayout, ColumnsBesideASubtreeAreCutToWhatItLeaves) {
  TestHost host;
  DockStyle style = test_style();
  style.separator_thickness = 4;
  const LayoutContext ctx{style, host};
  host.limits[P::canvas] = {50, 0, 1e6f, 1e6f};
  const DockNode canvas = tabs({P::canvas});
  const ColumnSide lead = style.left_column_side;
  const ColumnSide trail = lead == ColumnSide::Start ? ColumnSide::End : ColumnSide::Start;
  struct Case {
    ColumnSide side;
    float width;
    ScreenRect rect, columns, other;
    float limit;
  } cases[] = {
      {lead, 300, {0, 0, 1000, 10}, {0, 0, 300, 10}, {304, 0, 1000, 10}, 946},
      {lead, 300, {0, 0, 100, 10}, {0, 0, 46, 10}, {50, 0, 100, 10}, 46},  // cut to what the canvas leaves
      {lead, 300, {0, 0, 3, 10}, {0, 0, 0, 10}, {3, 0, 3, 10}, 0},         // no room: nothing inside out
      {trail, 300, {0, 0, 3, 10}, {3, 0, 3, 10}, {0, 0, 0, 10}, 0},
      {lead, NaN, {0, 0, 1000, 10}, {0, 0, 0, 10}, {4, 0, 1000, 10}, 946},  // asks for nothing, not the limit
  };
  for (const Case& c : cases) {
    const std::vector<DockColumn> columns{DockColumn{{DockGroup{{P::layers}}}, c.width}};
    const auto r = dock_columns_beside(c.side, columns, canvas, c.rect, ctx);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->columns, c.columns) << c.rect.max_x << " " << c.width;
    EXPECT_EQ(r->other, c.other) << c.rect.max_x << " " << c.width;
    EXPECT_EQ(r->limit, c.limit) << c.rect.max_x << " " << c.width;
  }
  EXPECT_FALSE(dock_columns_beside(lead, {}, canvas, {0, 0, NaN, 10}, ctx));
  EXPECT_FALSE(dock_columns_beside(lead, {}, canvas, {10, 0, 0, 10}, ctx));  // inside out
}

// Three panes side by side: [a | [b | c]] in a 1000-point row, each at least 100.
struct DragFixture : ::testing::Test {
  TestHost host;
  DockStyle style = test_style();
  LayoutContext ctx{style, host};
  DockNode tree = hsplit(tabs({P::layers}), hsplit(tabs({P::properties}), tabs({P::assistant}), {SizeKind::Ratio, 0.5f}),
                         {SizeKind::FixedFirst, 300});
  ChainEntry start{&tree, {0, 0, 1000, 400}};
  void SetUp() override {
    style.separator_thickness = 0;
    for (Panel p : {P::layers, P::properties, P::assistant}) host.limits[p] = {100, 0, 1e6f, 1e6f};
  }
};

TEST_F(DragFixture, RangeReachesIntoEnclosingSplits) {
  // The inner separator at 650: c can give 250; b 250 and then a, past the outer split, 200.
  EXPECT_EQ(split_drag_range(ctx, start, {1}), (std::pair{-450.0f, 250.0f}));
  // The outer separator at 300: a can give 200, b and c together 500.
  EXPECT_EQ(split_drag_range(ctx, start, {}), (std::pair{-200.0f, 500.0f}));
}

TEST_F(DragFixture, DragsRecordTheDraggedSplitFirst) {
  for (float d : {0.0f, NaN, INF, -INF}) EXPECT_TRUE(resize_split(ctx, start, {}, d).empty()) << d;

  // Outer separator moved right by 400: a grows to 700, b shrinks to its minimum, c gives the rest.
  auto r = resize_split(ctx, start, {}, 400);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0], (SplitSizeRecord{{}, {SizeKind::FixedFirst, 700}}));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].path, NodePath{1});
  EXPECT_FLOAT_EQ(r[1].size.value, 100.0f / 300.0f);

  // Beyond the range the drag stops at it.
  r = resize_split(ctx, start, {}, 5000);
  EXPECT_EQ(r[0], (SplitSizeRecord{{}, {SizeKind::FixedFirst, 800}}));

  // The inner separator dragged left past b's minimum pushes the outer separator too.
  r = resize_split(ctx, start, {1}, -300);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0].path, NodePath{1});
  EXPECT_EQ(r.back(), (SplitSizeRecord{{}, {SizeKind::FixedFirst, 250}}));
}

TEST_F(DragFixture, EdgeSeparators) {
  std::vector<DockLeaf> leaves;
  layout_dock_leaves(ctx, tree, start.rect, leaves);
  ASSERT_EQ(leaves.size(), 3u);
  EXPECT_TRUE(edge_separators_movable(ctx, start, leaves[1].rect, SplitAxis::Horizontal));
  EXPECT_TRUE(edge_separators_movable(ctx, start, leaves[1].rect, SplitAxis::Vertical));  // no separator that way
  host.limits[P::layers] = {300, 0, 1e6f, 1e6f};  // a is at its minimum: b's left separator cannot move left
  EXPECT_FALSE(edge_separators_movable(ctx, start, leaves[1].rect, SplitAxis::Horizontal));
}

}  // namespace
}  // namespace quodra::dock
