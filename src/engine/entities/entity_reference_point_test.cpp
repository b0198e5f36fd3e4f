// The reference point of entities of several kinds.
#include "engine/entities/entity_reference_point.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quodra::engine {
namespace {

doc::Entity entity_of(doc::EntityKind k) { return doc::Entity{doc::Handle{0x40}, doc::default_common(), std::move(k)}; }

TEST(EntityReferencePoint, FirstPointOfTheRecord) {
  const doc::Drawing d = doc::new_drawing();
  doc::LwPolyline pl;
  pl.vertices = {{{3, 4}, 0, 0, 0}, {{5, 6}, 0, 0, 0}};
  struct Case { doc::EntityKind kind; std::optional<geom::Vec2> want; };
  const Case cases[] = {
      {doc::Line{{1, 2, 3}, {7, 8, 9}}, geom::Vec2{1, 2}},
      {doc::Circle{{-4, 5, 0}, 2}, geom::Vec2{-4, 5}},
      {pl, geom::Vec2{3, 4}},
      {doc::Point{{9, 8, 7}, 0}, geom::Vec2{9, 8}},
      {doc::Line{{NAN, 2, 0}, {1, 1, 0}}, geom::Vec2{0, 2}},  // a value that is not finite reads as 0
  };
  for (const Case& c : cases) EXPECT_EQ(entity_reference_point(d, entity_of(c.kind)), c.want);
}

}  // namespace
}  // namespace quodra::engine
