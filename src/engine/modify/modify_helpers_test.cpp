// Closing an arc into its circle and the small geometry helpers of the modify commands.
#include <gtest/gtest.h>

#include <cmath>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/modify/modify_helpers.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

// Each test starts with its own session holding one new drawing, so handles and locked layers do
// not carry over between tests.
struct CloseArc : ::testing::Test {
  Session s = new_session();
  void SetUp() override { new_drawing_document(s, false); }
  doc::Handle add(doc::EntityKind k, std::string layer = "0") {
    doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
    // The layer is made before the entity that names it, so callers can pass a new name such as
    // "L".
    doc::ensure_layer(d, layer);
    doc::Common c = doc::default_common();
    c.layer = std::move(layer);
    return *doc::add_entity(d, doc::Space::model(), c, std::move(k));
  }
  // Looks the entity up afresh on each call, because close_arc installs a new drawing pointer. The
  // reference points into the current drawing and should be used at once.
  const doc::EntityKind& kind(doc::Handle h) { return (*doc::entity_by_handle(*s.current_document()->drawing, h))->kind; }
};

TEST_F(CloseArc, ArcsAndPartialEllipsesClose) {
  const doc::Handle arc = add(doc::Arc{{1, 2, 3}, 4, 0, 1});
  set_selection(s, {arc});
  // The arc is listed twice on purpose: repeated handles must count as one object.
  ASSERT_EQ(close_arc(s, {arc, arc}), arc);
  EXPECT_EQ(*kind(arc).get_if<doc::Circle>(), (doc::Circle{{1, 2, 3}, 4}));
  EXPECT_TRUE(s.current_document()->selection.empty());

  const doc::Handle el = add(doc::Ellipse{{1, 1, 5}, {2, 0, 5}, 0.5, 0, 1.5 * M_PI});
  ASSERT_TRUE(close_arc(s, {el}));
  // The start z of 5 is gone from centre and major axis, while the circle above kept its z of 3.
  EXPECT_EQ(*kind(el).get_if<doc::Ellipse>(), (doc::Ellipse{{1, 1, 0}, {2, 0, 0}, 0.5, 0, 2 * M_PI}));
}

TEST_F(CloseArc, RefusalsChangeNothing) {
  const doc::Handle a = add(doc::Arc{{0, 0, 0}, 1, 0, 1});
  const doc::Handle b = add(doc::Arc{{0, 0, 0}, 2, 0, 1});
  // Short of a full turn by 1e-10, inside the 1e-9 tolerance, so it counts as closed already.
  const doc::Handle full = add(doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, 2 * M_PI - 1e-10});
  const doc::Handle circle = add(doc::Circle{{0, 0, 0}, 1});
  const doc::Handle locked = add(doc::Arc{{0, 0, 0}, 1, 0, 1}, "L");
  // Locking comes after every add, so the setup itself never has to edit a locked layer.
  for (doc::Layer& l : doc::drawing_make_mut(s.current_document()->drawing).layers)
    if (l.name == "L") l.locked = true;
  // Taken after the last setup change, so the comparison at the end covers nothing but the
  // close_arc calls.
  const DrawingPtr before = s.current_document()->drawing;
  const std::string close = "Close works on a single arc or elliptical arc.";
  const std::pair<std::vector<doc::Handle>, std::string> cases[] = {
      {{a, b}, close}, {{}, close}, {{full}, close}, {{circle}, close},
      {{doc::Handle{0xFFFFF}}, close}, {{locked}, "An object is on a locked layer."},
  };
  for (const auto& [handles, message] : cases) {
    auto r = close_arc(s, handles);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), message);
  }
  EXPECT_EQ(s.current_document()->drawing, before);
}

TEST(ModifyHelpers, FilletArcRunsTheWayTheTangentsTurn) {
  // A quarter arc about the origin from (1, 0) to (0, 1), counter-clockwise.
  const doc::Arc ccw = fillet_arc_from_tangent_points({1, 0}, {0, 1}, {0, 0}, geom::Vec2{0, 1}, std::nullopt, -1);
  EXPECT_NEAR(ccw.start, 0, 1e-12);
  EXPECT_NEAR(ccw.end, M_PI / 2, 1e-12);
  // The radius was passed as -1; its sign is dropped and the direction is unaffected.
  EXPECT_EQ(ccw.radius, 1);
  // Turning the tangent round makes the cross product -1, so the arc now starts at the second
  // point, at π/2.
  const doc::Arc cw = fillet_arc_from_tangent_points({1, 0}, {0, 1}, {0, 0}, geom::Vec2{0, -1}, std::nullopt, 1);
  EXPECT_NEAR(cw.start, M_PI / 2, 1e-12);
  // With no tangents the points are given in clockwise order, and the helper has to swap them to
  // get the quarter arc.
  const doc::Arc shorter = fillet_arc_from_tangent_points({0, 1}, {1, 0}, {0, 0}, std::nullopt, std::nullopt, 1);
  EXPECT_NEAR(shorter.start, 0, 1e-12);

  // The pick lies along the second arm, whose end is 3 away, so the unit result also proves the
  // division by length.
  EXPECT_EQ(direction_toward_pick({0, 0}, {2, 0}, {0, 3}, {0, 1}), (geom::Vec2{0, 1}));
  EXPECT_EQ(point_on_reference_line({1, 5}, std::nullopt, {0, 0}, {1, 0}), (geom::Vec2{1, 0}));
  EXPECT_EQ(point_on_reference_line({1, 5}, geom::Vec2{1, -1}, {0, 0}, {1, 0}), (geom::Vec2{6, 0}));
  // Of three points the near repeat is dropped; in the next check two coincident points both stay.
  EXPECT_EQ(points_without_closing_duplicate({{0, 0}, {1, 0}, {0, 1e-10}}).size(), 2u);
  EXPECT_EQ(points_without_closing_duplicate({{0, 0}, {0, 1e-10}}).size(), 2u);
  // The largest 64-bit value is accepted and the next one up is refused, not wrapped to 0.
  EXPECT_EQ(parse_unsigned_decimal("18446744073709551615"), 18446744073709551615ull);
  EXPECT_EQ(parse_unsigned_decimal("18446744073709551616"), std::nullopt);
  EXPECT_EQ(parse_unsigned_decimal("+12"), 12u);
  // One plus is stripped, so "+" leaves nothing to read and "++1" leaves a sign that is not a
  // digit.
  for (const char* bad : {"", "+", "-", "-1", "1.5", " 7", "++1"}) EXPECT_EQ(parse_unsigned_decimal(bad), std::nullopt) << bad;
  EXPECT_EQ(fillet_kinds_error().text().size(), 107u);
}

}  // namespace
}  // namespace quodra::engine
