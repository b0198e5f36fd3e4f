// Associative dimensions through TRIM: records follow the piece that keeps their point,
// the ends of open curves follow the new ends, and records without a place are dropped.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/curve/curve_test_support.h"
#include "engine/helpers/trim_associations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

using doc::DimAssoc;
using doc::DimSnap;
using doc::Handle;

struct TrimAssociation : testing::CurveFixture {
  // An associative dimension whose points lie where its references resolve, as one
  // drawn on the objects would.
  Handle dimension(std::vector<DimAssoc> assoc) {
    doc::Dimension d;
    for (const DimAssoc& a : assoc) {
      const std::optional<geom::Vec2> at = resolve_assoc_point(*doc().drawing, a);
      if (!at) continue;
      const decltype(d.p13) p{at->x, at->y, 0};
      if (a.point == "p13") d.p13 = p;
      else if (a.point == "p14") d.p14 = p;
      else if (a.point == "p15") d.p15 = p;
      else if (a.point == "defpt") d.defpt = p;
    }
    d.assoc = std::move(assoc);
    return add(d);
  }
  std::vector<DimAssoc> assoc_of(Handle h) { return entity(h)->kind.get_if<doc::Dimension>()->assoc; }
  std::vector<Handle> trim(Handle h, geom::Vec2 pick, std::vector<Handle> edges) {
    Json hexed = Json::array();
    for (Handle e : edges) hexed.push_back(hex(e));
    auto r = call("trim", {{"handle", hex(h)}, {"pick", {pick.x, pick.y}}, {"edges", hexed}});
    EXPECT_TRUE(r) << r.error().text();
    std::vector<Handle> out;
    if (r && r->contains("handles"))
      for (const Json& x : (*r)["handles"]) out.push_back(handle_of(x));
    return out;
  }
};

TEST_F(TrimAssociation, RecordsFollowThePieceThatKeepsTheirPoint) {
  // Cutting off the end: the start still resolves, the end follows the line's new end.
  Handle l = line(0, 0, 10, 0);
  Handle edge = line(7, -1, 7, 1);
  const std::vector<DimAssoc> ends{{"p13", l, {DimSnap::Start{}}}, {"p14", l, {DimSnap::End{}}}};
  Handle dim = dimension(ends);
  trim(l, {9, 0}, {edge});
  EXPECT_EQ(line_of(l), (doc::Line{{0, 0, 0}, {7, 0, 0}}));
  EXPECT_EQ(assoc_of(dim), ends);
  EXPECT_DOUBLE_EQ(entity(dim)->kind.get_if<doc::Dimension>()->p14.x, 7);  // the measured end follows

  // Cutting the middle out: the end moves to the second piece, the midpoint has no place
  // left and is dropped, an intersection record is never touched.
  Handle m = line(0, 20, 10, 20);
  Handle a = line(4, 19, 4, 21), b = line(6, 19, 6, 21);
  Handle other = line(2, 0, 2, 30);
  dim = dimension({{"p13", m, {DimSnap::Start{}}},
                   {"p14", m, {DimSnap::End{}}},
                   {"defpt", m, {DimSnap::Mid{}}},
                   {"p15", m, {DimSnap::Intersection{other}}}});
  const std::vector<Handle> pieces = trim(m, {5, 20}, {a, b});
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(assoc_of(dim), (std::vector<DimAssoc>{{"p13", m, {DimSnap::Start{}}},
                                                  {"p14", pieces[1], {DimSnap::End{}}},
                                                  {"p15", m, {DimSnap::Intersection{other}}}}));
  EXPECT_EQ(doc().undo.steps.size(), 2u);
}

TEST_F(TrimAssociation, AVertexCutAwayFromAClosedPolylineIsDropped) {
  doc::LwPolyline square;
  for (geom::Vec2 p : {geom::Vec2{0, 0}, {10, 0}, {10, 10}, {0, 10}}) square.vertices.push_back({p});
  square.closed = true;
  Handle pl = add(square);
  Handle edge = line(5, 12, 12, 5);
  Handle dim = dimension({{"p13", pl, {DimSnap::Vertex{0}}}, {"p14", pl, {DimSnap::Vertex{2}}}});
  trim(pl, {9.5, 9.5}, {edge});
  const std::vector<DimAssoc> left = assoc_of(dim);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].point, "p13");
  EXPECT_EQ(resolve_assoc_point(*doc().drawing, left[0]), (geom::Vec2{0, 0}));
}

TEST(TrimAssociationPoints, SnapsResolveOnEveryKindAndOnlyThere) {
  doc::Drawing d;
  const auto put = [&](doc::EntityKind k) { return *doc::add_entity(d, doc::Space::model(), {}, std::move(k)); };
  Handle l = put(doc::Line{{0, 0, 0}, {4, 0, 0}});
  Handle m = put(doc::Line{{1, -1, 0}, {1, 1, 0}});
  Handle arc = put(doc::Arc{{0, 0, 0}, 2, 0, std::numbers::pi / 2});
  Handle circle = put(doc::Circle{{5, 5, 0}, 1});
  struct Case { DimAssoc assoc; std::optional<geom::Vec2> at; };
  const Case cases[] = {
      {{"p13", l, {DimSnap::Mid{}}}, geom::Vec2{2, 0}},
      {{"p13", l, {DimSnap::Intersection{m}}}, geom::Vec2{1, 0}},
      {{"p13", l, {DimSnap::Center{}}}, std::nullopt},
      {{"p13", arc, {DimSnap::Mid{}}}, geom::Vec2{std::sqrt(2.0), std::sqrt(2.0)}},
      {{"p13", circle, {DimSnap::OnCircle{0}}}, geom::Vec2{6, 5}},
      {{"p13", Handle{0xFFFF}, {DimSnap::Start{}}}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<geom::Vec2> got = resolve_assoc_point(d, c.assoc);
    ASSERT_EQ(got.has_value(), c.at.has_value()) << c.assoc.point;
    if (got) {
      EXPECT_NEAR(got->x, c.at->x, 1e-12);
      EXPECT_NEAR(got->y, c.at->y, 1e-12);
    }
  }
}

}  // namespace
}  // namespace quodra::engine
