// Revision clouds: the arc vertices of a boundary, the default arc length, object
// outlines, the REVCLOUD prompts and the `revcloud` structured call.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "engine/cmd/draw/draw_test_support.h"
#include "engine/cmd/draw/revcloud_geometry.h"

namespace quodra::engine {
namespace {

using namespace draw_test;
using Ring = std::vector<geom::Vec2>;

// Checks the vertex builder on plain rings first, then the same rules through typed prompts, the
// preview and the structured call. The fixture gives each of the later tests a new drawing without
// the two header variables, so the arc length starts at 0.5. Typed steps share one session and
// depend on what was typed before them, and a finished cloud stays in the model, so expected cloud
// counts build up within a test. Expected arc counts come from dividing edge or perimeter length
// by arc length and rounding.
TEST(RevisionCloudVertices, CountsBulgesAndRefusals) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  const Ring cw_square{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // An empty count means that the ring or the arc length must be refused.
  struct Case { Ring ring; double len; bool per_edge, reverse; std::optional<std::size_t> count; };
  // On the unit square at 0.5 each edge gets 1 / 0.5 = 2 arcs, 8 in all. The thin triangle at
  // length 100 has edges of about 10, 10 and 0.1, whose counts round to 0 and are lifted to 1.
  const Case cases[] = {
      {cw_square, 0.5, true, false, 8},
      {cw_square, 0.5, true, true, 8},
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 0.5, true, false, 8},  // a closing repeat is dropped
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {nan, 0}}, 0.5, true, false, 8},  // non-finite points are dropped
      {{{0, 0}, {10, 0}, {10, 0.1}}, 100, true, false, 3},  // short edges still get one arc
      {{{0, 0}, {0.5, 0}, {0, 0.1}}, 10, false, false, 3},  // fewer than 4 along the ring become 3
      {{{0, 0}, {1, 1}, {2, 2}}, 0.5, true, false, std::nullopt},
      {{{0, 0}, {1, 0}}, 0.5, true, false, std::nullopt},
      {{{0, 0}, {1e-10, 0}, {0, 1e-10}}, 0.5, true, false, std::nullopt},
      {cw_square, 0, true, false, std::nullopt},
      {cw_square, -1, true, false, std::nullopt},
      {cw_square, inf, true, false, std::nullopt},
      {cw_square, nan, true, false, std::nullopt},
      // A ring whose perimeter overflows: per edge its corners, along the ring nothing.
      {{{0, 0}, {1e308, 0}, {0, 1e308}}, 1, true, false, 3},
      {{{0, 0}, {1e308, 0}, {0, 1e308}}, 1, false, false, std::nullopt},
      // A tiny arc length on a huge ring is raised to perimeter / 20000.
      {{{0, 0}, {250000, 0}, {250000, 250000}, {0, 250000}}, 0.001, false, false, 20000},
  };
  for (const Case& c : cases) {
    auto v = revision_cloud_vertices(c.ring, c.len, c.per_edge, c.reverse);
    // Stops the test on a mismatch, since the lines after it read both optionals.
    ASSERT_EQ(v.has_value(), c.count.has_value()) << c.len << " " << c.ring.size();
    if (!v) continue;
    EXPECT_EQ(v->size(), *c.count) << c.len;
    for (const geom::PolyVertex& p : *v) EXPECT_EQ(p.bulge, c.reverse ? -0.5 : 0.5);
  }
  // The clockwise square is turned counter-clockwise, so its arcs bulge outward.
  auto v = revision_cloud_vertices(cw_square, 0.5, true, false);
  // Twice the shoelace area over the arc ends; its sign gives the direction of travel.
  double twice_area = 0;
  for (std::size_t i = 0; i < v->size(); ++i) {
    const geom::Vec2 a = (*v)[i].p, b = (*v)[(i + 1) % v->size()].p;
    twice_area += a.x * b.y - a.y * b.x;
  }
  EXPECT_GT(twice_area, 0);
  // Along the ring the arc ends lie at equal distances from the first point.
  auto t = revision_cloud_vertices(Ring{{0, 0}, {0.5, 0}, {0, 0.1}}, 10, false, false);
  // A third of the perimeter is 0.37 and the first edge is 0.5 long, so both ends lie on that edge
  // and their straight distance equals the distance along the ring.
  EXPECT_NEAR(geom::length((*t)[1].p - (*t)[0].p), (0.5 + std::hypot(0.5, 0.1) + 0.1) / 3, 1e-12);
}

