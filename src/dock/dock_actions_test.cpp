/*
 * Exercises the action helpers against the default layout and hand-made regions. The float cases
 * form a table, so a new rule needs only a new row, and the failure message prints the panel, the
 * scope and the rectangle obtained.
 */
#include "dock/dock_actions.h"

#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "dock/dock_operation.h"
#include "dock/dock_test_models.h"
#include "dock/workspace.h"

namespace quodra::dock {
namespace {

using namespace testing;

TEST(DockActions, FloatRects) {
  const DockModel m = default_dock_layout();  // tool sets in a 220 column on the left
  FloatSizes sizes;
  FloatSizes small;
  // Smaller than the default 260 × 320 in both directions, so the size is cut to 200 × 150 and no
  // room remains for the 24 point offset.
  small.area = {100, 100, 200, 150};
  FloatSizes remembered;
  // Only scope 1 remembers a size; the same panel in scope 2 falls back to its column's width.
  remembered.scopes[1] = {{P::layers, 500, 400}};
  FloatSizes unbounded;
  // NaN stands for an area without a right edge: neither the width nor the x offset is limited.
  unbounded.area.width = NAN;
  struct Case {
    Panel panel;
    std::uint8_t scope;
    // Held by reference, so the size objects above must outlive the table.
    const FloatSizes& sizes;
    FloatRequest request;
    DockRect rect;
  } cases[] = {
      {P::layers, 0, sizes, {}, {24, 24, 260, 320}},
      {P::toolSets, 0, sizes, {}, {24, 24, 260, 320}},
      {P::toolSets, 1, sizes, {}, {24, 24, DEFAULT_LEFT_COLUMN_WIDTH, 320}},
      {P::canvas, 2, sizes, {}, {24, 24, 260, 320}},
      {P::layers, 0, sizes, {.width = 900}, {24, 24, 900, 320}},
      {P::layers, 0, sizes, {.x = -50, .y = 2000}, {-50, 2000, 260, 320}},
      {P::layers, 0, small, {}, {100, 100, 200, 150}},
      {P::layers, 0, small, {.width = 40}, {100, 100, 40, 150}},
      {P::layers, 1, remembered, {}, {24, 24, 500, 400}},
      {P::layers, 2, remembered, {}, {24, 24, DEFAULT_RIGHT_COLUMN_WIDTH, 320}},
      {P::layers, 0, unbounded, {}, {24, 24, 260, 320}},
  };
  for (const auto& c : cases) {
    const DockRect r = float_rect_for_action(m, c.panel, c.scope, c.sizes, c.request);
    EXPECT_EQ(r, c.rect) << panel_word(c.panel) << " scope " << int(c.scope) << ": " << r.x << ' ' << r.y << ' '
                         << r.width << ' ' << r.height;
  }
}

TEST(DockActions, RequestValuesAndLists) {
  EXPECT_EQ(panel_from_json_value("externalReferences"), P::externalReferences);
  // A number, a word in the wrong case, an unknown word, null, an object, and an array around a
  // valid word: none may name a panel.
  for (const char* bad : {"3", "\"Layers\"", "\"nothing\"", "null", "{}", "[\"layers\"]"})
    EXPECT_EQ(panel_from_json_value(nlohmann::json::parse(bad)), std::nullopt) << bad;

  const auto listed = panel_in_list({P::layers, P::assistant});
  EXPECT_TRUE(listed(P::assistant));
  EXPECT_FALSE(listed(P::canvas));
  EXPECT_FALSE(panel_in_list({})(P::canvas));

  auto one = single_change_list(change::Close{P::layers});
  // An ASSERT, because the next check reads the first element.
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], DockChange(change::Close{P::layers}));

  // A request without a target takes the caller's default.
  EXPECT_EQ(move_placement(default_dock_layout(), P::properties, std::nullopt, std::nullopt, MoveZone::Above),
            DockPlacement(placement::Group{false, std::nullopt}));
}

TEST(DockActions, PointerInRegions) {
  const RegisteredRegion window{{0, 0, 100, 100}, 1, 7, 0};
  const RegisteredRegion popup{{50, 50, 150, 150}, 1, 9, 2};
  // Shares key 9 and order 2 with the popup, so only the viewport tells them apart. This lets the
  // check at (60, 60) prove that a match from another viewport does not count.
  const RegisteredRegion other_viewport{{0, 0, 500, 500}, 2, 9, 2};
  RegisteredRegions r;
  r.first = {window, popup};
  r.second = {window, other_viewport};
  // The popup lies on top at (60, 60) and is not in the second list.
  EXPECT_FALSE(pointer_in_regions(r, 1, {60, 60}));
  EXPECT_TRUE(pointer_in_regions(r, 1, {10, 10}));
  // The point sits on the right and top edges at once.
  EXPECT_TRUE(pointer_in_regions(r, 1, {100, 0})) << "borders belong to the region";
  r.second = {{window.rect, 1, 7, 1}};
  EXPECT_FALSE(pointer_in_regions(r, 1, {10, 10})) << "same key, other order";
  // Nothing of the first list here: any region of the second list of that viewport.
  EXPECT_FALSE(pointer_in_regions(r, 2, {400, 400}));
  // In viewport 2 the first list has no region, so the second list alone decides; viewport 3 has
  // none in either.
  r.second = {other_viewport};
  EXPECT_TRUE(pointer_in_regions(r, 2, {400, 400}));
  EXPECT_FALSE(pointer_in_regions(r, 3, {400, 400}));
}

}  // namespace
}  // namespace quodra::dock
