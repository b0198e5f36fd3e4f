// A constrained sketch re-solved after one value changes: 200 rectangles, each of four
// lines with a circle tangent to two sides (1,000 entities), held by 3,000 constraints
// (corners, sides, a fixed corner, width and height, the circle's tangencies and
// radius), with one width changed per run.
#include <benchmark/benchmark.h>

#include <string>

#include "constraints/system.h"
#include "doc/drawing.h"

namespace {

using namespace quodra;
using doc::GeomRef;
using doc::Sub;

// Builds the grid of rectangles and solves it once before returning, so this first solve stays
// outside the timed loop. Each rectangle adds 5 entities and 15 constraints, so 200 rectangles
// give 1,000 and 3,000.
doc::Drawing sketch(int rectangles) {
  doc::Drawing d = doc::new_drawing();
  std::uint32_t id = 0;
  auto add = [&](doc::EntityKind k) { return *doc::add_entity(d, doc::Space::model(), doc::default_common(), std::move(k)); };
  // Only the distances and radii pass a name and an expression; the purely geometric constraints
  // leave both empty. Ids are incremented before use, so they start at 1.
  auto push = [&](doc::ConstraintKind kind, std::vector<GeomRef> refs, std::string name = {}, std::string expr = {}) {
    d.constraints.push_back({++id, kind, std::move(refs), std::move(name), std::move(expr)});
  };
  for (int i = 0; i < rectangles; ++i) {
    // Twenty rectangles to a row at a pitch of 30: number 25 starts at x = 150, y = 30. At 20 by
    // 10 each, neighbours do not touch, even when one is widened to 24.
    const double x = (i % 20) * 30.0, y = (i / 20) * 30.0;
    // Slightly off, so that the first solve has work to do.
    const doc::Handle bottom = add(doc::Line{{x, y, 0}, {x + 20.1, y + 0.1, 0}});
    // The four lines run head to tail around the rectangle, which is why each coincidence below
    // joins one line's end to the next line's start.
    const doc::Handle right = add(doc::Line{{x + 20, y, 0}, {x + 20.2, y + 10, 0}});
    const doc::Handle top = add(doc::Line{{x + 20, y + 10, 0}, {x, y + 10.1, 0}});
    const doc::Handle left = add(doc::Line{{x, y + 10, 0}, {x + 0.1, y, 0}});
    // With radius 3 and its centre 3 from both sides the circle touches the bottom and the left;
    // 2.8 leaves it just short of them.
    const doc::Handle circle = add(doc::Circle{{x + 3, y + 3, 0}, 2.8});
    auto s = [](doc::Handle h) { return GeomRef{h, {Sub::Start{}}}; };
    auto e = [](doc::Handle h) { return GeomRef{h, {Sub::End{}}}; };
    auto w = [](doc::Handle h) { return GeomRef{h, {Sub::Whole{}}}; };
    push(doc::ConstraintKind::Coincident, {e(bottom), s(right)});
    push(doc::ConstraintKind::Coincident, {e(right), s(top)});
    push(doc::ConstraintKind::Coincident, {e(top), s(left)});
    push(doc::ConstraintKind::Coincident, {e(left), s(bottom)});
    push(doc::ConstraintKind::Horizontal, {w(bottom)});
    push(doc::ConstraintKind::Horizontal, {w(top)});
    push(doc::ConstraintKind::Vertical, {w(left)});
    push(doc::ConstraintKind::Vertical, {w(right)});
    // The only constraint that ties the rectangle to a place; without it the whole shape could
    // slide and still meet all the others.
    push(doc::ConstraintKind::Fix, {s(bottom)});
    // The index makes each name unique, and the benchmark changes "w7", so the sketch needs at
    // least 8 rectangles.
    push(doc::ConstraintKind::distance(doc::DistanceDirection::Aligned), {w(bottom)}, "w" + std::to_string(i), "20");
    push(doc::ConstraintKind::distance(doc::DistanceDirection::Aligned), {w(left)}, "h" + std::to_string(i), "10");
    push(doc::ConstraintKind::Tangent, {w(bottom), w(circle)});
    push(doc::ConstraintKind::Tangent, {w(left), w(circle)});
    push(doc::ConstraintKind::Radius, {w(circle)}, "r" + std::to_string(i), "3");
    // Already implied by the joined corners and the horizontal and vertical sides, so each
    // rectangle also gives the solver a redundant constraint.
    push(doc::ConstraintKind::Equal, {w(bottom), w(top)});
  }
  (void)constraints::solve_constraints(d, {});
  return d;
}

void BM_ConstraintResolveAfterOneValue(benchmark::State& state) {
  const doc::Drawing base = sketch(static_cast<int>(state.range(0)));
  bool wide = false;
  for (auto _ : state) {
    // Each run starts from the same solved base, so changes do not build up. The copy is inside
    // the timed part.
    doc::Drawing d = base;
    // Runs alternate between 24 and 18, first 24. Both differ from the base width of 20, so each
    // run has a real change to solve.
    wide = !wide;
    auto r = constraints::set_parameter(d, "w7", wide ? "24" : "18", {});
    if (!r) state.SkipWithError(constraints::fmt_solve_error(r.error()).c_str());
    benchmark::DoNotOptimize(d);
  }
  state.counters["constraints"] = static_cast<double>(base.constraints.size());
}
BENCHMARK(BM_ConstraintResolveAfterOneValue)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