TEST(RevisionCloud, DefaultArcLengthAndCalligraphy) {
  // An empty optional leaves that header variable out of the drawing.
  struct Case { std::optional<doc::HeaderValue> measurement, arclen; double want; };
  // Text that is no number falls back to the metric 15, a number with spaces around it is read,
  // and 0 is raised to the lower limit.
  const Case cases[] = {
      {std::nullopt, std::nullopt, 0.5},
      {std::int64_t{1}, std::nullopt, 15},
      {std::int64_t{1}, std::string("wide"), 15},
      {std::nullopt, std::string(" 2.5 "), 2.5},
      {std::nullopt, 0.0, 1e-6},
      {std::nullopt, std::int64_t{3}, 3},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    doc::HeaderMap& h = doc::drawing_make_mut(s.current_document()->drawing).header;
    // Both variables are removed first, so that a value already in the new drawing cannot decide
    // the case.
    doc::remove_header_var(h, "MEASUREMENT");
    doc::remove_header_var(h, "REVCLOUDARCLEN");
    if (c.measurement) doc::set_header_var(h, "MEASUREMENT", *c.measurement);
    if (c.arclen) doc::set_header_var(h, "REVCLOUDARCLEN", *c.arclen);
    EXPECT_EQ(revcloud_default_arc_length(s), c.want) << c.want;
  }
  // The first vertex starts with widths of 1 to show that old values are replaced.
  std::vector<geom::PolyVertex> v{{{0, 0}, 0.5, 1, 1}, {{1, 0}, 0.5, 0, 0}};
  calligraphy_widths(v, 2);
  for (const geom::PolyVertex& p : v) {
    EXPECT_EQ(p.start_width, 0);
    EXPECT_NEAR(p.end_width, 0.3, 1e-15);
  }
}

struct RevcloudSession : ::testing::Test {
  Session s = drawing_session();
  // GoogleTest runs this before each test on a newly built fixture, so an arc length stored by one
  // test does not reach the next.
  void SetUp() override {
    doc::HeaderMap& h = doc::drawing_make_mut(s.current_document()->drawing).header;
    doc::remove_header_var(h, "MEASUREMENT");
    doc::remove_header_var(h, "REVCLOUDARCLEN");
  }
  // Returns plain polylines drawn by a test as well, not just clouds.
  std::vector<doc::LwPolyline> clouds() { return model_of<doc::LwPolyline>(s); }
  // Accepts either form of reply, a list of handles or a single one, and returns the first handle
  // as text. A failed call is reported and gives an empty string.
  std::string add(const char* id, const char* args) {
    HandlerResult r = call(s, id, args);
    EXPECT_TRUE(r) << args;
    return r ? (*r)["handles"].is_array() ? std::string((*r)["handles"][0]) : std::string((*r)["handle"]) : "";
  }
};

