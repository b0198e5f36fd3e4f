#include "dock/column_geometry.h"

#include <gtest/gtest.h>

#include "dock/dock_test_models.h"
#include "dock/drop_zones.h"

namespace quodra::dock {
namespace {

using namespace testing;

// Every panel with the same limits; flags as the program's.
struct SameLimits final : PanelHost {
  SizeLimits limits;
  SizeLimits panel_size_limits(Panel) const override { return limits; }
  PanelFlags panel_flags(Panel p) const override { return panel_flags_from(false, p != Panel::canvas); }
};

DockColumn column(std::vector<std::vector<Panel>> groups, float width = 240, bool iconic = false) {
  DockColumn c;
  for (auto& g : groups) c.groups.push_back(DockGroup{g, 0, false, std::nullopt});
  c.width = width;
  c.iconic = iconic;
  return c;
}

TEST(ColumnPlacement, WidthsShrinkToTheirMinimumsAndAreCutByTheArea) {
  const DockStyle s = style();
  struct Case { float min_width; std::vector<float> drawn; bool all_fit; };
  const std::vector<Case> cases = {
      {150, {200, 200, 200}, false},
      {220, {220, 220, 160}, false},  // the third is cut by the area's edge
      {100, {200, 200, 200}, false},
  };
  for (const auto& c : cases) {
    SameLimits host;
    host.limits = {c.min_width, 0, 1000, 1000};
    const std::vector<DockColumn> cols = {column({{P::layers}}, 300), column({{P::properties}}, 300),
                                          column({{P::assistant}}, 300)};
    const ColumnPlacement p = place_columns(s, host, ColumnSide::Start, false, cols, {0, 0, 600, 500});
    ASSERT_EQ(p.slots.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(p.slots[i].width, c.drawn[i]) << c.min_width << " " << i;
    EXPECT_EQ(p.all_fit, c.all_fit);
    EXPECT_FLOAT_EQ(p.slots[2].rect.max_x, 600);
  }

  // An iconic column keeps its width while the expanded one gives way; an unshown
  // column takes no room.
  SameLimits host;
  host.limits = {100, 0, 1000, 1000};
  DockColumn icons = column({{P::layers, P::properties}}, 300, true);
  icons.iconic_width = 500;  // beyond the largest
  const std::vector<DockColumn> cols = {icons, column({}), column({{P::assistant}}, 400)};
  const ColumnPlacement p = place_columns(s, host, ColumnSide::Start, false, cols, {0, 0, 300, 500});
  ASSERT_EQ(p.slots.size(), 2u);
  EXPECT_FLOAT_EQ(p.slots[0].width, s.iconic_max_width);
  EXPECT_EQ(p.slots[1].index, 2u);
  EXPECT_FLOAT_EQ(p.slots[1].rect.min_x, 240);
  EXPECT_FLOAT_EQ(p.slots[1].width, 60);  // squeezed to 100, then cut by the edge

  // The end side grows from the right edge; mirrored sides swap that.
  const std::vector<DockColumn> two = {column({{P::layers}}, 100), column({{P::properties}}, 120)};
  const auto end = place_columns(s, host, ColumnSide::End, false, two, {0, 0, 800, 500});
  EXPECT_EQ(end.slots[0].rect, (ScreenRect{700, 0, 800, 500}));
  EXPECT_EQ(end.slots[1].rect, (ScreenRect{580, 0, 700, 500}));
  const auto mirrored = place_columns(s, host, ColumnSide::Start, true, two, {0, 0, 800, 500});
  EXPECT_EQ(mirrored.slots[0].rect, end.slots[0].rect);
}

TEST(ColumnPlacement, BarButtonAndGlyph) {
  const DockStyle s = style();
  const ColumnBar b = column_bar(s, {0, 0, 240, 400}, false);
  EXPECT_EQ(b.bar, (ScreenRect{0, 0, 240, 14}));
  EXPECT_EQ(b.body, (ScreenRect{0, 14, 240, 400}));
  EXPECT_EQ(b.collapse, (ScreenRect{0, 0, 18, 14}));
  EXPECT_EQ(b.drag, (ScreenRect{18, 0, 240, 14}));
  const ColumnBar f = column_bar(s, {0, 0, 240, 400}, true);
  EXPECT_EQ(f.collapse, (ScreenRect{222, 0, 240, 14}));
  const ColumnBar narrow = column_bar(s, {0, 0, 12, 400}, false);
  EXPECT_EQ(narrow.collapse.width(), 12);
  EXPECT_FALSE(usable_rect(narrow.drag));  // no drag area at all

  EXPECT_STREQ(collapse_glyph(false, false), "\xc2\xab");  // an expanded start column points left
  EXPECT_STREQ(collapse_glyph(true, false), "\xc2\xbb");
  EXPECT_STREQ(collapse_glyph(false, true), "\xc2\xbb");
}

TEST(ColumnPlacement, ResizeHandleChanges) {
  const DockStyle s = style();
  SameLimits host;
  host.limits = {150, 0, 1000, 1000};
  const std::vector<DockColumn> cols = {column({{P::layers}}, 300), column({{P::properties}}, 300)};
  const ColumnPlacement squeezed = place_columns(s, host, ColumnSide::Start, false, cols, {0, 0, 400, 500});
  ASSERT_FALSE(squeezed.all_fit);
  // The dragged column's new width, then the other keeps what it shows.
  const auto changes = column_resize_changes(squeezed, cols, 0, 400, -30, false);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0], DockChange(change::ResizeColumn{P::layers, 170}));
  EXPECT_EQ(changes[1], DockChange(change::ResizeColumn{P::properties, 200}));
  // Growing is bounded by the room the others leave: a column already at its most
  // queues nothing.
  EXPECT_TRUE(column_resize_changes(squeezed, cols, 0, 400, 500, false).empty());
  EXPECT_TRUE(column_resize_changes(squeezed, cols, 0, 400, 0, false).empty());

