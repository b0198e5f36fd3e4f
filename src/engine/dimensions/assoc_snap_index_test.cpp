// Snap points found by position: priorities, ties, tolerance, spaces, and the
// associations of a new dimension.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "doc/drawing.h"
#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "engine/dimensions/assoc_snap_index.h"
#include "engine/dimensions/trim_associations.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

using S = doc::DimSnap;

struct SnapIndex : ::testing::Test {
  doc::Drawing d = doc::new_drawing();
  doc::Handle add(doc::EntityKind k, const doc::Space& space = doc::Space::model()) {
    return *doc::add_entity(d, space, doc::default_common(), std::move(k));
  }
  // The index and the single-point search give the same answer.
  std::optional<SnapTarget> at(double x, double y, std::optional<std::string_view> layout = std::nullopt) {
    const std::optional<SnapTarget> indexed = find_snap_point(build_snap_point_index(d, layout), x, y);
    EXPECT_EQ(indexed, snap_target_at_point(d, layout, {x, y})) << x << "," << y;
    return indexed;
  }
};

TEST_F(SnapIndex, PrioritiesTiesAndTolerance) {
  // b's end, collected first, loses to a's start; a circle's centre on c's midpoint wins.
  const doc::Handle b = add(doc::Line{{-5, 0, 0}, {0, 0, 0}});
  const doc::Handle a = add(doc::Line{{0, 0, 0}, {5, 5, 0}});
  const doc::Handle c = add(doc::Line{{10, 0, 0}, {20, 0, 0}});
  const doc::Handle circle = add(doc::Circle{{15, 0, 0}, 2});
  const doc::Handle first = add(doc::Line{{30, 30, 0}, {31, 30, 0}});
  add(doc::Line{{30, 30, 0}, {30, 31, 0}});
  const doc::Handle far = add(doc::Line{{1e6, 0, 0}, {1e6, 5, 0}});
  struct Case {
    double x, y;
    std::optional<SnapTarget> want;
  };
  const Case cases[] = {
      {0, 0, SnapTarget{a, S{S::Start{}}}},
      {-5, 0, SnapTarget{b, S{S::Start{}}}},
      {15, 0, SnapTarget{circle, S{S::Center{}}}},
      {30, 30, SnapTarget{first, S{S::Start{}}}},        // equal priorities: the first collected
      {5, 5 + 0.5e-6, SnapTarget{a, S{S::End{}}}},       // within 1e-6
      {5, 5 + 2e-5, std::nullopt},                       // tolerance (5 + 1) × 1e-6
      {1e6 + 0.9, 0, SnapTarget{far, S{S::Start{}}}},    // tolerance grows with the size
      {NAN, 0, std::nullopt},
      {-20, 0, std::nullopt},
  };
  for (const Case& k : cases) EXPECT_EQ(at(k.x, k.y), k.want) << k.x << "," << k.y;
  EXPECT_EQ(at(20, 0), (SnapTarget{c, S{S::End{}}}));
}

// The points a new reference may attach to are where a reference with that snap
// resolves, on arcs stored with a negative radius and on lines near the largest reals
// too; a crossing of two nearly parallel lines is still a crossing.
TEST_F(SnapIndex, SnapPointsLieWhereTheirReferencesResolve) {
  const doc::Handle arc = add(doc::Arc{{100, 100, 0}, -5, 0, M_PI / 2});
  const doc::Handle huge = add(doc::Line{{1.5e308, 5, 0}, {1.7e308, 5, 0}});
  const doc::Handle base = add(doc::Line{{0, 0, 0}, {1, 0, 0}});
  const doc::Handle tilted = add(doc::Line{{0, 1, 0}, {1, 1 + 1e-13, 0}});
  const doc::Handle parallel = add(doc::Line{{0, 1, 0}, {1, 1, 0}});
  for (doc::Handle h : {arc, huge})
    for (const AssocSnapPoint& p : entity_assoc_snap_points((*doc::entity_by_handle(d, h))->kind)) {
      EXPECT_EQ(resolve_assoc_point(d, {"p13", h, p.snap}), std::optional(p.at)) << h.value;
      EXPECT_TRUE(std::isfinite(p.at.x) && std::isfinite(p.at.y)) << h.value;
    }
  struct Case {
    double x, y;
    std::optional<SnapTarget> want;
  };
  const Case cases[] = {
      {105, 100, SnapTarget{arc, S{S::Start{}}}},
      {100, 105, SnapTarget{arc, S{S::End{}}}},
      {100 + 5 * M_SQRT1_2, 100 + 5 * M_SQRT1_2, SnapTarget{arc, S{S::Mid{}}}},
      {95, 100, std::nullopt},
      {1.6e308, 5, SnapTarget{huge, S{S::Mid{}}}},
  };
  for (const Case& k : cases) EXPECT_EQ(at(k.x, k.y), k.want) << k.x << "," << k.y;

  const std::optional<geom::Vec2> crossing = resolve_assoc_point(d, {"p13", base, S{S::Intersection{tilted}}});
  ASSERT_TRUE(crossing);
  EXPECT_NEAR(crossing->x, -1e13, 1e-2 * 1e13);
  EXPECT_EQ(crossing->y, 0);
  EXPECT_FALSE(resolve_assoc_point(d, {"p13", base, S{S::Intersection{parallel}}}));
}

