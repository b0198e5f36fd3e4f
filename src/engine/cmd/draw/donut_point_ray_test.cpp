// DONUT, POINT and RAY typed at the command line and called with JSON.
#include <gtest/gtest.h>

#include <cmath>

#include "doc/header_vars.h"
#include "engine/cmd/draw/draw_test_support.h"

namespace quodra::engine {
namespace {

using namespace draw_test;

// Drives the donut, point and ray commands both as typed lines and as JSON calls, then compares
// the entities left in the model with exact or near-exact geometry. The typed tests run several
// commands in one session, so later steps depend on the header values and entities left by earlier
// ones. The donut and point call tests work from tables and open a new session for each row, so
// their entity counts start from zero. Header variables are cleared first wherever a test expects
// the built-in defaults.
void clear_vars(Session& s, std::initializer_list<const char*> names) {
  doc::HeaderMap& h = doc::drawing_make_mut(s.current_document()->drawing).header;
  for (const char* n : names) doc::remove_header_var(h, n);
}

// The size is asserted first because the following lines index both vertices. Values computed from
// the diameters get a tolerance; y and the bulges are copied or constant, so they must match
// exactly.
void expect_donut(const doc::LwPolyline& p, double x0, double x1, double y, double width, const std::string& what) {
  ASSERT_EQ(p.vertices.size(), 2u) << what;
  EXPECT_TRUE(p.closed) << what;
  EXPECT_NEAR(p.vertices[0].p.x, x0, 1e-12) << what;
  EXPECT_NEAR(p.vertices[1].p.x, x1, 1e-12) << what;
  EXPECT_EQ(p.vertices[0].p.y, y) << what;
  EXPECT_EQ(p.vertices[0].bulge, 1) << what;
  EXPECT_EQ(p.vertices[1].bulge, 1) << what;
  EXPECT_NEAR(p.const_width, width, 1e-12) << what;
}

// The order of the steps matters: the defaults are checked first, then the sizes a placed donut
// stores, then header texts written over them.
TEST(DonutCommand, DefaultsTypedDiametersAndStoredSizes) {
  Session s = drawing_session();
  clear_vars(s, {"DONUTID", "DONUTOD"});
  type(s, {"donut"});
  EXPECT_EQ(prompt_text(s), "Specify inside diameter of donut <0.5000>:");
  // Two empty lines accept both defaults, 0.5 and 1.0.
  type(s, {"", ""});
  EXPECT_EQ(prompt_text(s), "Specify center of donut:");
  // One run places a donut at each center, and the last empty line ends it.
  type(s, {"10,5", "20,5", ""});
  std::vector<doc::LwPolyline> d = model_of<doc::LwPolyline>(s);
  ASSERT_EQ(d.size(), 2u);
  // The radius of the middle circle is (0.5 + 1) / 4 = 0.375, so the vertices lie at 10 - 0.375
  // and 10 + 0.375.
  expect_donut(d[0], 9.625, 10.375, 5, 0.25, "defaults");
  const doc::HeaderMap& h = s.current_document()->drawing->header;
  EXPECT_EQ(*doc::header_var(h, "DONUTID"), doc::HeaderValue{0.5});
  EXPECT_EQ(*doc::header_var(h, "DONUTOD"), doc::HeaderValue{1.0});

  // A negative diameter counts by its size; a text that is no distance is refused.
  type(s, {"donut", "abc"});
  EXPECT_EQ(s.history.back(), "Requires a distance.");
  // The refused text left the command at the inside prompt, so -3 answers that one. It counts as
  // 3, and with 1 the radius is (3 + 1) / 4 = 1 and the width (3 - 1) / 2 = 1.
  type(s, {"-3", "1", "0,0", ""});
  expect_donut(model_of<doc::LwPolyline>(s).back(), -1, 1, 0, 1, "inside larger than outside");

  // Stored texts are read as numbers; a text that is none falls back.
  doc::HeaderMap& m = doc::drawing_make_mut(s.current_document()->drawing).header;
  doc::set_header_var(m, "DONUTID", std::string("0.75"));
  doc::set_header_var(m, "DONUTOD", std::string("wide"));
  type(s, {"donut"});
  EXPECT_EQ(prompt_text(s), "Specify inside diameter of donut <0.7500>:");
  // Enter takes the stored 0.75 and moves on to the outside prompt, where "wide" is no number and
  // 1.0 is offered.
  type(s, {""});
  EXPECT_EQ(prompt_text(s), "Specify outside diameter of donut <1.0000>:");
  (void)submit_input(s, CommandInput::cancel());
}

// Covers a filled dot, a ring of zero width, omitted diameters, and each refusal with its full
// message.
TEST(DonutCall, FormsAndMessages) {
  const std::string e = "invalid parameters for `donut`: ";
  // Rows that expect an error leave out the numbers; those members become zero and are not
  // compared.
  struct Case { const char* args; std::string error; double x0, x1, width; };
  const Case cases[] = {
      {R"({"center": [0,0], "inside": 0, "outside": 2})", "", -0.5, 0.5, 1},
      {R"({"center": [0,0], "inside": 1, "outside": 1})", "", -0.5, 0.5, 0},
      {R"({"center": [0,0]})", "", -0.375, 0.375, 0.25},
      {R"({"center": [0,0], "inside": 2, "outside": 1})", e + "`inside` must not be larger than `outside`"},
      {R"({"center": [0,0], "outside": 0})", e + "`outside` must be positive"},
      {R"({"center": [0,0], "inside": -1})", e + "`inside` must be zero or positive"},
      {R"({"inside": 2, "outside": 1})", e + "`center` ([x, y]) is required"},
      {R"({"center": [0,0], "inside": 1e308, "outside": 1.7e308})", e + "the donut is too large"},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    EXPECT_EQ(call_error(s, "donut", c.args), c.error.empty() ? "ok" : c.error) << c.args;
    std::vector<doc::LwPolyline> d = model_of<doc::LwPolyline>(s);
    // A refused call must leave the model empty, not just return its message.
    ASSERT_EQ(d.size(), c.error.empty() ? 1u : 0u) << c.args;
    if (!d.empty()) expect_donut(d[0], c.x0, c.x1, 0, c.width, c.args);
  }
}

// Runs the single and the multiple form in one session, with the modes changed between them.
TEST(PointCommand, EchoSingleMultipleAndTypedZ) {
  Session s = drawing_session();
  clear_vars(s, {"PDMODE", "PDSIZE"});
  type(s, {"point"});
  // With both variables cleared, the echo shows zero for each.
  EXPECT_EQ(s.history.back(), "Current point modes:  PDMODE=0  PDSIZE=0.0000");
  type(s, {"1,2,7"});
  // The single form ends by itself after one point, with no empty line.
  EXPECT_FALSE(active_prompt(s));
  doc::HeaderMap& h = doc::drawing_make_mut(s.current_document()->drawing).header;
  doc::set_header_var(h, "PDMODE", std::int64_t{3});
  doc::set_header_var(h, "PDSIZE", -5.0);
  // The multiple form keeps asking, so typed, picked and snapped points all go into this one run
  // until the empty line.
  type(s, {"point.multiple"});
  EXPECT_EQ(s.history.back(), "Current point modes:  PDMODE=3  PDSIZE=-5.0000");
  type(s, {"1,2"});
  (void)submit_input(s, CommandInput::point(3, 4));
  SnapResult snapped;  // found on an object at z 5: a pick still lies in the plane
  snapped.where = SnapWhere::Here;
  snapped.point = {8, 9};
  snapped.z = 5;
  (void)submit_snapped_point(s, {8, 9}, snapped);
  type(s, {"5,6", ""});
  EXPECT_FALSE(active_prompt(s));
  std::vector<doc::Point> p = model_of<doc::Point>(s);
  // One point comes from the single form and four from the multiple one. Only the typed third
  // coordinate gives a Z; the others lie at 0, the snapped one included.
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0].p, (geom::Vec3{1, 2, 7}));
  EXPECT_EQ(p[1].p, (geom::Vec3{1, 2, 0}));
  EXPECT_EQ(p[2].p, (geom::Vec3{3, 4, 0}));
  EXPECT_EQ(p[3].p, (geom::Vec3{8, 9, 0}));
}

