// Associative dimensions and constraints through TRIM: records follow the piece that
// keeps their point, the ends of open curves follow the new ends, and records without a
// place are dropped (constraints removed, with a count).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/curve/curve_test_support.h"
#include "engine/dimensions/trim_associations.h"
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

struct TrimConstraints : TrimAssociation {
  std::uint32_t constrain(doc::ConstraintKind kind, std::vector<doc::GeomRef> refs) {
    doc::Drawing& d = edit();
    const auto id = static_cast<std::uint32_t>(d.constraints.size() + 1);
    d.constraints.push_back(doc::Constraint{id, kind, std::move(refs)});
    return id;
  }
  const doc::Constraint* constraint(std::uint64_t id) {
    for (const doc::Constraint& c : doc().drawing->constraints)
      if (c.id == id) return &c;
    return nullptr;
  }
  std::size_t removal_notices() {
    return static_cast<std::size_t>(std::ranges::count_if(s.history, [](const std::string& l) {
      return l.find("constraint(s) removed.") != std::string::npos;
    }));
  }
};

TEST_F(TrimConstraints, PointReferencesFollowThePieceAtTheirPlaceOrTheConstraintGoes) {
  // The joined end is trimmed away: nothing of the result lies there any more.
  const Handle a = line(0, 0, 10, 0), b = line(10, 0, 10, 10);
  const std::uint32_t joined = constrain(doc::ConstraintKind::Coincident, {{a, {doc::Sub::End{}}}, {b, {doc::Sub::Start{}}}});
  trim(a, {9, 0}, {line(7, -1, 7, 1)});
  EXPECT_EQ(constraint(joined), nullptr);
  EXPECT_EQ(last_echo(), "1 constraint(s) removed.");
  EXPECT_EQ(line_of(a), (doc::Line{{0, 0, 0}, {7, 0, 0}}));  // not pulled back by the solver

  // The middle is cut out: the end now belongs to the second piece; the start stays.
  const Handle m = line(0, 20, 10, 20), n = line(10, 20, 15, 25), o = line(-5, 15, 0, 20);
  const std::uint64_t far = constrain(doc::ConstraintKind::Coincident, {{m, {doc::Sub::End{}}}, {n, {doc::Sub::Start{}}}});
  const std::uint64_t near = constrain(doc::ConstraintKind::Coincident, {{o, {doc::Sub::End{}}}, {m, {doc::Sub::Start{}}}});
  const std::vector<Handle> pieces = trim(m, {5, 20}, {line(4, 19, 4, 21), line(6, 19, 6, 21)});
  ASSERT_EQ(pieces.size(), 2u);
  ASSERT_NE(constraint(far), nullptr);
  EXPECT_EQ(constraint(far)->refs[0], (doc::GeomRef{pieces[1], {doc::Sub::End{}}}));
  EXPECT_EQ(constraint(near)->refs[1], (doc::GeomRef{m, {doc::Sub::Start{}}}));
  EXPECT_EQ(removal_notices(), 1u);
}

