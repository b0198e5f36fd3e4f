// Path data: the pieces each command sequence makes, arcs as bulges or flattened, the
// failures of bad data and the limits of one path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geom/spline_eval.h"
#include "io/svg_import/svg_import.h"

namespace quodra::io {
namespace {

// The path in an outer group, so that its coordinates stay as written; or, with a
// viewBox, under the usual mapping with its y flip.
std::expected<std::vector<doc::Entity>, std::string> path(const std::string& d, bool flipped = false) {
  const std::string svg = flipped ? "<svg viewBox='0 0 100 100' width='100mm'><path d='" + d + "'/></svg>"
                                  : "<g><path d='" + d + "'/></g>";
  auto drawing = import_svg(svg);
  if (!drawing) return std::unexpected(drawing.error());
  std::vector<doc::Entity> out;
  drawing->model.for_each([&](const doc::Entity& e) { out.push_back(e); });
  return out;
}

// "P3" for an open polyline of three vertices, "C3" closed, "S4" a spline of four
// control points.
std::string shape(const std::vector<doc::Entity>& es) {
  std::string s;
  for (const doc::Entity& e : es) {
    if (!s.empty()) s += " ";
    if (const auto* p = e.kind.get_if<doc::LwPolyline>())
      s += (p->closed ? "C" : "P") + std::to_string(p->vertices.size());
    else if (const auto* sp = e.kind.get_if<doc::Spline>())
      s += "S" + std::to_string(sp->control.size());
    else
      s += "?";
  }
  return s;
}

TEST(SvgPath, PiecesOfEachCommandSequence) {
  struct Case {
    const char* d;
    const char* shape;
  };
  for (const Case& c : {
           Case{"M0,0 L10,0 L10,10 Z", "C3"},
           {"M0,0 L10,0 L10,10", "P3"},
           {"M0 0 10 0 10 10", "P3"},
           {"M0,0 H10 V10 h-10 v-10", "P5"},
           {"M0,0 C0,5 5,10 10,10", "S4"},
           {"M0,0 L5,0 C5,5 10,10 10,10", "P2 S4"},
           {"M0,0 C0,5 5,5 5,0 L10,0 C10,5 15,5 15,0", "S4 P2 S4"},
           {"M0,0 C0,5 5,5 5,0 S10,-5 10,0 Z", "S7"},  // Z closes no curve piece
           {"M0,0 L1,0 M5,5 L6,5 z m1,1 l1,0", "P2 C2 P2"},
           {"M0,0 L10,0 #L20,0", "P2"},
           {"M0,0 A0,5 0 0,1 10,0", "P2"},  // a zero radius draws a straight line
           {"M0,0 A5,5 0 0,1 0,0", ""},     // an arc back to its start adds nothing
           {"M0,0 A5 5 0 1110 10", "P2"},   // flags run straight into the next number
           {"", ""},
           {"M5,5", ""},
       }) {
    auto r = path(c.d);
    ASSERT_TRUE(r) << c.d << ": " << r.error();
    EXPECT_EQ(shape(*r), c.shape) << c.d;
  }
}

TEST(SvgPath, PointsOfRelativeAndSmoothCommands) {
  auto rel = path("m1 1 2 2");
  ASSERT_TRUE(rel);
  const auto& v = rel->at(0).kind.get_if<doc::LwPolyline>()->vertices;
  EXPECT_EQ(v.at(0).p, (geom::Vec2{1, 1}));
  EXPECT_EQ(v.at(1).p, (geom::Vec2{3, 3}));

  auto q = path("M0,0 Q5,10 10,0");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->at(0).kind.get_if<doc::Spline>()->control,
            (std::vector<geom::Vec2>{{0, 0}, {3.333333333333333, 6.666666666666666},
                                     {6.666666666666667, 6.666666666666666}, {10, 0}}));
  // S reflects the previous second control point; T the previous quadratic point.
  auto s = path("M0,0 C0,5 5,5 5,0 s5,-5 5,0");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->at(0).kind.get_if<doc::Spline>()->control.at(4), (geom::Vec2{5, -5}));
  auto t = path("M0,0 Q5,10 10,0 T20,0");
  ASSERT_TRUE(t);
  const auto& tc = t->at(0).kind.get_if<doc::Spline>()->control;
  EXPECT_NEAR(tc.at(4).y, -6.666666666666666, 1e-12);
  auto lone_s = path("M0,0 L1,0 S5,5 5,0");
  ASSERT_TRUE(lone_s);
  EXPECT_EQ(lone_s->at(1).kind.get_if<doc::Spline>()->control.at(1), (geom::Vec2{1, 0}));
}

