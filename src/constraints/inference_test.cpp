// Inference: which relations are proposed, the kind filter, tolerances, and the points
// an edit drops onto other objects.
#include <gtest/gtest.h>

#include <limits>

#include "constraints/inference.h"
#include "constraints/queries.h"
#include "constraints/system.h"
#include "constraints/test_util.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"

namespace quodra::constraints {
namespace {

using doc::Handle;
using testing::add;

// The kinds a new drawing's settings name.
InferenceSettings every_kind() { return {doc::default_parametric_settings().auto_types}; }

std::vector<std::string> kinds(const std::vector<doc::Constraint>& cs) {
  std::vector<std::string> out;
  for (const doc::Constraint& c : cs) out.emplace_back(kind_display_name(c.kind));
  return out;
}

TEST(Inference, ClosedRectangleAndTolerances) {
  doc::Drawing d = doc::new_drawing();
  doc::LwPolyline rect;
  for (geom::Vec2 p : {geom::Vec2{0, 0}, {4, 0}, {4, 2}, {0, 2}}) rect.vertices.push_back({p});
  rect.closed = true;
  const Handle r = add(d, rect);
  const std::vector<Handle> one{r};
  const auto props = infer_constraints(d, one, every_kind());
  EXPECT_EQ(std::count(props.begin(), props.end(), doc::Constraint{0, doc::ConstraintKind::Horizontal, {{r, {doc::Sub::Segment{0}}}}, "", ""}), 1);
  const auto k = kinds(props);
  EXPECT_EQ(std::count(k.begin(), k.end(), "Coincident"), 0);  // a closed polyline has no free ends
  EXPECT_EQ(std::count(k.begin(), k.end(), "Horizontal"), 2);
  EXPECT_EQ(std::count(k.begin(), k.end(), "Vertical"), 2);
  EXPECT_EQ(std::count(k.begin(), k.end(), "Perpendicular"), 4);
  EXPECT_EQ(std::count(k.begin(), k.end(), "Parallel"), 2);
  EXPECT_EQ(std::count(k.begin(), k.end(), "Equal"), 2);
  InferenceSettings only_parallel{{"PARALLEL"}};
  EXPECT_EQ(kinds(infer_constraints(d, one, only_parallel)), (std::vector<std::string>{"Parallel", "Parallel"}));
  EXPECT_TRUE(infer_constraints(d, one, {{"Nothing"}}).empty());
  EXPECT_TRUE(infer_constraints(d, one, {}).empty()) << "an empty list names no kind";

  // Ends 0.04 apart meet under the default tolerance (also when it is not a number), 0.06 do not.
  doc::Drawing e = doc::new_drawing();
  const Handle a = add(e, doc::Line{{0, 0, 0}, {10, 3, 0}}), b = add(e, doc::Line{{10.04, 3, 0}, {12, 9, 0}});
  const Handle c = add(e, doc::Line{{12.06, 9, 0}, {20, 1, 0}});
  const std::vector<Handle> abc{a, b, c};
  InferenceSettings nan_tol{{"Coincident"}, std::numeric_limits<double>::quiet_NaN()};
  EXPECT_EQ(infer_constraints(e, abc, nan_tol).size(), 1u);
}

TEST(Inference, PolylineSegmentRefsWrapWithinTheRingCount) {
  std::vector<geom::PolyVertex> v;
  for (int i = 0; i < 5; ++i) v.push_back({{i * 1.0, i * 2.0}});
  struct Case {
    std::size_t n, last;
    std::size_t segments, last_end;  // how many, and the vertex the last one ends at
  };
  for (const Case& c : {Case{2, 2, 2, 0}, Case{5, 4, 4, 4}, Case{3, 3, 3, 0}, Case{3, 5, 3, 0}, Case{9, 9, 5, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.n << " " << c.last);
    const auto refs = polyline_segment_refs(v, c.n, 0, c.last);
    ASSERT_EQ(refs.size(), c.segments);
    EXPECT_EQ(refs.back().index, c.segments - 1);
    EXPECT_EQ(refs.back().start, v[c.segments - 1].p);
    EXPECT_EQ(refs.back().end, v[c.last_end].p);
  }
}

TEST(Inference, PolylinesOfTwoTo4096VerticesGiveSidesAndOpenEnds) {
  // A closed polyline of two vertices has one side: the constraint model has no side back
  // from its second vertex, so a proposal on one would name nothing.
  doc::Drawing d = doc::new_drawing();
  doc::LwPolyline two;
  two.vertices = {{{0, 0}}, {{4, 0}}};
  two.closed = true;
  const Handle t = add(d, two);
  const std::vector<Handle> ht{t};
  const doc::GeomRef s0{t, {doc::Sub::Segment{0}}};
  EXPECT_EQ(infer_constraints(d, ht, every_kind()), (std::vector<doc::Constraint>{{0, doc::ConstraintKind::Horizontal, {s0}, "", ""}}));
  EXPECT_EQ(entity_snap_subs(d, t).segments.size(), 1u);

  // Along the x axis, with a vertical line standing on vertex 0; the line takes the first of
  // the 1000 segment places.
  struct Case {
    std::size_t vertices;
    bool closed;
    std::size_t horizontals, coincidents;
  };
  for (const Case& c : {Case{1, false, 0, 0}, Case{2, false, 1, 1}, Case{3, true, 3, 0}, Case{4096, false, 999, 1},
                        Case{4097, false, 0, 0}, Case{5000, false, 0, 0}, Case{5000, true, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.vertices << (c.closed ? " closed" : " open"));
    doc::Drawing e = doc::new_drawing();
    doc::LwPolyline pl;
    for (std::size_t i = 0; i < c.vertices; ++i) pl.vertices.push_back({{static_cast<double>(i), 0}});
    pl.closed = c.closed;
    const std::vector<Handle> h{add(e, doc::Line{{0, 0, 0}, {0, 5, 0}}), add(e, pl)};
    const auto k = kinds(infer_constraints(e, h, {{"Horizontal", "Coincident"}}));
    EXPECT_EQ(std::count(k.begin(), k.end(), "Horizontal"), c.horizontals);
    EXPECT_EQ(std::count(k.begin(), k.end(), "Coincident"), c.coincidents);
  }
}

TEST(Inference, AfterAnEditPointsLandOnMidpointsAndArcsOnlyWithinTheirSweep) {
  doc::Drawing d = doc::new_drawing();
  const Handle base = add(d, doc::Line{{0, 0, 0}, {10, 0, 0}});
  const Handle arc = add(d, doc::Arc{{20, 0, 0}, 5, 0, 1.0});  // the upper right of its circle
  const Handle onto_mid = add(d, doc::Line{{5, 0, 0}, {5, 7, 0}});
  const Handle outside = add(d, doc::Line{{15, 0, 0}, {14, -8, 0}});  // on the circle, not on the arc
  const std::vector<Handle> edited{onto_mid, outside}, near{base, arc};
  InferenceSettings s{every_kind().kind_names, 1e-9, 1e-7};
  const auto props = infer_constraints_after_edit(d, edited, near, s);
  auto has = [&](const doc::Constraint& c) { return std::find(props.begin(), props.end(), c) != props.end(); };
  EXPECT_TRUE(has({0, doc::ConstraintKind::Coincident, {{onto_mid, {doc::Sub::Start{}}}, {base, {doc::Sub::Mid{}}}}, "", ""}));
  EXPECT_TRUE(has({0, doc::ConstraintKind::Perpendicular, {{onto_mid, {doc::Sub::Whole{}}}, {base, {doc::Sub::Whole{}}}}, "", ""}));
  for (const doc::Constraint& c : props)
    for (const doc::GeomRef& r : c.refs) EXPECT_NE(r.handle, arc) << kind_display_name(c.kind);
}

TEST(Inference, AutoconstrainKeepsWhatTheSystemAccepts) {
  doc::Drawing d = doc::new_drawing();
  const Handle a = add(d, doc::Line{{0, 0, 0}, {10, 0, 0}}), b = add(d, doc::Line{{10, 0, 0}, {10, 5, 0}});
  const std::vector<Handle> ab{a, b};
  AutoconstrainResult r = autoconstrain_entities(d, ab, every_kind());
  // Coincident, horizontal, vertical; perpendicular repeats those two and is refused.
  EXPECT_EQ(r.ids.size(), 3u);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(d.constraints.size(), 3u);
  EXPECT_TRUE(constraints_satisfied(d));
}

}  // namespace
}  // namespace quodra::constraints
