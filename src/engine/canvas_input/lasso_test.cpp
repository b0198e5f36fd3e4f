// The lasso: its points thinned as they are sent, the prompts that take one, and what
// it selects as a window or a crossing by the way it was drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "doc/drawing.h"
#include "engine/canvas_input/lasso.h"
#include "engine/pick/lasso_select.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

using geom::Vec2;

TEST(Lasso, PointsThinnedAsSent) {
  auto run_of = [](std::size_t n) {
    std::vector<Vec2> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back({double(i), 0});
    return v;
  };
  EXPECT_TRUE(thin_lasso_points({}).empty());
  EXPECT_EQ(thin_lasso_points(std::vector<Vec2>{{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {2, 2}}),
            (std::vector<Vec2>{{0, 0}, {1, 0}, {2, 2}}));  // zero steps dropped
  struct Case {
    std::size_t n, kept;
    double last;
  };
  // k = ceil(n / 10000); the last point stays even off the k-step.
  for (const Case& c : {Case{10000, 10000, 9999}, Case{10001, 5001, 10000}, Case{20001, 6668, 20000},
                        Case{30000, 10001, 29999}, Case{25000, 8334, 24999}}) {
    const std::vector<Vec2> kept = thin_lasso_points(run_of(c.n));
    EXPECT_EQ(kept.size(), c.kept) << c.n;
    EXPECT_EQ(kept.back().x, c.last) << c.n;
  }
}

struct LassoFixture {
  Session s = new_session();
  DocumentSlot* doc = nullptr;
  doc::Handle inside, across, outside;
  LassoFixture() {
    new_drawing_document(s, false);
    doc = s.current_document();
    doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
    auto line = [&](double x0, double y0, double x1, double y1) {
      return *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{x0, y0, 0}, {x1, y1, 0}});
    };
    inside = line(-2, -2, 2, 2), across = line(0, 0, 30, 0), outside = line(50, 50, 60, 60);
  }
  // A round lasso of radius 10 about the origin, drawn from its top to the right
  // (clockwise) or to the left.
  static std::vector<Vec2> circle(bool rightward) {
    std::vector<Vec2> v;
    for (int i = 0; i <= 64; ++i) {
      const double a = std::numbers::pi / 2 + (rightward ? -1 : 1) * i * 2 * std::numbers::pi / 64;
      v.push_back({10 * std::cos(a), 10 * std::sin(a)});
    }
    return v;
  }
};

TEST(Lasso, SelectsAsAWindowOrACrossingByItsDirection) {
  LassoFixture f;
  EXPECT_FALSE(lasso_is_crossing(LassoFixture::circle(true), 0));
  EXPECT_TRUE(lasso_is_crossing(LassoFixture::circle(false), 0));
  // A half turn of the view turns the screen's right into the drawing's left.
  EXPECT_TRUE(lasso_is_crossing(LassoFixture::circle(true), std::numbers::pi));
  // A shaky start a little to the left does not make a rightward lasso a crossing.
  std::vector<Vec2> shaky = LassoFixture::circle(true);
  shaky.insert(shaky.begin() + 1, Vec2{-0.5, 10});
  EXPECT_FALSE(lasso_is_crossing(shaky, 0));

  struct Case {
    bool rightward;
    std::vector<doc::Handle> selected;
  };
  for (const Case& c : {Case{true, {f.inside}}, Case{false, {f.inside, f.across}}}) {
    ASSERT_TRUE(submit_typed_line(f.s, "erase"));
    ASSERT_TRUE(prompt_accepts_lasso(f.s));
    ASSERT_TRUE(submit_stroke(f.s, LassoFixture::circle(c.rightward), false));
    EXPECT_EQ(f.doc->selection, c.selected) << c.rightward;
    ASSERT_TRUE(submit_input(f.s, CommandInput::cancel()));
    f.doc->selection.clear();
  }
  // Objects a lasso takes are erased like any others: one step.
  ASSERT_TRUE(submit_typed_line(f.s, "erase"));
  ASSERT_TRUE(submit_stroke(f.s, LassoFixture::circle(false), false));
  ASSERT_TRUE(submit_input(f.s, CommandInput::enter()));
  EXPECT_EQ(f.doc->drawing->model.count(), 1u);
}

