// Polylines cut to the view: where the runs break and where each starts in the dash
// pattern laid from the polyline's start.
#include "ui/canvas/view_polylines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quodra::ui {
namespace {

// A 100 × 100 point canvas at 2 points per unit showing the drawing from (0, 0) to (50, 50).
const CanvasTransform kView{0, 0, 100, 100, 25, 25, 2, 0};
const render::Rect kShown{0, 0, 50, 50};

TEST(ViewPolylineRuns, AnInsidePolylineIsOneRunFromItsStart) {
  const std::vector<geom::Vec2> pts{{10, 10}, {20, 10}, {20, 20}};
  const std::vector<ScreenRun> runs = view_polyline_runs(kView, kShown, pts);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].start, 0.0f);
  ASSERT_EQ(runs[0].points.size(), 3u);
  EXPECT_EQ(runs[0].points[0], (ScreenPoint{20, 80}));
  EXPECT_EQ(runs[0].points[2], (ScreenPoint{40, 60}));
}

TEST(ViewPolylineRuns, LeavingAndComingBackStartsASecondRunFurtherAlongThePattern) {
  // Out to x = 80 and back: the hidden part (30 units each way) still counts.
  const std::vector<geom::Vec2> pts{{40, 10}, {80, 10}, {40, 20}};
  const std::vector<ScreenRun> runs = view_polyline_runs(kView, kShown, pts);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].start, 0.0f);
  EXPECT_EQ(runs[0].points.size(), 2u);
  // The way back meets x = 50 three quarters of the way along its 41.23 units.
  const double back = std::hypot(40.0, 10.0);
  EXPECT_NEAR(runs[1].start, (40 + back * 0.75) * 2, 1e-3);
  EXPECT_NEAR(runs[1].points[0].x, 100.0f, 1e-4);
}

TEST(ViewPolylineRuns, NonFiniteEndsBreakTheRunAndAnEmptyViewShowsNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<geom::Vec2> pts{{10, 10}, {20, 10}, {inf, 5}, {20, 20}, {30, 20}};
  const std::vector<ScreenRun> runs = view_polyline_runs(kView, kShown, pts);
  ASSERT_EQ(runs.size(), 2u) << "the segments through the infinite point are dropped";
  EXPECT_EQ(runs[0].points.size(), 2u);
  EXPECT_EQ(runs[1].points, (std::vector<ScreenPoint>{{40, 60}, {60, 60}}));
  EXPECT_TRUE(view_polyline_runs(kView, render::Rect{10, 10, 0, 0}, pts).empty());
  EXPECT_TRUE(view_polyline_runs(kView, kShown, std::vector<geom::Vec2>{{1, 1}}).empty());
}

TEST(ViewPolylineRuns, ATwistThatIsNotFiniteDrawsUnturned) {
  CanvasTransform twisted = kView;
  twisted.twist = std::numeric_limits<double>::quiet_NaN();
  const std::vector<geom::Vec2> pts{{10, 10}, {20, 10}};
  EXPECT_EQ(view_polyline_runs(twisted, kShown, pts)[0].points, view_polyline_runs(kView, kShown, pts)[0].points);
}

}  // namespace
}  // namespace quodra::ui