TEST_F(TrimConstraints, SegmentsMoveToAPieceOnTheirChordAndOldFaultsAreNotCharged) {
  doc::LwPolyline hook;
  for (geom::Vec2 p : {geom::Vec2{0, 0}, {10, 0}, {10, 10}}) hook.vertices.push_back({p});
  const Handle pl = add(hook);
  const std::uint64_t vertical = constrain(doc::ConstraintKind::Vertical, {{pl, {doc::Sub::Segment{1}}}});
  const std::uint64_t level = constrain(doc::ConstraintKind::Horizontal, {{pl, {doc::Sub::Segment{0}}}});
  const std::vector<Handle> pieces = trim(pl, {4.5, 0}, {line(3, -1, 3, 1), line(6, -1, 6, 1)});
  ASSERT_EQ(pieces.size(), 2u);
  // The whole segment is the second piece's; the cut one lies on its old chord in both
  // pieces, and the first piece wins.
  EXPECT_EQ(constraint(vertical)->refs[0], (doc::GeomRef{pieces[1], {doc::Sub::Segment{1}}}));
  EXPECT_EQ(constraint(level)->refs[0], (doc::GeomRef{pl, {doc::Sub::Segment{0}}}));
  // A shortened segment still lies on its chord and keeps its constraint.
  trim(pieces[1], {10, 8}, {line(9, 3, 11, 3)});
  ASSERT_NE(constraint(vertical), nullptr);
  EXPECT_EQ(constraint(vertical)->refs[0], (doc::GeomRef{pieces[1], {doc::Sub::Segment{1}}}));

  // Unsatisfied before the trim and still after it: kept.
  const Handle q = line(0, 40, 10, 40), away = line(20, 50, 30, 50);
  const std::uint64_t off = constrain(doc::ConstraintKind::Coincident, {{q, {doc::Sub::End{}}}, {away, {doc::Sub::Start{}}}});
  trim(q, {1, 40}, {line(2, 39, 2, 41)});
  ASSERT_NE(constraint(off), nullptr);
  EXPECT_EQ(constraint(off)->refs[0], (doc::GeomRef{q, {doc::Sub::End{}}}));
  EXPECT_EQ(removal_notices(), 0u);
}

TEST(TrimConstraintMatch, ExactPartsWinOverEarlierLooseOnes) {
  using P = ConstraintRefPoints;
  const Handle first{0x10}, second{0x11};
  // The earlier piece lies on the old segment; the later one is it, end for end.
  const std::vector<PieceParts> pieces{{first, P{{}, {{0, {2, 0}, {5, 0}}, {1, {10, 0}, {12, 0}}}}},
                                       {second, P{{}, {{3, {0, 0}, {10, 0}}}}}};
  SegmentWalk walk{pieces};
  std::optional<RefMatch> m = first_segment_match({{0, 0}, {10, 0}}, walk);
  ASSERT_TRUE(m);
  EXPECT_EQ(std::tuple(m->grade, m->handle, m->sub), std::tuple(1, first, doc::Sub{doc::Sub::Segment{0}}));
  EXPECT_EQ(std::tuple(walk.piece, walk.segment), std::tuple(0u, 1u));  // stands after the first match
  const RefMatch best = best_segment_match({{0, 0}, {10, 0}}, *m, walk);
  EXPECT_EQ(std::tuple(best.grade, best.handle, best.sub), std::tuple(0, second, doc::Sub{doc::Sub::Segment{3}}));
  const std::vector<PieceParts> backwards{{first, P{{}, {{0, {2, 0}, {5, 0}}}}}};
  SegmentWalk other_way{backwards};
  EXPECT_FALSE(first_segment_match({{10, 0}, {0, 0}}, other_way));  // runs the other way
  const auto grade = [&](ReferenceSegment ref, geom::Vec2 a, geom::Vec2 b) {
    return segment_match_grade(ref, {{doc::Sub::Segment{0}}, first, 0, a, b});
  };
  EXPECT_FALSE(grade({{0, 0}, {10, 0}}, {2, 1e-3}, {5, 0}));  // off the chord
  EXPECT_FALSE(grade({{0, 0}, {0, 0}}, {0, 0}, {1e-3, 0}));   // no chord to lie on

  // Both pieces keep the start's place; the one that has it as a start wins, and between
  // two of the same kind the earlier piece.
  const std::vector<PieceParts> ends{{first, P{{{{doc::Sub::End{}}, {4, 4}}}, {}}},
                                     {second, P{{{{doc::Sub::Start{}}, {4, 4 + 1e-7}}}, {}}}};
  m = best_point_match({4, 4}, {doc::Sub::Start{}}, ends);
  ASSERT_TRUE(m);
  EXPECT_EQ(std::tuple(m->grade, m->handle), std::tuple(0, second));
  m = best_point_match({4, 4}, {doc::Sub::End{}}, ends);
  EXPECT_EQ(std::tuple(m->grade, m->handle), std::tuple(0, first));
  EXPECT_FALSE(best_point_match({4, 4.01}, {doc::Sub::End{}}, ends));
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