// The accepted rows cover two- and three-number arrays, an object with x, y and z, and `points`
// used although `at` is unreadable.
TEST(PointCall, FormsAndMessages) {
  const std::string e = "invalid parameters for `point`: ";
  struct Case { const char* args; std::string error; std::vector<geom::Vec3> points; };
  const Case cases[] = {
      {R"({"at": [1, 2]})", "", {{1, 2, 0}}},
      {R"({"points": [[0, 0], [1, 1, 5], {"x": 2, "y": 3, "z": 4}]})", "", {{0, 0, 0}, {1, 1, 5}, {2, 3, 4}}},
      {R"({"at": "nowhere", "points": [[7, 8]]})", "", {{7, 8, 0}}},
      {R"({"points": [[0, 0], [1, 1, "z"]]})", e + "`points`: its Z must be a number", {}},
      {R"({"at": [1, 2, true]})", e + "`at`: its Z must be a number", {}},
      {R"({"points": [[0, 0], "x"]})", e + "`at` or `points` is required", {}},
      {R"({})", e + "`at` or `points` is required", {}},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    HandlerResult r = call(s, "point", c.args);
    EXPECT_EQ(r ? std::string("ok") : r.error().text(), c.error.empty() ? "ok" : c.error) << c.args;
    std::vector<doc::Point> got = model_of<doc::Point>(s);
    // One bad item refuses the whole list: the good [0, 0] before it must not be added either.
    ASSERT_EQ(got.size(), c.points.size()) << c.args;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].p, c.points[i]) << c.args;
    if (r) {
      EXPECT_EQ((*r)["handles"].size(), c.points.size()) << c.args;
    }
  }
}