TEST(Lasso, OnlyObjectSelectionPromptsTakeOne) {
  LassoFixture f;
  const doc::SharedDrawing before = f.doc->drawing;
  EXPECT_FALSE(prompt_accepts_lasso(f.s));  // idle
  EXPECT_TRUE(submit_stroke(f.s, LassoFixture::circle(false), false));
  ASSERT_TRUE(submit_typed_line(f.s, "line"));
  EXPECT_FALSE(prompt_accepts_lasso(f.s));  // a point prompt
  EXPECT_TRUE(submit_stroke(f.s, LassoFixture::circle(false), false));
  EXPECT_TRUE(f.s.running);
  ASSERT_TRUE(submit_input(f.s, CommandInput::cancel()));
  ASSERT_TRUE(submit_typed_line(f.s, "erase"));
  ASSERT_TRUE(submit_typed_line(f.s, "wp"));  // a typed polygon mode collects points
  EXPECT_FALSE(prompt_accepts_lasso(f.s));
  ASSERT_TRUE(submit_input(f.s, CommandInput::cancel()));
  // Fewer than two points after thinning send nothing; a two-point lasso encloses nothing.
  ASSERT_TRUE(submit_typed_line(f.s, "erase"));
  EXPECT_TRUE(submit_stroke(f.s, std::vector<Vec2>{{1, 1}, {1, 1}}, false));
  EXPECT_TRUE(submit_stroke(f.s, std::vector<Vec2>{{-5, -5}, {5, 5}}, false));
  EXPECT_TRUE(f.doc->selection.empty());
  ASSERT_TRUE(submit_input(f.s, CommandInput::cancel()));
  EXPECT_EQ(f.doc->drawing, before);
}

// Shift held while a lasso is drawn does not take objects out: the command's selection
// grows, as with any other pick there.
TEST(Lasso, AShiftLassoAddsToTheSelection) {
  LassoFixture f;
  ASSERT_TRUE(submit_typed_line(f.s, "erase"));
  ASSERT_TRUE(submit_stroke(f.s, LassoFixture::circle(true), false));
  std::vector<Vec2> around_outside = LassoFixture::circle(true);
  for (Vec2& p : around_outside) p = {p.x + 55, p.y + 55};
  ASSERT_TRUE(submit_stroke(f.s, around_outside, true));
  EXPECT_FALSE(f.s.shift_held) << "Shift counts as held for that input only";
  ASSERT_TRUE(submit_input(f.s, CommandInput::enter()));
  const doc::EntityStore& model = f.doc->drawing->model;
  ASSERT_EQ(model.count(), 1u);
  EXPECT_TRUE(doc::store_entity_by_handle(model, f.across));
}

// A freehand revision cloud drawn in one drag: the stroke is its path, and the release
// closes it. A stroke that encloses nothing leaves the command waiting for more.
TEST(Lasso, AFreehandCloudFromOneStroke) {
  LassoFixture f;
  const std::size_t before = f.doc->drawing->model.count();
  ASSERT_TRUE(submit_typed_line(f.s, "revcloud.freehand"));
  ASSERT_TRUE(prompt_accepts_lasso(f.s));
  ASSERT_TRUE(submit_stroke(f.s, std::vector<Vec2>{{100, 100}, {110, 100}}, false));
  ASSERT_TRUE(f.s.running) << "two points enclose no area";
  ASSERT_TRUE(submit_stroke(f.s, std::vector<Vec2>{{110, 110}, {100, 110}}, false));
  EXPECT_FALSE(f.s.running);
  const doc::EntityStore& model = f.doc->drawing->model;
  ASSERT_EQ(model.count(), before + 1);
  const doc::LwPolyline* cloud = nullptr;
  model.for_each([&](const doc::Entity& e) {
    if (const auto* p = e.kind.get_if<doc::LwPolyline>()) cloud = p;
  });
  ASSERT_TRUE(cloud);
  EXPECT_TRUE(cloud->closed);
  EXPECT_GT(cloud->vertices.size(), 4u);
  for (const geom::PolyVertex& v : cloud->vertices) {
    EXPECT_GE(v.p.x, 99.9);
    EXPECT_LE(v.p.x, 110.1);
    EXPECT_GE(v.p.y, 99.9);
    EXPECT_LE(v.p.y, 110.1);
  }
  // The other kinds of cloud take points one by one.
  ASSERT_TRUE(submit_typed_line(f.s, "revcloud.polygonal"));
  EXPECT_FALSE(prompt_accepts_lasso(f.s));
  ASSERT_TRUE(submit_input(f.s, CommandInput::cancel()));
}

}  // namespace
}  // namespace quodra::engine