TEST_F(SnapIndex, SpacesAndDimensionAssociations) {
  ASSERT_FALSE(d.layouts.empty());
  const std::string layout = d.layouts.front().name;
  const doc::Handle paper = add(doc::Line{{0, 0, 0}, {4, 0, 0}}, doc::Space::paper(layout));
  EXPECT_FALSE(at(0, 0));
  EXPECT_EQ(at(4, 0, layout), (SnapTarget{paper, S{S::End{}}}));
  EXPECT_FALSE(at(0, 0, "no such layout"));

  const doc::Handle line = add(doc::Line{{0, 0, 0}, {10, 0, 0}});
  doc::Dimension linear;
  linear.kind.v = doc::DimKind::Linear{};
  linear.p13 = {0, 0, 0};
  linear.p14 = {10, 0, 0};
  linear.defpt = {10, 5, 0};
  EXPECT_EQ(dimension_assoc_from_geometry(d, std::nullopt, linear),
            (std::vector<doc::DimAssoc>{{"p13", line, S{S::Start{}}}, {"p14", line, S{S::End{}}}}));
  linear.p14 = {12, 0, 0};  // on nothing: no reference for it
  EXPECT_EQ(dimension_assoc_from_geometry(d, std::nullopt, linear).size(), 1u);

  const doc::Handle circle = add(doc::Circle{{50, 50, 0}, 5});
  doc::Dimension radius;
  radius.kind.v = doc::DimKind::Radius{};
  radius.defpt = {50, 50, 0};
  radius.p15 = {50, 55, 0};
  EXPECT_EQ(dimension_assoc_from_geometry(d, std::nullopt, radius),
            (std::vector<doc::DimAssoc>{{"defpt", circle, S{S::Center{}}}, {"p15", circle, S{S::OnCircle{M_PI / 2}}}}));
  doc::Dimension diameter;
  diameter.kind.v = doc::DimKind::Diameter{};
  diameter.defpt = {45, 50, 0};
  diameter.p15 = {55, 50, 0};
  EXPECT_EQ(dimension_assoc_from_geometry(d, std::nullopt, diameter),
            (std::vector<doc::DimAssoc>{{"defpt", circle, S{S::OnCircle{M_PI}}}, {"p15", circle, S{S::OnCircle{0}}}}));
  diameter.p15 = {56, 50, 0};  // another radius
  EXPECT_TRUE(dimension_assoc_from_geometry(d, std::nullopt, diameter).empty());
}

}  // namespace
}  // namespace quodra::engine

namespace quodra::engine {
namespace {

// Associations found from the geometry are followed after a command moves, scales or
// reshapes the objects: a radius on its circle, a linear dimension on two polyline
// vertices, an aligned one on a line crossing.
TEST(SnapIndexFollow, TiedDimensionsFollowTheirObjects) {
  Session s = new_session();
  new_drawing_document(s, false);
  auto drawing = [&]() -> const doc::Drawing& { return *s.current_document()->drawing; };
  auto add = [&](doc::EntityKind k) {
    return *doc::add_entity(doc::drawing_make_mut(s.current_document()->drawing), doc::Space::model(),
                            doc::default_common(), std::move(k));
  };
  auto tied = [&](doc::Dimension dim) {
    dim.assoc = dimension_assoc_from_geometry(drawing(), std::nullopt, dim);
    EXPECT_FALSE(dim.assoc.empty());
    return add(std::move(dim));
  };
  auto dim_of = [&](doc::Handle h) { return *(*doc::entity_by_handle(drawing(), h))->kind.get_if<doc::Dimension>(); };
  auto hex = [](doc::Handle h) { return doc::handle_hex(h); };

  const doc::Handle circle = add(doc::Circle{{0, 0, 0}, 5});
  doc::Dimension radius;
  radius.kind.v = doc::DimKind::Radius{};
  radius.defpt = {0, 0, 0};
  radius.p15 = {3, 4, 0};
  const doc::Handle r = tied(radius);

  doc::LwPolyline pl;
  for (geom::Vec2 v : {geom::Vec2{20, 0}, {30, 0}, {30, 10}}) pl.vertices.push_back(geom::PolyVertex{v});
  const doc::Handle poly = add(pl);
  doc::Dimension linear;
  linear.kind.v = doc::DimKind::Linear{};
  linear.p13 = {30, 0, 0};
  linear.p14 = {30, 10, 0};
  linear.defpt = {35, 10, 0};
  const doc::Handle l = tied(linear);
  EXPECT_EQ(dim_of(l).assoc[0].snap, (doc::DimSnap{doc::DimSnap::Vertex{1}}));

  ASSERT_TRUE(run_command_handler(s, "move", {{"handles", {hex(circle)}}, {"delta", {10, 10}}}));
  EXPECT_EQ(dim_of(r).defpt, (geom::Vec3{10, 10, 0}));
  EXPECT_NEAR(dim_of(r).p15.x, 13, 1e-12);
  EXPECT_NEAR(dim_of(r).p15.y, 14, 1e-12);
  ASSERT_TRUE(run_command_handler(s, "scale", {{"handles", {hex(circle)}}, {"base", {10, 10}}, {"factor", 2}}));
  EXPECT_NEAR(dim_of(r).p15.x, 16, 1e-9);  // on the larger circle at the same angle
  EXPECT_NEAR(dim_of(r).p15.y, 18, 1e-9);

  ASSERT_TRUE(run_command_handler(s, "move", {{"handles", {hex(poly)}}, {"delta", {0, -3}}}));
  EXPECT_EQ(dim_of(l).p13, (geom::Vec3{30, -3, 0}));
  EXPECT_EQ(dim_of(l).p14, (geom::Vec3{30, 7, 0}));
  EXPECT_EQ(dim_of(l).defpt, (geom::Vec3{35, 7, 0}));  // one translation: the whole dimension moves
}

}  // namespace
}  // namespace quodra::engine