TEST(RayCommand, RaysFromOneStartAndTheCall) {
  Session s = drawing_session();
  // Enter at the start prompt ends the command without a ray.
  type(s, {"ray", ""});
  EXPECT_FALSE(active_prompt(s));
  type(s, {"ray", "1,1"});
  EXPECT_EQ(prompt_text(s), "Specify through point:");
  // The first through point equals the start and gives no ray, yet the command goes on, so four
  // points make three rays.
  type(s, {"1,1", "4,5", "1,3", "-1,1", ""});
  std::vector<doc::Ray> r = model_of<doc::Ray>(s);
  ASSERT_EQ(r.size(), 3u);
  for (const doc::Ray& ray : r) EXPECT_EQ(ray.base, (geom::Vec3{1, 1, 0}));
  // The difference divided by its length: 3/5 and 4/5 to the last bit.
  EXPECT_EQ(r[0].dir, (geom::Vec3{0.6, 0.8, 0}));
  EXPECT_EQ(r[1].dir, (geom::Vec3{0, 1, 0}));

  const std::string e = "invalid parameters for `ray`: ";
  EXPECT_EQ(call_error(s, "ray", R"({"base": [0,0], "through": [0,0]})"), e + "through point equals base");
  // A distance of 1e-10 still counts as the same point, while the 2e-9 used further down is
  // accepted and gives a unit direction.
  EXPECT_EQ(call_error(s, "ray", R"({"base": [0,0], "through": [1e-10,0]})"), e + "through point equals base");
  EXPECT_EQ(call_error(s, "ray", R"({"through": [1,0]})"), e + "`base` ([x, y]) is required");
  EXPECT_EQ(call_error(s, "ray", R"({"base": [0,0]})"), e + "`through` ([x, y]) is required");
  // None of the refused calls added a ray, so only the three typed ones are there.
  EXPECT_EQ(model_of<doc::Ray>(s).size(), 3u);
  ASSERT_TRUE(call(s, "ray", R"({"base": [0,0], "through": [3,4]})"));
  EXPECT_EQ(model_of<doc::Ray>(s).back().dir, (geom::Vec3{0.6, 0.8, 0}));
  ASSERT_TRUE(call(s, "ray", R"({"base": [0,0], "through": [2e-9,0]})"));
  EXPECT_EQ(model_of<doc::Ray>(s).back().dir, (geom::Vec3{1, 0, 0}));
  ASSERT_TRUE(call(s, "ray", R"({"base": [2,0], "through": [2,-3]})"));
  EXPECT_EQ(model_of<doc::Ray>(s).back().dir, (geom::Vec3{0, -1, 0}));
  // Points whose difference overflows still give their direction.
  ASSERT_TRUE(call(s, "ray", R"({"base": [-1e308,0], "through": [1e308,0]})"));
  EXPECT_EQ(model_of<doc::Ray>(s).back().dir, (geom::Vec3{1, 0, 0}));
}

}  // namespace
}  // namespace quodra::engine
