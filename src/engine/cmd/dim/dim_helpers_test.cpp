// The helpers of the typed dimension commands: the text and angle entry, and what lies
// under a pick (the nearest piece of a polyline, circles inside block references).
#include <numbers>

#include "doc/block_definition.h"
#include "engine/cmd/dim/dim_picks.h"
#include "engine/session/session_picks.h"
#include "engine/cmd/dim/dim_test_support.h"
#include "engine/cmd/dim/dim_text_entry.h"
#include "engine/session/command.h"

namespace quodra::engine {
namespace {

using geom::Vec2;
using Mode = DimTextEntry::Mode;

struct DimHelpers : testing::DimFixture {};

TEST_F(DimHelpers, TextEntry) {
  DimTextEntry e;
  EXPECT_FALSE(dim_text_entry_keyword(e, "text"));  // exact words only
  EXPECT_FALSE(dim_text_entry_input(e, s, CommandInput::text("abc")));  // nothing waiting
  EXPECT_TRUE(dim_text_entry_keyword(e, "Mtext"));
  EXPECT_TRUE(dim_text_entry_input(e, s, CommandInput::point(1, 1)));  // a point drops the option
  EXPECT_EQ(e.mode, Mode::Idle);
  EXPECT_EQ(e.text, "");
  dim_text_entry_keyword(e, "Text");
  dim_text_entry_input(e, s, CommandInput::text("<> mm"));
  EXPECT_EQ(e.text, "<> mm");
  dim_text_entry_keyword(e, "Angle");
  dim_text_entry_input(e, s, CommandInput::text("abc"));
  EXPECT_EQ(last_echo(), "Requires a valid angle.");
  EXPECT_EQ(e.mode, Mode::AngleEntry);
  dim_text_entry_input(e, s, CommandInput::text("90"));
  EXPECT_NEAR(e.angle, std::numbers::pi / 2, 1e-15);
  EXPECT_EQ(e.mode, Mode::Idle);

  const doc::EntityKind d = apply_dim_text_entry(e, doc::Dimension{});
  EXPECT_EQ(d.get_if<doc::Dimension>()->text, "<> mm");
  EXPECT_EQ(d.get_if<doc::Dimension>()->text_rotation, e.angle);
  EXPECT_TRUE(apply_dim_text_entry(e, doc::Line{}).is<doc::Line>());
}

TEST_F(DimHelpers, NearestPieceOfAPolyline) {
  doc::LwPolyline square;
  square.closed = true;
  for (Vec2 v : {Vec2{0, 0}, Vec2{10, 0}, Vec2{10, 10}, Vec2{0, 10}}) square.vertices.push_back(geom::PolyVertex{v});
  const doc::Handle h = add(square);
  const std::optional<geom::Segment> closing = object_segment_near_point(s, h, {-1, 5});
  ASSERT_TRUE(closing);
  EXPECT_EQ(std::get<geom::LineGeom>(*closing), (geom::LineGeom{{0, 10}, {0, 0}}));
  EXPECT_EQ(std::get<geom::LineGeom>(*object_segment_near_point(s, h, {5, -3})), (geom::LineGeom{{0, 0}, {10, 0}}));
  // An arc of negative radius and unnormalised angles comes back counter-clockwise.
  const doc::Handle arc = add(doc::Arc{{0, 0, 0}, -2, -std::numbers::pi / 2, 7 * std::numbers::pi});
  const std::optional<geom::Segment> piece = object_segment_near_point(s, arc, {});
  ASSERT_TRUE(piece);
  const auto& a = std::get<geom::ArcSegment>(*piece);
  EXPECT_EQ(a.arc.radius, 2);
  EXPECT_NEAR(a.arc.start_angle, 1.5 * std::numbers::pi, 1e-12);
  EXPECT_NEAR(a.arc.end_angle, std::numbers::pi, 1e-12);
  EXPECT_FALSE(object_segment_near_point(s, add(doc::Circle{{0, 0, 0}, 1}), {}));
}

TEST_F(DimHelpers, CircleInsideABlockReference) {
  doc::Drawing& d = edit();
  doc::BlockDefinition inner = doc::new_block_definition("INNER");
  inner.entities.upsert(doc::Entity{*doc::take_handle(d), {}, doc::Circle{{1, 0, 0}, 0.5}});
  d.blocks["INNER"] = std::make_shared<const doc::BlockDefinition>(std::move(inner));
  doc::BlockDefinition outer = doc::new_block_definition("OUTER");
  doc::Insert nested;
  nested.block = "INNER";
  nested.insert = {2, 0, 0};
  outer.entities.upsert(doc::Entity{*doc::take_handle(d), {}, nested});
  outer.entities.upsert(doc::Entity{*doc::take_handle(d), {}, doc::Line{{0, 0, 0}, {0, 3, 0}}});
  // A short line just inside the circle's left edge (x = 15.1 in the drawing).
  outer.entities.upsert(doc::Entity{*doc::take_handle(d), {}, doc::Line{{2.55, -0.5, 0}, {2.55, 0.5, 0}}});
  d.blocks["OUTER"] = std::make_shared<const doc::BlockDefinition>(std::move(outer));
  doc::Insert ref;
  ref.block = "OUTER";
  ref.insert = {10, 10, 0};
  ref.scale = {2, 2, 1};
  add(ref);
  // The circle lies at (10 + 2 × 3, 10) with radius 1 in the drawing.
  const std::optional<geom::CircleGeom> c = pick_circle_or_arc(s, {17, 10});
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->center.x, 16, 1e-12);
  EXPECT_NEAR(c->center.y, 10, 1e-12);
  EXPECT_NEAR(c->radius, 1, 1e-12);
  EXPECT_FALSE(pick_circle_or_arc(s, {10, 13}));  // the block's line: no circle near
  // The circle lies within reach, but the line is nearer: that is what was picked.
  EXPECT_FALSE(pick_circle_or_arc(s, {15.12, 10}));
  EXPECT_TRUE(pick_circle_or_arc(s, {15.02, 10}));  // nearer the circle than the line
  const doc::Handle circle = add(doc::Circle{{40, 0, 0}, 3});
  EXPECT_EQ(circle_or_arc_by_handle(s, circle), (geom::CircleGeom{{40, 0}, 3}));
  EXPECT_FALSE(pick_circle_or_arc(s, {100, 100}));
}

}  // namespace
}  // namespace quodra::engine
