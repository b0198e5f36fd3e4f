// The canvas grid: its spacing, major lines, the line limit, twisted views, the axes
// and the isometric variant.
#include "ui/canvas/canvas_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quodra::ui {
namespace {

namespace gc = grid_colour;

// A 1000 × 800 point canvas showing the point (cx, cy) at its centre.
CanvasTransform view_at(double cx, double cy, double scale, double twist = 0) {
  return {0, 0, 1000, 800, cx, cy, scale, twist};
}

std::vector<GridLine> with_colour(const std::vector<GridLine>& lines, std::uint8_t colour) {
  std::vector<GridLine> out;
  for (const GridLine& l : lines)
    if (l.colour == colour) out.push_back(l);
  return out;
}

// The drawing x of the upright vertical grid lines.
std::vector<double> vertical_xs(const std::vector<GridLine>& lines, const CanvasTransform& v) {
  std::vector<double> out;
  for (const GridLine& l : lines)
    if ((l.colour == gc::kMinor || l.colour == gc::kMajor) && l.a.x == l.b.x) out.push_back(screen_to_world(v, l.a.x, 0).x);
  return out;
}

TEST(CanvasGrid, SpacingFollowsTheGridUnitOrTheSnapUnitAndCoarsensWithTheZoom) {
  CanvasGridSettings g;
  g.gridunit = {0, 1};  // only the x components count
  g.snapunit = {0.25, 0.25};
  const CanvasTransform v = view_at(0.3, 0.3, 100);
  const std::vector<double> xs = vertical_xs(canvas_grid_lines(g, v), v);
  ASSERT_GE(xs.size(), 2u);
  EXPECT_NEAR(xs[1] - xs[0], 0.25, 1e-4);
  // Every line spans the canvas from top to bottom.
  for (const GridLine& l : canvas_grid_lines(g, v))
    if (l.a.x == l.b.x) {
      EXPECT_EQ(std::pair(l.a.y, l.b.y), std::pair(0.0f, 800.0f));
    }

  EXPECT_EQ(coarsened_grid_spacing(1, 2, 1), 5);  // 5 × 2 = 10 points ≥ 8
  EXPECT_EQ(coarsened_grid_spacing(1, 8, 1), 1);
  EXPECT_EQ(coarsened_grid_spacing(1, 8, 0.866), 5);
  EXPECT_EQ(coarsened_grid_spacing(-3, 1e13, 1), 1e-12);
}

TEST(CanvasGrid, EveryNthLineIsMajor) {
  CanvasGridSettings g;
  g.gridunit = {1, 1};
  g.gridmajor = 5;
  const CanvasTransform v = view_at(100, 100, 2);
  const std::vector<GridLine> lines = canvas_grid_lines(g, v);
  std::size_t majors = 0;
  for (const GridLine& l : lines) {
    if (l.a.x != l.b.x || l.colour > gc::kMajor) continue;
    const double x = screen_to_world(v, l.a.x, 0).x;
    EXPECT_NEAR(std::remainder(x, 5), 0, 1e-3);  // spacing 5
    EXPECT_EQ(l.colour == gc::kMajor, std::abs(std::remainder(x, 25)) < 1e-3) << x;
    majors += l.colour == gc::kMajor;
  }
  EXPECT_GT(majors, 0u);
  g.gridmajor = 0;
  EXPECT_TRUE(with_colour(canvas_grid_lines(g, v), gc::kMinor).empty());
}

TEST(CanvasGrid, AxesShowWhereTheOriginsLinesAreInView) {
  CanvasGridSettings off;
  off.gridmode = false;
  // Around the origin: both axes, the grid off; the X axis runs the full width.
  const std::vector<GridLine> both = canvas_grid_lines(off, view_at(0, 0, 10));
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].colour, gc::kXAxis);
  EXPECT_EQ(both[0].a, (ScreenPoint{0, 400}));
  EXPECT_EQ(both[0].b, (ScreenPoint{1000, 400}));
  EXPECT_EQ(both[1].colour, gc::kYAxis);
  // Only positive y in view: no X axis.
  const std::vector<GridLine> y_only = canvas_grid_lines(off, view_at(0, 100, 10));
  ASSERT_EQ(y_only.size(), 1u);
  EXPECT_EQ(y_only[0].colour, gc::kYAxis);

  // Too dense even after 40 coarsenings: no grid line at all, the axes still.
  CanvasGridSettings dense;
  dense.gridunit = {1e-12, 1e-12};
  EXPECT_EQ(canvas_grid_lines(dense, view_at(0, 0, 1e-18)).size(), 2u);
  dense.isodraft = true;
  EXPECT_EQ(canvas_grid_lines(dense, view_at(0, 0, 1e-18)).size(), 2u);
}

TEST(CanvasGrid, TwistedViewTurnsTheGridAndTheAxes) {
  CanvasGridSettings g;
  g.gridunit = {1, 1};
  const double twist = std::numbers::pi / 6;
  const CanvasTransform v = view_at(0, 0, 20, twist);
  const std::vector<GridLine> lines = canvas_grid_lines(g, v);
  ASSERT_GT(lines.size(), 2u);
  // The X axis is the drawing's y = 0, running at 30° on screen (y down).
  const GridLine x_axis = with_colour(lines, gc::kXAxis).at(0);
  EXPECT_NEAR(std::atan2(-(x_axis.b.y - x_axis.a.y), x_axis.b.x - x_axis.a.x), twist, 1e-4);
  EXPECT_NEAR(screen_to_world(v, x_axis.a.x, x_axis.a.y).y, 0, 1e-3);
  // Grid lines join points of the drawing's grid, reaching past the view's corners.
  for (const GridLine& l : with_colour(lines, gc::kMinor)) {
    const WorldPoint a = screen_to_world(v, l.a.x, l.a.y), b = screen_to_world(v, l.b.x, l.b.y);
    const bool vertical = std::abs(a.x - b.x) < 1e-3;
    EXPECT_NEAR(std::remainder(vertical ? a.x : a.y, 1), 0, 1e-3);
  }
}

TEST(CanvasGrid, IsometricGridFollowsSnapBaseAndAngleOrthogonalIgnoresThem) {
  CanvasGridSettings g;
  g.gridunit = {1, 1};
  CanvasGridSettings moved = g;
  moved.snap_base = {0.3, 0.1};
  moved.snap_angle = 0.2;
  const CanvasTransform v = view_at(5, 5, 20);
  const auto same = [](const std::vector<GridLine>& a, const std::vector<GridLine>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(a[i].a == b[i].a && a[i].b == b[i].b && a[i].colour == b[i].colour)) return false;
    return true;
  };
  EXPECT_TRUE(same(canvas_grid_lines(g, v), canvas_grid_lines(moved, v)));
  g.isodraft = moved.isodraft = true;
  const std::vector<GridLine> iso = canvas_grid_lines(g, v);
  EXPECT_FALSE(same(iso, canvas_grid_lines(moved, v)));
  // Three families, none of them horizontal, with majors among them.
  bool horizontal = false;
  for (const GridLine& l : iso)
    if (l.colour <= gc::kMajor) horizontal = horizontal || std::abs(l.a.y - l.b.y) < 1e-3;
  EXPECT_FALSE(horizontal);
  EXPECT_FALSE(with_colour(iso, gc::kMajor).empty());
  EXPECT_FALSE(with_colour(iso, gc::kMinor).empty());
}

}  // namespace
}  // namespace quodra::ui