TEST_F(RevcloudSession, TypedModesAndMessages) {
  type(s, {"revcloud"});
  EXPECT_EQ(s.history.back(),
            "Minimum arc length: 0.5000   Maximum arc length: 0.5000   Style: Normal   Type: Rectangular");
  EXPECT_EQ(prompt_text(s),
            "Specify first corner point or [Arc length/Object/Rectangular/Polygonal/Freehand/Style] <Object>:");
  // Two corners on one line: no area, and the command keeps its points.
  type(s, {"0,0", "4,0"});
  // The box from (0,0) to (4,0) collapses to two distinct points, too few for a ring.
  EXPECT_EQ(s.history.back(), "The revision cloud needs at least three points enclosing an area.");
  EXPECT_EQ(prompt_text(s), "Specify opposite corner:");
  (void)submit_input(s, CommandInput::keyword("Undo"));
  // Undo has removed (4,0), so this is the second corner again and completes the box: edges of 4,
  // 2, 4 and 2 at 0.5 give 8 + 4 + 8 + 4 = 24 arcs.
  type(s, {"4,2"});
  ASSERT_EQ(clouds().size(), 1u);
  EXPECT_EQ(clouds()[0].vertices.size(), 24u);
  EXPECT_TRUE(clouds()[0].closed);
  // No prompt is left, so the command ended by itself on the second corner.
  EXPECT_FALSE(active_prompt(s));

  // Arc length: refused values keep the question; a length in feet and inches is taken
  // and stays in the drawing.
  type(s, {"revcloud", "A", "0"});
  EXPECT_EQ(s.history.back(), "Requires a positive value.");
  // Answers the same question, which the refused 0 left open.
  type(s, {"-3"});
  EXPECT_EQ(s.history.back(), "Requires a positive value.");
  type(s, {"2'6\""});
  // Two feet and six inches are read as 30 inches.
  EXPECT_EQ(doc::header_real_or(s.current_document()->drawing->header, "REVCLOUDARCLEN", 0), 30);
  // Style: C is calligraphy, anything else normal; Polygonal with Undo and Enter.
  type(s, {"S", "x", "S", "C", "P", "0,0", "100,0", "50,50", "60,60", "Undo", ""});
  ASSERT_EQ(clouds().size(), 2u);
  // Undo took back (60,60), so Enter closes the triangle (0,0), (100,0), (50,50).
  const doc::LwPolyline tri = clouds()[1];
  EXPECT_EQ(tri.vertices.size(), 3u + 2u + 2u);  // round(100/30) + round(70.7/30) twice
  // Calligraphy was the last style given, and its width uses the length of 30 from the earlier
  // question.
  EXPECT_EQ(tri.vertices[0].end_width, 0.15 * 30);

  // Polygonal with two points and Enter, then Enter at the first prompt: "Select object",
  // where Enter cancels.
  type(s, {"revcloud.polygonal", "0,0", "1,1", ""});
  // The command is still running after this refusal, hence the cancel that follows.
  EXPECT_EQ(s.history.back(), "The revision cloud needs at least three points enclosing an area.");
  (void)submit_input(s, CommandInput::cancel());
  type(s, {"revcloud", ""});
  EXPECT_EQ(prompt_text(s), "Select object:");
  type(s, {""});
  EXPECT_FALSE(active_prompt(s));
  // Neither the refused run nor the cancelled ones added a cloud.
  EXPECT_EQ(clouds().size(), 2u);
}

TEST_F(RevcloudSession, ObjectModeReplacesTheObject) {
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  doc::ensure_layer(d, "Marks");
  doc::Common c = doc::default_common();
  // The layer and colour are set here so that the test can recognise them on the cloud afterwards.
  c.layer = "Marks";
  c.color = doc::Color::index(3);
  const doc::Handle circle = *doc::add_entity(d, doc::Space::model(), c, doc::Circle{{0, 0, 0}, 10});
  // An open object: its end point is picked first, and it must survive the refusal.
  const doc::Handle open = *doc::add_entity(d, doc::Space::model(), c, doc::Line{{20, 20, 0}, {30, 20, 0}});
  type(s, {"revcloud", "A", "1", "O", "30,20"});
  EXPECT_EQ(s.history.back(), "Select a closed polyline, circle, ellipse or closed spline.");
  // Goes to the object question, still open after the line was refused; no object lies at this
  // place.
  type(s, {"55,55"});
  EXPECT_EQ(s.history.back(), "*Invalid selection*");
  // This point lies on the circumference of the circle of radius 10.
  type(s, {"10,0"});
  EXPECT_EQ(s.history.back(), "Revision cloud finished.");
  EXPECT_FALSE(doc::entity_by_handle(*s.current_document()->drawing, circle));
  ASSERT_TRUE(doc::entity_by_handle(*s.current_document()->drawing, open));
  std::vector<doc::Entity> all = model_entities(s);
  // The line and the cloud are left, with the newest entity last.
  ASSERT_EQ(all.size(), 2u);
  const doc::Entity& cloud = all.back();
  EXPECT_EQ(cloud.common.layer, "Marks");
  EXPECT_EQ(cloud.common.color, doc::Color::index(3));
  EXPECT_EQ(cloud.kind.get_if<doc::LwPolyline>()->vertices.size(), 63u);  // round(2π·10 / 1)
  // The whole run is one undo step: the circle comes back and the cloud goes.
  type(s, {"u"});
  EXPECT_TRUE(doc::entity_by_handle(*s.current_document()->drawing, circle));
  EXPECT_TRUE(clouds().empty());
}