  const ColumnPlacement roomy = place_columns(s, host, ColumnSide::End, false, cols, {0, 0, 1000, 500});
  // On the end side the handle lies on the left edge: moving it left widens.
  const auto wider = column_resize_changes(roomy, cols, 0, 1000, -40, true);
  ASSERT_EQ(wider.size(), 1u);
  EXPECT_EQ(wider[0], DockChange(change::ResizeColumn{P::layers, 340}));

  const std::vector<DockColumn> icons = {column({{P::layers}}, 300, true)};
  const ColumnPlacement ip = place_columns(s, host, ColumnSide::Start, false, icons, {0, 0, 1000, 500});
  const auto ic = column_resize_changes(ip, icons, 0, 1000, 1000, false);
  ASSERT_EQ(ic.size(), 1u);
  EXPECT_EQ(ic[0], DockChange(change::ResizeIconic{P::layers, s.iconic_max_width}));
}

TEST(ColumnGroups, DividerDragsStopAtWhatTheOthersGive) {
  // 30 down when the groups below can give only 20 stops at 20, nearest first.
  const std::vector<DividerEntry> e = {{200, 100, MAX_EXTENT}, {130, 120, MAX_EXTENT}, {130, 120, MAX_EXTENT}};
  EXPECT_EQ(spread_divider_drag(e, 0, 30), (std::vector<float>{220, 120, 120}));
  EXPECT_EQ(spread_divider_drag(e, 0, 5), (std::vector<float>{205, 125, 130}));
  EXPECT_EQ(spread_divider_drag(e, 1, -50), (std::vector<float>{160, 120, 180}));  // the nearest above gives first
  EXPECT_EQ(spread_divider_drag(e, 2, 10), (std::vector<float>{200, 130, 130}));   // no divider below the last
  const HandleRange r = group_divider_range(e, 0);
  EXPECT_FLOAT_EQ(r.minimum, 100);
  EXPECT_FLOAT_EQ(r.maximum, 220);

  // Minimised groups take no part; a drag that changes two groups queues two changes.
  const DockStyle s = style();
  SameLimits host;
  host.limits = {0, 50, 1000, 1000};  // the smallest extent (96) and the tab bar decide: 122
  DockColumn c = column({{P::layers}, {P::properties}, {P::assistant}});
  c.groups[1].minimized = true;
  const std::vector<float> heights = {300, 26, 300};
  const auto changes = group_divider_changes(s, host, c, heights, 0, 40);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0], DockChange(change::ResizeGroup{P::layers, 340}));
  EXPECT_EQ(changes[1], DockChange(change::ResizeGroup{P::assistant, 260}));
  EXPECT_TRUE(group_divider_changes(s, host, c, heights, 0, 0).empty());
  EXPECT_TRUE(group_divider_changes(s, host, c, heights, 1, 40).empty());  // below the last open group

  // Heights share the body; a minimised group keeps its tab bar.
  const auto shared = column_group_heights(s, host, c, 626);
  ASSERT_EQ(shared.size(), 3u);
  EXPECT_FLOAT_EQ(shared[1], s.tab_bar_height);
  EXPECT_FLOAT_EQ(shared[0] + shared[1] + shared[2], 626);

  // The layers list asks for 280 points below its tab bar and keeps them; the others fill.
  const AppPanelHost app;
  const DockColumn two = column({{P::layers}, {P::properties}});
  const auto hint = group_height_hint(s, app, two.groups[0]);
  ASSERT_TRUE(hint);
  EXPECT_EQ(std::vector<float>({hint->preferred, hint->minimum, hint->fill}), std::vector<float>({306, 306, 0}));
  EXPECT_FALSE(group_height_hint(s, app, two.groups[1]));
  EXPECT_EQ(column_group_heights(s, app, two, 800), (std::vector<float>{306, 494}));
}

