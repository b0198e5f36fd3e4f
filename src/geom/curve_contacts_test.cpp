/*
 * Checks the carrier curves first on their own (domains, offset points, sampled runs) and then
 * through curve_contacts, which relies on all three. Expected answers come from figures solvable
 * by hand, such as perpendicular lines, a unit circle and a line, or an ellipse and a circle.
 * Degenerate input must give an empty result, and a pair with hundreds of crossings must stop at
 * the result limit.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "geom/curve_contacts.h"
#include "geom/spline_construction.h"
#include "geom/test_util.h"

namespace quodra::geom {
namespace {

using testing::kInf;
using testing::kNaN;
using testing::near_point;

TEST(ContactCurve, DomainsOffsetsAndRuns) {
  const ContactCurve x_axis = ContactLine{{0, 0}, {1, 0}};
  const auto d = contact_curve_domain(x_axis, {{-5, -1}, {5, 1}});
  ASSERT_TRUE(d);
  EXPECT_EQ(d->t0, -5);
  EXPECT_EQ(d->t1, 5);
  EXPECT_FALSE(d->bounded);
  // The box has no width along x, so all corners project to t = 2 and no stretch remains.
  EXPECT_FALSE(contact_curve_domain(x_axis, {{2, -1}, {2, 1}}));
  const ContactCurve dot = ContactLine{{1, 1}, {1, 1}};
  EXPECT_FALSE(contact_curve_domain(dot, {{-5, -1}, {5, 1}}));
  EXPECT_FALSE(contact_curve_offset_point(dot, 0.5, 1));
  EXPECT_EQ(contact_curve_offset_point(dot, 0.5, 0), (Vec2{1, 1}));
  // The empty box plays no part for circles; the radius alone causes the refusal.
  for (double r : {0.0, kInf, kNaN}) EXPECT_FALSE(contact_curve_domain(ContactCurve{CircleGeom{{0, 0}, r}}, {})) << r;
  const ContactCurve unit = CircleGeom{{0, 0}, 1};
  EXPECT_EQ(contact_curve_domain(unit, {})->t1, kTau);
  EXPECT_TRUE(near_point(*contact_curve_offset_point(unit, 0, 0.5), {0.5, 0}));
  EXPECT_TRUE(near_point(*contact_curve_offset_point(unit, 0, -0.5), {1.5, 0}));
  // The limits 1 and 2 are ignored: 720 steps over the full turn give 721 samples, the last back
  // on the first.
  const ContactCurve arc_of_ellipse = EllipseGeom{{0, 0}, {2, 0}, 0.5, 1, 2};
  const auto runs = sample_offset_runs(arc_of_ellipse, 0, kTau, 0.1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].size(), 721u);
  EXPECT_TRUE(near_point(runs[0].front().p, runs[0].back().p));

  Spline bad = spline_from_control_points({{3, 3}, {4, 4}, {5, 3}}, 2);
  // The lowered knot makes the spline invalid: it has no domain, yet evaluation still answers with
  // the first control point.
  bad.knots[3] = -1;
  EXPECT_FALSE(contact_curve_domain(ContactCurve{bad}, {}));
  EXPECT_EQ(contact_curve_point(ContactCurve{bad}, 0.7), (Vec2{3, 3}));
  // Sixteen steps per control point: 160 is raised to 256, 800 stands, and 3200 is cut to 2048.
  for (auto [count, steps] : {std::pair{10, 256}, {50, 800}, {200, 2048}}) {
    std::vector<Vec2> pts;
    for (int i = 0; i < count; ++i) pts.push_back({double(i), double(i % 2)});
    const auto r = sample_offset_runs(ContactCurve{spline_from_control_points(pts, 3)}, 0, 1, 0);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].size(), std::size_t(steps) + 1) << count;
  }
  // A line offset whose middle stretch fails splits into two runs: a degree-1 spline
  // through a doubled point has no normal along the collapsed span.
  const Spline kinked{1, {0, 0, 1, 2, 3, 3}, {{0, 0}, {1, 0}, {1, 0}, {2, 0}}, {}, {}, false, {}};
  // The 256 steps put samples 86 to 170 on the collapsed span between knots 1 and 2, leaving 86
  // good samples on either side.
  EXPECT_EQ(sample_offset_runs(ContactCurve{kinked}, 0, 3, 0.1).size(), 2u);
}

TEST(CurveContacts, IntersectionsAndFilletCentres) {
  const ContactCurve h = ContactLine{{0, 0}, {1, 0}}, v = ContactLine{{3, -1}, {3, -2}};
  // The crossing lies beyond both pieces but inside the grown search box.
  auto hits = curve_contacts(h, v, 0, {});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_TRUE(near_point(hits[0].center, {3, 0}, 1e-9));
  EXPECT_TRUE(curve_contacts(h, ContactLine{{0, 1}, {1, 1}}, 0, {}).empty());
  // Here the centres would fill the whole line y = 0.5; the coinciding offsets are parallel, so
  // none is reported.
  EXPECT_TRUE(curve_contacts(h, ContactLine{{0, 1}, {1, 1}}, 0.5, {}).empty());

  const ContactCurve y = ContactLine{{0, -1}, {0, 1}};
  const auto fillets = curve_contacts(ContactLine{{-1, 0}, {1, 0}}, y, 1, {});
  ASSERT_EQ(fillets.size(), 4u);
  for (const CurveContact& c : fillets) {
    EXPECT_NEAR(std::fabs(c.center.x), 1, 1e-9);
    EXPECT_NEAR(std::fabs(c.center.y), 1, 1e-9);
    EXPECT_TRUE(near_point(c.point_a, {c.center.x, 0}, 1e-9));
    EXPECT_TRUE(near_point(c.point_b, {0, c.center.y}, 1e-9));
  }
  // Side pairs in order: (+,+) lies left of both directions of travel.
  EXPECT_TRUE(near_point(fillets[0].center, {-1, 1}, 1e-9));

  const ContactCurve unit = CircleGeom{{0, 0}, 1};
  const auto through = curve_contacts(unit, ContactLine{{-2, 0}, {2, 0}}, 0, {});
  // The point (1,0) is met at both t = 0 and t = 2π but must be reported once.
  ASSERT_EQ(through.size(), 2u);
  for (const CurveContact& c : through) {
    // Exact equality holds because with radius 0 both values come from the same evaluation at the
    // same parameter.
    EXPECT_EQ(c.center, c.point_a);
    EXPECT_NEAR(std::fabs(c.point_a.x), 1, 1e-9);
  }
  const ContactCurve above = ContactLine{{-2, 3}, {2, 3}};
  EXPECT_TRUE(curve_contacts(unit, above, 0, {}).empty());
  const auto bridge = curve_contacts(unit, above, 1, {});
  // The radius 2 offset circle only touches the line y = 2 at (0,2). At a tangency several close
  // starts may survive, so the count is left open and the tolerance is wider than the solver's
  // 4e-9.
  ASSERT_FALSE(bridge.empty());
  for (const CurveContact& c : bridge) {
    EXPECT_NEAR(length(c.center), 2, 1e-8);
    EXPECT_NEAR(c.center.y, 2, 1e-8);
  }
  for (double r : {-1.0, kNaN, kInf}) EXPECT_TRUE(curve_contacts(unit, above, r, {}).empty()) << r;

  // An ellipse and a circle, answers on both exact curves.
  const ContactCurve e = EllipseGeom{{0, 0}, {3, 0}, 0.5, 0, kTau};
  const auto ec = curve_contacts(e, CircleGeom{{0, 0}, 2}, 0, {});
  // The radius 2 lies between the semi-axes 1.5 and 3, which gives one crossing per quadrant.
  EXPECT_EQ(ec.size(), 4u);
  for (const CurveContact& c : ec) EXPECT_NEAR(length(c.point_a), 2, 1e-9);
}

TEST(CurveContacts, ManyCrossingsStayBounded) {
  std::vector<Vec2> zig, zag;
  // The zigzags cross about once per unit of x, first at (0.75, 0.5), far more often than the
  // limit allows.
  for (int i = 0; i < 400; ++i) zig.push_back({double(i), i % 2 ? 1.0 : -1.0});
  for (int i = 0; i < 400; ++i) zag.push_back({double(i) + 0.5, i % 2 ? -1.0 : 1.0});
  const auto got = curve_contacts(ContactCurve{spline_from_control_points(zig, 1)},
                                  ContactCurve{spline_from_control_points(zag, 1)}, 0, {});
  EXPECT_EQ(got.size(), 64u);
}

}  // namespace
}  // namespace quodra::geom