TEST_F(RevcloudSession, PreviewShowsTheCloudOrThePlainPath) {
  type(s, {"revcloud", "0,0"});
  // The cursor stands in for the second corner, and the count equals that of a cloud finished at
  // (4,2).
  std::vector<doc::EntityKind> p = s.running->command->preview(s, {4, 2});
  ASSERT_EQ(p.size(), 1u);
  EXPECT_TRUE(p[0].get_if<doc::LwPolyline>()->closed);
  EXPECT_EQ(p[0].get_if<doc::LwPolyline>()->vertices.size(), 24u);
  // A cloud of 2000 arcs or more shows the path through the points instead.
  p = s.running->command->preview(s, {500, 500});
  ASSERT_EQ(p.size(), 1u);
  const doc::LwPolyline& path = *p[0].get_if<doc::LwPolyline>();
  EXPECT_FALSE(path.closed);
  // The picked point and the current cursor; (4,2) from the earlier preview was not stored.
  EXPECT_EQ(path.vertices.size(), 2u);
  EXPECT_EQ(path.vertices[1].bulge, 0);
}

TEST_F(RevcloudSession, StructuredCall) {
  const std::string e = "invalid parameters for `revcloud`: ";
  // An empty error means success, and the count, bulge and width are compared only then.
  struct Case { const char* id; const char* args; std::string error; std::size_t count; double bulge, width; };
  // The text "2" is not a number, so 0.5 applies and the count stays 24. The triangle with sides
  // 4, 5 and 3 gives 12 arcs both per edge and along its perimeter of 12. The box from (0,0) to
  // (0,5) has corners that coincide in pairs, which leaves no area. One bad entry in points
  // rejects the whole list.
  const Case cases[] = {
      {"revcloud", R"({"p1": [0,0], "p2": [4,2]})", "", 24, 0.5, 0},
      {"revcloud", R"({"p1": [0,0], "p2": [4,2], "reverse": true})", "", 24, -0.5, 0},
      {"revcloud", R"({"p1": [0,0], "p2": [4,2], "arcLength": "2"})", "", 24, 0.5, 0},
      {"revcloud", R"({"points": [[0,0],[4,0],[0,3]], "arcLength": 1, "style": "CALLIGRAPHY"})", "", 4 + 5 + 3, 0.5,
       0.15},
      {"revcloud", R"({"points": [[0,0],[4,0],[0,3]], "arcLength": 1, "style": "callig"})", "", 12, 0.5, 0},
      {"revcloud.freehand", R"({"freehand": [[0,0],[4,0],[0,3]], "arcLength": 1})", "", 12, 0.5, 0},
      {"revcloud", R"({"p1": [0,0], "p2": [0,5]})", e + "the boundary needs an area", 0, 0, 0},
      {"revcloud", R"({"p1": [0,0]})", e + "give {p1, p2}, {points}, {freehand} or {handle}", 0, 0, 0},
      {"revcloud.polygonal", R"({"points": [[0,0],[1,0],"no"]})", e + "give {p1, p2}, {points}, {freehand} or {handle}",
       0, 0, 0},
      {"revcloud", R"({"handle": -1})", e + "give {p1, p2}, {points}, {freehand} or {handle}", 0, 0, 0},
      {"revcloud", R"({"handle": 1.5})", e + "give {p1, p2}, {points}, {freehand} or {handle}", 0, 0, 0},
      {"revcloud", R"({"handle": "FFFF"})", "no such object", 0, 0, 0},
      {"revcloud", R"([1, 2])", e + "give {p1, p2}, {points}, {freehand} or {handle}", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Clouds of earlier cases stay in the drawing, so a case is judged by the difference.
    std::size_t before = clouds().size();
    EXPECT_EQ(call_error(s, c.id, c.args), c.error.empty() ? "ok" : c.error) << c.args;
    ASSERT_EQ(clouds().size(), before + (c.error.empty() ? 1 : 0)) << c.args;
    if (!c.error.empty()) continue;
    const doc::LwPolyline p = clouds().back();
    EXPECT_EQ(p.vertices.size(), c.count) << c.args;
    EXPECT_TRUE(p.closed);
    EXPECT_EQ(p.vertices[0].bulge, c.bulge) << c.args;
    EXPECT_EQ(p.vertices[0].end_width, c.width) << c.args;
  }
  Json many = Json::array();
  // Makes 20001 points, one above the limit. The size is tested before the shape, so the message
  // is about the count.
  for (int i = 0; i <= 20000; ++i) many.push_back({i, i % 2});
  HandlerResult r = run_command_handler(s, "revcloud", Json{{"freehand", many}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), e + "too many points");
}

TEST_F(RevcloudSession, CallOnAnObjectKeepsItsPropertiesAndRemovesIt) {
  const std::string square = add("pline", R"({"vertices": [[0,0],[4,0],[4,4],[0,4]], "closed": true})");
  // Without the closed flag the polyline has no outline to cloud and must be refused.
  const std::string open = add("pline", R"({"vertices": [[0,0],[4,0],[4,4]]})");
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  doc::ensure_layer(d, "Rev");
  ASSERT_TRUE(doc::set_entity_layer(d, *doc::parse_hex_handle(square), "Rev"));
  EXPECT_EQ(call_error(s, "revcloud", ("{\"handle\": \"" + open + "\"}").c_str()),
            "Select a closed polyline, circle, ellipse or closed spline.");
  // The square's four edges of 4 make a perimeter of 16, hence 16 arcs of length 1.
  HandlerResult r = run_command_handler(s, "revcloud", Json{{"handle", square}, {"arcLength", 1}});
  ASSERT_TRUE(r);
  const doc::Drawing& after = *s.current_document()->drawing;
  EXPECT_FALSE(doc::entity_by_handle(after, *doc::parse_hex_handle(square)));
  // The reply carries the handle as hexadecimal text, and it belongs to the new cloud, as the
  // source can no longer be found.
  const doc::SharedEntity* cloud = doc::entity_by_handle(after, *doc::parse_hex_handle((*r)["handle"].get<std::string>()));
  ASSERT_TRUE(cloud);
  EXPECT_EQ((*cloud)->common.layer, "Rev");
  EXPECT_EQ((*cloud)->kind.get_if<doc::LwPolyline>()->vertices.size(), 16u);
}

TEST_F(RevcloudSession, OutlineLimitsAndEllipticalArcs) {
  doc::LwPolyline big;
  big.closed = true;
  // Places 20001 vertices along 2 radians of the unit circle, one more than allowed, so the
  // refusal comes from the vertex count before flattening.
  for (int i = 0; i <= 20000; ++i) big.vertices.push_back({{std::cos(i * 1e-4), std::sin(i * 1e-4)}, 0, 0, 0});
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  const doc::Handle many = *doc::add_entity(d, doc::Space::model(), doc::default_common(), big);
  // Half an ellipse, from (10,0) over the upper side to (-10,0).
  const doc::Handle arc = *doc::add_entity(d, doc::Space::model(), doc::default_common(),
                                           doc::Ellipse{{0, 0, 0}, {10, 0, 0}, 0.5, 0.0, geom::kPi});
  auto o = revcloud_object_outline(s, many);
  ASSERT_FALSE(o);
  EXPECT_EQ(o.error().text(), "The polyline has more than 20000 vertices.");
  // The arc's own points only: the cloud closes it along the chord between its ends.
  auto half = revcloud_object_outline(s, arc);
  ASSERT_TRUE(half);
  // The slack covers rounding, as the sine of the floating-point pi is not exactly 0.
  for (geom::Vec2 p : *half) EXPECT_GE(p.y, -1e-9);
  EXPECT_NEAR(half->front().x, 10, 1e-9);
  // The ends of the arc have to stay first and last, since the closing chord runs between those
  // two points.
  EXPECT_NEAR(half->back().x, -10, 1e-9);
}

}  // namespace
}  // namespace quodra::engine
