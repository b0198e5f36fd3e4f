// Inference: which relations are proposed, the kind filter, tolerances, and the points
// an edit drops onto other objects.
#include <gtest/gtest.h>

#include <limits>

#include "constraints/inference.h"
#include "constraints/system.h"
#include "constraints/test_util.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"

namespace quodra::constraints {
namespace {

using doc::Handle;
using testing::add;

std::vector<std::string> kinds(const std::vector<doc::Constraint>& cs) {
  std::vector<std::string> out;
  for (const doc::Constraint& c : cs) out.push_back(c.kind);
  return out;
}

TEST(Inference, ClosedRectangleAndTolerances) {
  doc::Drawing d = doc::new_drawing();
  doc::LwPolyline rect;
  for (geom::Vec2 p : {geom::Vec2{0, 0}, {4, 0}, {4, 2}, {0, 2}}) rect.vertices.push_back({p});
  rect.closed = true;
  const Handle r = add(d, rect);
  const std::vector<Handle> one{r};
  const auto props = infer_constraints(d, one, {});
  EXPECT_EQ(std::count(props.begin(), props.end(), doc::Constraint{0, "Horizontal", {{r, {doc::Sub::Segment{0}}}}, "", ""}), 1);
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

  // Ends 0.04 apart meet under the default tolerance (also when it is not a number), 0.06 do not.
  doc::Drawing e = doc::new_drawing();
  const Handle a = add(e, doc::Line{{0, 0, 0}, {10, 3, 0}}), b = add(e, doc::Line{{10.04, 3, 0}, {12, 9, 0}});
  const Handle c = add(e, doc::Line{{12.06, 9, 0}, {20, 1, 0}});
  const std::vector<Handle> abc{a, b, c};
  InferenceSettings nan_tol{{"Coincident"}, std::numeric_limits<double>::quiet_NaN()};
  EXPECT_EQ(infer_constraints(e, abc, nan_tol).size(), 1u);
}

TEST(Inference, PolylineSegmentsCloseOnlyARingOfThreeAndStopAtTheVertexLimit) {
  auto ring = [](std::size_t n) {
    std::vector<geom::PolyVertex> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back({{static_cast<double>(i), static_cast<double>(i % 2)}});
    return v;
  };
  struct Case {
    std::size_t vertices;
    bool closed;
    std::size_t segments, last_end;  // how many, and the vertex the last one ends at
  };
  for (const Case& c : {Case{2, true, 1, 1}, Case{3, true, 3, 0}, Case{3, false, 2, 2}, Case{150000, true, 100000, 0}}) {
    SCOPED_TRACE(c.vertices);
    const std::vector<geom::PolyVertex> v = ring(c.vertices);
    const std::size_t n = std::min<std::size_t>(v.size(), 100000);
    const auto refs = polyline_segment_refs(v, n, 0, c.vertices > 2 && c.closed ? n : n - 1);
    ASSERT_EQ(refs.size(), c.segments);
    EXPECT_EQ(refs.back().index, c.segments - 1);
    EXPECT_EQ(refs.back().start, v[c.segments - 1].p);
    EXPECT_EQ(refs.back().end, v[c.last_end].p);
  }
  // Inference reads them so: a closed polyline of two vertices is one horizontal side,
  // and one of 5000 vertices still has sides.
  doc::Drawing d = doc::new_drawing();
  doc::LwPolyline two;
  two.vertices = {{{0, 0}}, {{4, 0}}};
  two.closed = true;
  doc::LwPolyline long_one;
  for (int i = 0; i < 5000; ++i) long_one.vertices.push_back({{i * 1.0, 0}});
  const std::vector<Handle> h2{add(d, two)}, h5000{add(d, long_one)};
  EXPECT_EQ(kinds(infer_constraints(d, h2, {{"Horizontal"}})), (std::vector<std::string>{"Horizontal"}));
  EXPECT_FALSE(infer_constraints(d, h5000, {{"Horizontal"}}).empty());
}

TEST(Inference, AfterAnEditPointsLandOnMidpointsAndArcsOnlyWithinTheirSweep) {
  doc::Drawing d = doc::new_drawing();
  const Handle base = add(d, doc::Line{{0, 0, 0}, {10, 0, 0}});
  const Handle arc = add(d, doc::Arc{{20, 0, 0}, 5, 0, 1.0});  // the upper right of its circle
  const Handle onto_mid = add(d, doc::Line{{5, 0, 0}, {5, 7, 0}});
  const Handle outside = add(d, doc::Line{{15, 0, 0}, {14, -8, 0}});  // on the circle, not on the arc
  const std::vector<Handle> edited{onto_mid, outside}, near{base, arc};
  InferenceSettings s{{}, 1e-9, 1e-7};
  const auto props = infer_constraints_after_edit(d, edited, near, s);
  auto has = [&](const doc::Constraint& c) { return std::find(props.begin(), props.end(), c) != props.end(); };
  EXPECT_TRUE(has({0, "Coincident", {{onto_mid, {doc::Sub::Start{}}}, {base, {doc::Sub::Mid{}}}}, "", ""}));
  EXPECT_TRUE(has({0, "Perpendicular", {{onto_mid, {doc::Sub::Whole{}}}, {base, {doc::Sub::Whole{}}}}, "", ""}));
  for (const doc::Constraint& c : props)
    for (const doc::GeomRef& r : c.refs) EXPECT_NE(r.handle, arc) << c.kind;
}

TEST(Inference, AutoconstrainKeepsWhatTheSystemAccepts) {
  doc::Drawing d = doc::new_drawing();
  const Handle a = add(d, doc::Line{{0, 0, 0}, {10, 0, 0}}), b = add(d, doc::Line{{10, 0, 0}, {10, 5, 0}});
  const std::vector<Handle> ab{a, b};
  AutoconstrainResult r = autoconstrain_entities(d, ab, {});
  // Coincident, horizontal, vertical; perpendicular repeats those two and is refused.
  EXPECT_EQ(r.ids.size(), 3u);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(d.constraints.size(), 3u);
  EXPECT_TRUE(constraints_satisfied(d));
}

}  // namespace
}  // namespace quodra::constraints