TEST(SvgPath, ChainedCurvesKeepEachPiece) {
  // Two pieces in one spline: it passes through their joint and through the middle of
  // each piece as the Bézier curve does, (0, 3.75) for the first.
  auto two = path("M0,0 C0,5 5,5 5,0 C5,-5 10,-5 10,0");
  ASSERT_TRUE(two);
  const doc::Spline& s = *two->at(0).kind.get_if<doc::Spline>();
  ASSERT_TRUE(geom::spline_is_valid(s));
  const auto [lo, hi] = geom::spline_domain(s);
  for (auto [t, x, y] : {std::tuple{0.5, 5.0, 0.0}, {0.25, 2.5, 3.75}, {0.75, 7.5, -3.75}, {1.0, 10.0, 0.0}}) {
    const geom::Vec2 p = geom::spline_point_at(s, lo + t * (hi - lo));
    EXPECT_NEAR(p.x, x, 1e-12) << t;
    EXPECT_NEAR(p.y, y, 1e-12) << t;
  }
}

TEST(SvgPath, CircularArcsBecomeBulgesOthersAreFlattened) {
  auto half = path("M0,0 A5,5 0 0,1 10,0", true);
  ASSERT_TRUE(half);
  ASSERT_EQ(shape(*half), "P2");
  const auto& v = half->at(0).kind.get_if<doc::LwPolyline>()->vertices;
  EXPECT_NEAR(v[0].bulge, -1, 1e-12);  // clockwise once y points up
  EXPECT_EQ(v[1].p, (geom::Vec2{10, 100}));

  // A radius too small for the chord grows to half of it; large-arc picks the long way.
  auto small = path("M0,0 A1,1 0 1,0 10,0");
  ASSERT_TRUE(small);
  EXPECT_NEAR(small->at(0).kind.get_if<doc::LwPolyline>()->vertices[0].bulge, -1, 1e-12);
  auto three_quarters = path("M0,0 A10,10 0 1,1 10,10");
  ASSERT_TRUE(three_quarters);
  EXPECT_NEAR(three_quarters->at(0).kind.get_if<doc::LwPolyline>()->vertices[0].bulge, std::tan(1.5 * geom::kPi / 4),
              1e-9);

  // An elliptical arc is sampled: the first sample repeats the start, the end is exact,
  // and every sample lies on the ellipse.
  auto flat = path("M0,0 A5,3 0 0,1 10,0", true);
  ASSERT_TRUE(flat);
  ASSERT_EQ(flat->size(), 1u);
  const auto& f = flat->at(0).kind.get_if<doc::LwPolyline>()->vertices;
  EXPECT_GT(f.size(), 10u);
  EXPECT_NEAR(f[1].p.x, f.front().p.x, 1e-12);
  EXPECT_NEAR(f[1].p.y, f.front().p.y, 1e-12);
  for (const geom::PolyVertex& p : f) {
    EXPECT_EQ(p.bulge, 0.0);
    const double x = (p.p.x - 5) / 5, y = (p.p.y - 100) / 3;
    EXPECT_NEAR(x * x + y * y, 1, 1e-9);
  }
  EXPECT_NEAR(f.back().p.x, 10, 1e-9);
}

TEST(SvgPath, BadDataFailsWithItsMessage) {
  struct Case {
    const char* d;
    const char* message;
  };
  for (const Case& c : {Case{"M0,0 L10,0 Z 5,5", "SVG: path data does not start with a command"},
                        {"10,10", "SVG: path data does not start with a command"},
                        {"M0,0 L10", "SVG: path command is missing coordinates"},
                        {"M0,0 A5,5 0 2,1 10,0", "SVG: path command is missing coordinates"},
                        {"M0,0 C1,1 2,2 L3,3", "SVG: path command is missing coordinates"},
                        {"M0,0 B1,1", "SVG: unknown path command `B`"}}) {
    auto r = path(c.d);
    ASSERT_FALSE(r) << c.d;
    EXPECT_EQ(r.error(), c.message) << c.d;
  }
}

TEST(SvgPath, LimitsOfOnePath) {
  std::string d = "M0,0";
  for (int i = 0; i < 99999; ++i) d += " L" + std::to_string(i % 7) + ",1";
  auto most = path(d);
  ASSERT_TRUE(most) << most.error();
  EXPECT_EQ(shape(*most), "P100000");
  EXPECT_EQ(path(d + " L1,1").error(), "SVG: path has too many segments");

  // The samples of a flattened arc and the lines after it pass 100001 vertices.
  std::string arcs = "M0,0 A5,3 0 0,1 10,0";
  for (int i = 0; i < 99990; ++i) arcs += " L" + std::to_string(i % 7) + ",1";
  EXPECT_EQ(path(arcs).error(), "SVG: one path has too many vertices");

  std::string curves = "M0,0";
  for (int i = 0; i < 33333; ++i) curves += " C1,1 2,2 3,3";
  EXPECT_EQ(shape(*path(curves)), "S100000");
  EXPECT_EQ(path(curves + " C1,1 2,2 3,3").error(), "SVG: one path has too many curve points");
}

}  // namespace
}  // namespace quodra::io
