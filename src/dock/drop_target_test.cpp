/*
 * Checks drop zones, previews and outlines on plain rectangles first, then the targets resolved
 * from regions, and last the placements and hints that need a dock model. Most regions come from
 * one helper with fixed sizes, so the expected markers and zones can be worked out by hand. The
 * hint test joins the pieces: an outline gives a point, the resolver turns it into a target, and
 * the move is tried on the model.
 */
#include "dock/drop_target.h"

#include <limits>

#include <gtest/gtest.h>

#include "dock/dock_test_models.h"
#include "dock/workspace.h"

namespace quodra::dock {
namespace {

using namespace testing;
// The zone numbers as the functions return them, which pins the values behind DockZone as well.
constexpr std::uint8_t C = 0, L = 1, R = 2, T = 3, B = 4;

TEST(DropZones, BandAndFraction) {
  const ScreenRect r{0, 0, 400, 300};
  struct Case { ScreenRect rect; float header, band; ScreenPoint p; std::uint8_t want; };
  // The band is capped at a quarter of the shorter side. At 400 by 300 the cap is 75, so 40
  // stands; at 100 by 60 it is 15, so a point 16 below the top is in the centre and one 14 below
  // is in the top zone.
  const std::vector<Case> band = {
      {{0, 0, 0, 300}, 0, 40, {0, 10}, NO_ZONE},     // no width
      {{0, NaN, 400, 300}, 0, 40, {10, 10}, NO_ZONE},
      {r, 0, 40, {500, 10}, NO_ZONE},                // outside
      {r, 0, 40, {0, 150}, L},                       // on the edge counts as inside
      {r, 0, 40, {10, 150}, L},
      {r, 0, 40, {200, 150}, C},
      {r, 0, 40, {10, 10}, L},                       // as near the top: Left wins the tie
      {r, 30, 40, {200, 10}, C},                     // in the header strip
      {{0, 0, 100, 60}, 0, 40, {50, 16}, C},         // the band is capped at 15
      {{0, 0, 100, 60}, 0, 40, {50, 14}, T},
  };
  for (const auto& c : band) EXPECT_EQ(drop_zone_by_band(c.rect, c.header, c.band, c.p), c.want) << c.p.x << "," << c.p.y;

  const ScreenRect sq{0, 0, 300, 300};
  // 90 of 300 is 0.3, within a third; 110 of 300 is about 0.37, outside it.
  EXPECT_EQ(drop_zone_by_fraction(sq, 0, 1.0f / 3, true, {}, {90, 150}), L);
  EXPECT_EQ(drop_zone_by_fraction(sq, 0, 1.0f / 3, true, {}, {110, 150}), C);
  EXPECT_EQ(drop_zone_by_fraction(sq, 0, 0.8f, true, {}, {140, 150}), L);  // capped at one half
  // With the centre refused there is no distance limit, so the nearest permitted side wins. The
  // left edge is only 5 away but not permitted, and the top at 100 beats the bottom at 200.
  EXPECT_EQ(drop_zone_by_fraction(sq, 0, 1.0f / 3, false, {false, false, true, true}, {5, 100}), T);
  EXPECT_EQ(drop_zone_by_fraction(sq, 0, 1.0f / 3, false, {false, false, true, true}, {5, 200}), B);
  EXPECT_EQ(drop_zone_by_fraction(sq, 0, 1.0f / 3, false, {false, false, false, false}, {5, 200}), NO_ZONE);
  EXPECT_EQ(drop_zone_by_fraction(sq, 20, 1.0f / 3, false, {}, {5, 10}), C);  // the header strip
}

TEST(DropZones, PreviewsAndOutlines) {
  const ScreenRect r{0, 0, 400, 300};
  EXPECT_EQ(zone_strip_preview(r, DockZone::Right, 4), (ScreenRect{396, 0, 400, 300}));
  // A thickness of 0 is raised to 1 so the strip stays visible.
  EXPECT_EQ(zone_strip_preview(r, DockZone::Top, 0), (ScreenRect{0, 0, 400, 1}));
  EXPECT_FALSE(zone_strip_preview(r, DockZone::Center, 4));
  EXPECT_EQ(zone_half_preview(r, DockZone::Bottom), (ScreenRect{0, 150, 400, 300}));
  EXPECT_EQ(zone_half_preview(r, DockZone::Center), r);
  // A rectangle without width has no preview, not even for the centre.
  EXPECT_FALSE(zone_half_preview({0, 0, 0, 1}, DockZone::Center));

  // Without an inset a side zone has no area, while the centre below is then simply the whole body
  // under the header.
  EXPECT_FALSE(drop_zone_outline(r, 0, 0, DockZone::Left));
  const auto body = drop_zone_outline(r, 20, 0, DockZone::Center);
  ASSERT_TRUE(body);
  EXPECT_EQ((*body)[0], (ScreenPoint{0, 20}));
  EXPECT_EQ((*body)[2], (ScreenPoint{400, 300}));
  const auto left = drop_zone_outline(r, 0, 40, DockZone::Left);
  // A trapezoid: the outer edge runs the full height, and the inner edge is drawn in by 40 at both
  // ends.
  EXPECT_EQ(*left, (std::array<ScreenPoint, 4>{{{0, 0}, {40, 40}, {40, 260}, {0, 300}}}));
}

// A 300 by 300 region with a bar 20 high across its top and tabs 80 wide laid out from the left.
// The second tab therefore spans 80 to 160 with its middle at 120.
DropRegion group(std::vector<Panel> panels, Panel own, bool centre = true, bool split = true) {
  DropRegion g;
  g.rect = {0, 0, 300, 300};
  g.tab_bar = ScreenRect{0, 0, 300, 20};
  float x = 0;
  for (Panel p : panels) {
    g.tabs.push_back({p, {x, 0, x + 80, 20}});
    x += 80;
  }
  g.panel = own;
  g.allows_centre = centre;
  g.allows_split = split;
  return g;
}

const TargetStyle FRACTION{TargetStyle::Mode::Fraction, 1.0f / 3, 4};
const AllowedSides ALL{};

TEST(DropTarget, TabBar) {
  const auto ab = group({P::layers, P::properties}, P::layers);
  // Between the tabs: before the second, and dragging the first there changes nothing.
  auto t = resolve_drop_target(P::layers, {100, 10}, {ab}, FRACTION, ALL);
  EXPECT_EQ(t.kind, DropKind::Insert);
  EXPECT_EQ(t.placement, DockPlacement(placement::Tab{P::properties}));
  // Two wide, centred on the second tab's left edge at 80.
  EXPECT_EQ(t.marker, (ScreenRect{79, 0, 81, 20}));
  EXPECT_TRUE(t.no_op);
  // The region's own panel is the one being dragged, so the other tab becomes the anchor.
  EXPECT_EQ(t.anchor, P::properties);
  // Past the last tab: at the end, the marker at the last tab's right edge.
  t = resolve_drop_target(P::canvas, {250, 10}, {ab}, FRACTION, ALL);
  EXPECT_EQ(t.placement, DockPlacement(placement::Tab{}));
  EXPECT_EQ(t.marker, (ScreenRect{159, 0, 161, 20}));
  EXPECT_FALSE(t.no_op);
  // A bar that refuses centre drops gives nothing, even where splits are allowed.
  EXPECT_EQ(resolve_drop_target(P::canvas, {100, 10}, {group({P::layers}, P::layers, false)}, FRACTION, ALL).kind,
            DropKind::None);
  // A bar narrower than the marker: the marker is as wide as the bar.
  auto narrow = group({P::layers}, P::layers);
  narrow.tab_bar = ScreenRect{0, 0, 1, 20};
  t = resolve_drop_target(P::canvas, {0.5f, 10}, {narrow}, FRACTION, ALL);
  // The marker starts at the bar's left edge and can't pass its right edge, so it is 1 wide
  // instead of 2.
  EXPECT_EQ(t.marker.width(), 1);
}

TEST(DropTarget, Body) {
  // The topmost region answers.
  auto under = group({P::canvas}, P::canvas);
  // Both regions cover the same area, so only their order in the list decides.
  auto over = group({P::layers}, P::layers);
  auto t = resolve_drop_target(P::properties, {150, 150}, {under, over}, FRACTION, ALL);
  EXPECT_EQ(t.anchor, P::layers);
  // The dragged panel isn't among the tabs, so the centre is a join expressed as a split at the
  // centre, not a Tab.
  EXPECT_EQ(t.placement, DockPlacement(placement::Split{DockZone::Center}));

  t = resolve_drop_target(P::properties, {10, 150}, {over}, FRACTION, ALL);
  EXPECT_EQ(t.placement, DockPlacement(placement::Split{DockZone::Left}));
  EXPECT_EQ(t.preview, (ScreenRect{0, 0, 4, 300}));

  // The only panel of a group over its own body: no sides, the centre is a no-op.
  const auto alone = group({P::layers}, P::layers);
  // The point lies in the left zone, but the only possible anchor is the dragged panel itself.
  EXPECT_EQ(resolve_drop_target(P::layers, {10, 150}, {alone}, FRACTION, ALL).kind, DropKind::None);
  t = resolve_drop_target(P::layers, {150, 150}, {alone}, FRACTION, ALL);
  EXPECT_EQ(t.placement, DockPlacement(placement::Tab{P::layers}));
  EXPECT_TRUE(t.no_op);

  // Under the default style a region that refuses centre drops gives nothing in its body.
  const auto [style, sides] = target_style_for(default_dock_style({}));
  const auto no_centre = group({P::layers}, P::layers, false);
  // Near the left edge, in the middle and near the bottom. With the centre refused, a permitted
  // side would claim points at any distance, so nothing at all three fits a style that permits no
  // side.
  for (ScreenPoint p : {ScreenPoint{5, 150}, ScreenPoint{150, 150}, ScreenPoint{150, 295}})
    EXPECT_EQ(resolve_drop_target(P::canvas, p, {no_centre}, style, sides).kind, DropKind::None);
  EXPECT_EQ(resolve_drop_target(P::canvas, {NaN, 1}, {no_centre}, style, sides).kind, DropKind::None);
}

TEST(DropTarget, PlacementForZone) {
  // A Start dock, the canvas in ordinary tabs and an End dock, so the same zone can be asked of
  // each kind of container.
  auto m = model(hsplit(dock(ColumnSide::Start, {{{P::toolSets}}}), hsplit(tabs({P::canvas}), dock(ColumnSide::End, {{{P::layers}}}))));
  EXPECT_EQ(*placement_for_zone(m, P::toolSets, DockZone::Right, false), DockPlacement(placement::Column{true}));
  // The same zone as above gives the opposite order, because columns in an End dock count the
  // other way.
  EXPECT_EQ(*placement_for_zone(m, P::layers, DockZone::Right, false), DockPlacement(placement::Column{false}));
  EXPECT_EQ(*placement_for_zone(m, P::layers, DockZone::Bottom, false), DockPlacement(placement::Group{true, std::nullopt}));
  // The canvas isn't in a dock column, so its zone stays an ordinary split.
  EXPECT_EQ(*placement_for_zone(m, P::canvas, DockZone::Top, false), DockPlacement(placement::Split{DockZone::Top}));
  EXPECT_EQ(placement_for_zone(m, P::assistant, DockZone::Top, false).error(), DockError::Missing);
}

TEST(DropTarget, ZoneHints) {
  const auto m = model(hsplit(tabs({P::canvas}), tabs({P::layers})));
  // The dragged panel, layers, is not in this group, so each accepted drop is a real move.
  const std::vector<DropRegion> regions = {group({P::canvas}, P::canvas)};
  auto resolve = [&](ScreenPoint p) { return resolve_drop_target(P::layers, p, regions, FRACTION, ALL); };
  auto hint = [&](DockZone z, bool no_tab = false) {
    // The inset of 40 puts the left outline's middle at (20,150) and the centre's at (150,150),
    // both below the 20-high tab bar.
    auto outline = drop_zone_outline(regions[0].rect, 0, 40, z);
    return zone_hint_applies(z, *outline, m, P::layers, resolve, no_tab);
  };
  EXPECT_TRUE(hint(DockZone::Left));
  EXPECT_TRUE(hint(DockZone::Center));
  EXPECT_FALSE(hint(DockZone::Center, true));  // joining as a tab is switched off
  // The middle of this outline lies outside the only region, so the resolver finds no target.
  const std::array<ScreenPoint, 4> away = {{{900, 900}, {901, 900}, {901, 901}, {900, 901}}};
  EXPECT_FALSE(zone_hint_applies(DockZone::Left, away, m, P::layers, resolve, false));
}

}  // namespace
}  // namespace quodra::dock
