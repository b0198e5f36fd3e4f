// Circles in blocks under a pick, and the ray ends of an angle between two lines.
#include "engine/dimensions/dimension_picks.h"

#include <gtest/gtest.h>

#include "doc/block_definition.h"
#include "doc/drawing_lookup.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

doc::Entity entity_with_handle(doc::EntityKind k, std::uint64_t h) {
  doc::Entity e;
  e.handle = doc::Handle{h};
  e.common = doc::default_common();
  e.kind = std::move(k);
  return e;
}

TEST(DimensionPicks, ACircleInABlockIsFoundOnlyWhenNothingNearerAndItStaysRound) {
  Session s = new_session();
  new_drawing_document(s, false);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  auto block = std::make_shared<doc::BlockDefinition>();
  block->name = "B";
  block->entities.upsert(entity_with_handle(doc::Circle{{0, 0, 0}, 1}, 0x9001));
  block->entities.upsert(entity_with_handle(doc::Line{{3, -1, 0}, {3, 1, 0}}, 0x9002));
  // Not shown, so never in the way: an invisible line and one on a frozen layer, both
  // just inside the circle's left quadrant.
  doc::Entity invisible = entity_with_handle(doc::Line{{-0.9, -1, 0}, {-0.9, 1, 0}}, 0x9003);
  invisible.common.visible = false;
  block->entities.upsert(invisible);
  doc::Entity frozen = entity_with_handle(doc::Line{{-0.9, -1, 0}, {-0.9, 1, 0}}, 0x9004);
  frozen.common.layer = "Frozen";
  block->entities.upsert(frozen);
  doc::Layer layer = doc::new_layer("Frozen");
  layer.frozen = true;
  d.layers.push_back(layer);
  d.blocks["B"] = block;
  doc::Insert ref;
  ref.block = "B";
  ref.insert = {10, 0, 0};
  ref.scale = {2, 2, 1};
  struct Case {
    const char* what;
    doc::Vec3 scale;
    geom::Vec2 pick;
    std::optional<double> radius;
    double block_radius = 1;
  };
  const std::vector<Case> cases = {
      {"on the scaled circle", {2, 2, 1}, {12, 0}, 2.0},
      {"hidden lines are passed over", {2, 2, 1}, {8.2, 0}, 2.0},
      {"the line is nearer", {2, 2, 1}, {15.9, 0}, std::nullopt},
      {"stretched: measured, never a circle", {2, 1, 1}, {12, 0}, std::nullopt},
      {"nothing within the aperture", {2, 2, 1}, {10, 10}, std::nullopt},
      {"a negative radius is no circle", {2, 2, 1}, {12, 0}, std::nullopt, -1},
  };
  for (const Case& c : cases) {
    ref.scale = c.scale;
    block->entities.upsert(entity_with_handle(doc::Circle{{0, 0, 0}, c.block_radius}, 0x9001));
    std::optional<CircleUnderPick> hit = nearest_circle_in_block(d, ref, c.pick, 0.5);
    ASSERT_EQ(hit.has_value(), c.radius.has_value()) << c.what;
    if (hit) {
      EXPECT_NEAR(hit->radius, *c.radius, 1e-12) << c.what;
      EXPECT_NEAR(hit->center.x, 10, 1e-12) << c.what;
    }
  }
}

TEST(DimensionPicks, AngleRayEnds) {
  using S = doc::DimSnap;
  // Both ends equally far: the end point; a pick on the vertex: the far end.
  auto [p, snap] = angle_ray_end({2, 0}, {2, 3}, {2, -5}, {2, 5});
  EXPECT_EQ(p, (geom::Vec2{2, 5}));
  EXPECT_TRUE(std::holds_alternative<S::End>(snap.v));
  std::tie(p, snap) = angle_ray_end({0, 0}, {0, 0}, {1, 0}, {10, 0});
  EXPECT_EQ(p, (geom::Vec2{10, 0}));
  // The line runs through the vertex: a pick on the start's side takes the start.
  std::tie(p, snap) = angle_ray_end({0, 0}, {-3, 0.1}, {-4, 0}, {10, 0});
  EXPECT_EQ(p, (geom::Vec2{-4, 0}));
  EXPECT_TRUE(std::holds_alternative<S::Start>(snap.v));
}

}  // namespace
}  // namespace quodra::engine