TEST(IconColumn, SlotsGripsAndHits) {
  const DockStyle s = style();
  DockColumn c = column({{P::layers, P::properties}, {}, {P::assistant}}, 240, true);
  const auto groups = layout_icon_column(s, c, {0, 100, 36, 500});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].group, 0u);
  EXPECT_EQ(groups[1].group, 2u);
  // Slots 30 high, the icon 8 from the left edge and centred.
  EXPECT_EQ(groups[0].icons[0].slot, (ScreenRect{0, 100, 36, 130}));
  EXPECT_EQ(groups[0].icons[0].icon, (ScreenRect{8, 105, 28, 125}));
  // The first grip is 4 high; later ones take the 7-point gap as well.
  EXPECT_FLOAT_EQ(groups[0].grip.height(), 4);
  EXPECT_FALSE(groups[0].separator_y);
  EXPECT_FLOAT_EQ(groups[1].icons_top, 167);
  EXPECT_FLOAT_EQ(groups[1].grip.height(), 11);
  EXPECT_FLOAT_EQ(*groups[1].separator_y, 163.5f);
  EXPECT_FLOAT_EQ(icon_column_height(s, c), 97);

  struct Hit { ScreenPoint p; std::optional<Panel> want; };
  for (const Hit& h : std::vector<Hit>{{{10, 101}, P::layers},
                                       {{30, 131}, P::properties},
                                       {{10, 162}, std::nullopt},  // the gap
                                       {{10, 170}, P::assistant},
                                       {{40, 170}, std::nullopt}})
    EXPECT_EQ(icon_at(groups, h.p), h.want) << h.p.x << "," << h.p.y;

  // A group with no stored height leaves at 320; one stored at 10 at the tab bar's 26.
  EXPECT_EQ(icon_group_size(s, c, c.groups[0]), (ScreenPoint{240, 320}));
  c.groups[0].height = 10;
  c.width = 50;
  EXPECT_EQ(icon_group_size(s, c, c.groups[0]), (ScreenPoint{96, 26}));
}

TEST(IconColumn, FlyoutOpensBesideTheColumnInsideTheArea) {
  const ScreenRect bounds{0, 0, 1000, 600};
  const ScreenRect column{0, 0, 36, 600};
  const ScreenRect anchor{0, 400, 36, 460};
  EXPECT_EQ(flyout_rect(anchor, column, {240, 320}, false, bounds), (ScreenRect{36, 280, 276, 600}));
  const ScreenRect end_column{964, 0, 1000, 600};
  EXPECT_EQ(flyout_rect({964, 20, 1000, 50}, end_column, {240, 320}, true, bounds), (ScreenRect{724, 20, 964, 340}));
  EXPECT_EQ(flyout_rect(anchor, column, {5000, 5000}, false, bounds), bounds);
}

}  // namespace
}  // namespace quodra::dock
