// The structured hatch, gradient, boundary, region and hatchpick calls.
#include <gtest/gtest.h>

#include "engine/cmd/hatch/hatch_patterns.h"
#include "engine/cmd/hatch/hatch_test_support.h"

namespace quodra::engine {
namespace {

using hatch_test::handle_of;
using hatch_test::HatchFixture;
using nlohmann::json;

// Gives each test a closed square, a closed circle away from it and an open line, so every call
// has objects it can accept and one it must refuse.
struct CallFixture : HatchFixture {
  doc::Handle square, ring, open;
  void SetUp() override {
    HatchFixture::SetUp();
    // Loaded patterns are looked up without a session, so they would outlive a test; they are
    // cleared both before and after.
    clear_hatch_patterns();
    square = rect(0, 0, 10, 10);
    ring = circle(30, 30, 5);
    open = line(50, 50, 60, 60);
  }
  void TearDown() override { clear_hatch_patterns(); }
  std::string hex(doc::Handle h) { return doc::handle_hex(h); }
};

// Each bad call must fail with its exact text, leave the number of model objects as it was and
// store no pick for the dialog.
TEST_F(CallFixture, BadArgumentsChangeNothing) {
  struct Case {
    const char* id;
    json args;
    std::string error;
  };
  // An empty points array reports hatch even for a gradient, because the shared body names it so.
  // A scale given as text is not taken for a number. In the case with two points the first has a
  // boundary, yet nothing may be created once the second fails.
  const Case cases[] = {
      {"hatch", {{"points", json::array()}}, "invalid parameters for `hatch`: give internal `points` or boundary `handles`"},
      {"gradient", {{"points", json::array()}}, "invalid parameters for `hatch`: give internal `points` or boundary `handles`"},
      {"hatch", {{"points", {{5, 5}}}, {"pattern", "nope"}},
       "invalid parameters for `hatch`: unknown pattern NOPE: not built in; load it with patternFile or patternText (a .pat file)"},
      {"hatch", {{"points", {{5, 5}}}, {"scale", 0}}, "invalid parameters for `hatch`: `scale` must be positive"},
      {"gradient", {{"points", {{5, 5}}}, {"scale", "2"}}, "invalid parameters for `gradient`: `scale` must be positive"},
      {"hatch", {{"points", {{5, 5}}}, {"style", "holes"}},
       "invalid parameters for `hatch`: `style` is \"normal\", \"outer\" or \"ignore\""},
      {"hatch", {{"points", {{5, 5}}}, {"originMode", "middle"}}, "invalid parameters for `hatch`: unknown `originMode`"},
      {"gradient", {{"points", {{5, 5}}}, {"name", "radial"}},
       "invalid parameters for `gradient`: unknown gradient `name`; use one of LINEAR, CYLINDER, CURVED, SPHERICAL, "
       "HEMISPHERICAL, INVLINEAR, INVCYLINDER, INVCURVED, INVSPHERICAL, INVHEMISPHERICAL"},
      {"hatch", {{"points", {{5, 5}, {500, 500}}}}, "Valid hatch boundary not found."},
      {"hatch", {{"handles", "1A"}}, "`handles` must be an array of object handles, got \"1A\""},
      {"hatch", {{"handles", {"FFFF"}}}, "No closed boundary objects selected."},
      {"hatch", {{"patternText", ";"}, {"points", {{5, 5}}}},
       "invalid parameters for `hatch`: no hatch pattern could be read from the given text: "},
      {"boundary", json::object(), "invalid parameters for `boundary`: `points` is required"},
      {"boundary", {{"points", {{5, 5}, "x"}}}, "invalid parameters for `boundary`: `points` is required"},
      {"boundary", {{"points", {{500, 500}}}}, "Valid hatch boundary not found."},
      {"hatchpick", json::object(), "invalid parameters for `hatchpick`: give internal `points` or boundary `handles`"},
      {"hatchpick", {{"points", "5,5"}}, "invalid parameters for `hatchpick`: `points` is an array of [x, y]"},
      {"hatchpick", {{"points", {{500, 500.5}}}}, "invalid parameters for `hatchpick`: no closed boundary around [500, 500.5]"},
  };
  // One more than hatchpick accepts. No boundary surrounds these points, so getting the count
  // message shows that the limit is tested before the search.
  json pts1001 = json::array();
  for (int i = 0; i < 1001; ++i) pts1001.push_back({500, 500});
  // One more than boundary accepts, this time at a point that has a boundary, so only the count
  // can be at fault.
  json pts257 = json::array();
  for (int i = 0; i < 257; ++i) pts257.push_back({5, 5});
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({"hatchpick", {{"points", pts1001}}, "invalid parameters for `hatchpick`: at most 1000 points"});
  all.push_back({"boundary", {{"points", pts257}}, "invalid parameters for `boundary`: at most 256 points per call (got 257)"});
  // The open line is a real object, but it forms no closed loop and cannot be picked.
  all.push_back({"hatchpick", {{"handles", {hex(open)}}}, "invalid parameters for `hatchpick`: " + hex(open) + " is not a closed object"});
  const doc::SharedDrawing before = doc().drawing;
  for (const Case& c : all) {
    // The arguments are cut to 60 characters because the case with 1001 points would flood the
    // trace.
    SCOPED_TRACE(std::string(c.id) + " " + c.args.dump().substr(0, 60));
    auto r = call(c.id, c.args);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text(), c.error);
    EXPECT_EQ(doc().drawing->model.count(), before->model.count());
    EXPECT_FALSE(s.hatch_dialog_pick.has_value());
  }
}

TEST_F(CallFixture, HatchFromPointsAndObjects) {
  set_selection(s, {ring});
  // The pattern name is given in lower case and stored in upper case; the angle is given in
  // degrees and stored in radians, so 90 becomes π/2.
  auto r = call("hatch", {{"points", {{5, 5}}}, {"handles", {hex(ring)}}, {"pattern", "ansi31"}, {"scale", 2}, {"angle", 90}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  // Without separate, the group of the point and the group of the object end up in one hatch.
  ASSERT_EQ((*r)["handles"].size(), 1u);
  EXPECT_EQ((*r)["handle"], (*r)["handles"][0]);
  const doc::Hatch* h = hatch(handle_of((*r)["handle"]));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->pattern, "ANSI31");
  EXPECT_EQ(h->scale, 2);
  EXPECT_NEAR(h->angle, geom::kPi / 2, 1e-12);
  ASSERT_EQ(h->loops.size(), 2u);  // the point's loop first, then the object's
  EXPECT_EQ(h->loops[0].sources, (std::vector<doc::Handle>{square}));
  EXPECT_EQ(h->loops[1].sources, (std::vector<doc::Handle>{ring}));

  // A points value that is not an array counts as absent: the selection is hatched.
  r = call("hatch", {{"points", "5,5"}, {"separate", true}, {"origin", {5, 5}}, {"originMode", "center"}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  h = hatch(handle_of((*r)["handle"]));
  // Only the ring is selected, so its loop shows that the selection was used.
  EXPECT_EQ(h->loops[0].sources, (std::vector<doc::Handle>{ring}));
  // An explicit origin wins over the origin mode: the centre of the ring would have been (30, 30).
  EXPECT_EQ(h->origin, (geom::Vec2{5, 5}));

  // Objects hatched apart: each hatch's one loop is its outer boundary.
  r = call("hatch", {{"handles", {hex(square), hex(ring)}}, {"separate", true}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  // With separate set, the two objects named in one call give two hatches.
  ASSERT_EQ((*r)["handles"].size(), 2u);
  for (const auto& made : (*r)["handles"]) {
    h = hatch(handle_of(made));
    ASSERT_EQ(h->loops.size(), 1u);
    EXPECT_TRUE(h->loops[0].outer);
  }

  r = call("hatch", {{"points", {{5, 5}, {6, 6}, {30, 30}}}, {"separate", true}, {"originMode", "Top-Left"}, {"associative", false}});
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ((*r)["handles"].size(), 2u);  // two points in one area give one hatch
  h = hatch(handle_of((*r)["handles"][0]));
  // Top-Left is the upper left corner of the square, which spans 0 to 10 both ways.
  EXPECT_EQ(h->origin, (geom::Vec2{0, 10}));
  // A hatch that is not associative keeps no link to the objects that bound it.
  EXPECT_TRUE(h->loops[0].sources.empty());

  // The text is loaded before the name is checked, so the new pattern can be used in the same
  // call, in any letter case.
  r = call("hatch", {{"points", {{5, 5}}}, {"patternText", "*TILE\n0,0,0,0,1\n"}, {"pattern", "tile"}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  h = hatch(handle_of((*r)["handle"]));
  EXPECT_EQ(h->pattern, "TILE");
  ASSERT_EQ(h->pattern_lines.size(), 1u);
}

TEST_F(CallFixture, GradientAndSystemVariableDefaults) {
  set_var("HPSCALE", std::string(" 3 "));
  set_var("HPNAME", std::string("NET"));
  // A null scale counts as not given, so the value comes from HPSCALE, whose text is read as a
  // number despite the blanks around it.
  auto r = call("hatch", {{"points", {{5, 5}}}, {"scale", nullptr}});
  ASSERT_TRUE(r.has_value());
  const doc::Hatch* h = hatch(handle_of((*r)["handle"]));
  EXPECT_EQ(h->scale, 3);
  EXPECT_EQ(h->pattern, "NET");

  // The pattern arguments are there to be ignored: in a hatch call the text x would have been
  // parsed as a pattern.
  r = call("gradient", {{"points", {{5, 5}}}, {"name", "invlinear"}, {"color1", "no colour"}, {"color2", "red"},
                        {"angle", 45}, {"pattern", "ANSI31"}, {"patternText", "x"}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  h = hatch(handle_of((*r)["handle"]));
  EXPECT_EQ(h->pattern, "SOLID");
  EXPECT_TRUE(h->solid);
  ASSERT_TRUE(h->gradient.has_value());
  EXPECT_EQ(h->gradient->name, "INVLINEAR");
  // A colour that cannot be read falls back to the default, index 5, while red is index 1.
  EXPECT_EQ(h->gradient->color1, doc::Color::index(5));
  EXPECT_EQ(h->gradient->color2, doc::Color::index(1));
  EXPECT_NEAR(h->gradient->angle, geom::kPi / 4, 1e-12);
  // Not given in the call, so this is the default.
  EXPECT_TRUE(h->gradient->centered);
}

TEST_F(CallFixture, BoundaryAndRegion) {
  // Neither area holds an island, so each point yields exactly one polyline.
  auto r = call("boundary", {{"points", {{5, 5}, {30, 30}}}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ((*r)["message"], "BOUNDARY created 2 polyline(s)");
  const doc::Entity* pl = entity(handle_of((*r)["handles"][1]));
  ASSERT_NE(pl, nullptr);
  ASSERT_TRUE(pl->kind.is<doc::LwPolyline>());
  EXPECT_TRUE(pl->kind.get_if<doc::LwPolyline>()->closed);

  // A failing later point keeps the polylines of the earlier ones.
  std::size_t n = count();
  EXPECT_FALSE(call("boundary", {{"points", {{5, 5}, {500, 500}}}}).has_value());
  // The first point adds one polyline and the second finds nothing. The polyline left on the
  // square by the call above has the same area as the outer loop, so it is not returned as an
  // island.
  EXPECT_EQ(count(), n + 1);

  r = call("region", {{"handles", {hex(open), hex(ring)}}});
  ASSERT_TRUE(r.has_value());
  // The open line is skipped without an error, and only the ring is counted.
  EXPECT_EQ((*r)["message"], "1 Region(s) created.");
  const doc::Entity* reg = entity(ring);
  ASSERT_TRUE(reg->kind.is<doc::Region>());
  // The region takes over the circle's two bulged vertices instead of a flattened outline.
  EXPECT_EQ(reg->kind.get_if<doc::Region>()->loops[0].vertices.size(), 2u);
  EXPECT_TRUE(entity(open)->kind.is<doc::Line>());
  r = call("region", {{"handles", {hex(open)}}});
  EXPECT_EQ((*r)["message"], "0 Region(s) created.");

  // An outline that crosses itself stays as it is; a closed outline of arcs and lines does not.
  auto closed = [&](std::vector<geom::PolyVertex> v) {
    return add(doc::LwPolyline{std::move(v), true});
  };
  // The two diagonals cross at (1, 1), away from any shared end.
  const doc::Handle figure_eight = closed({{{0, 0}}, {{2, 2}}, {{2, 0}}, {{0, 2}}});
  // The outline runs from (0, 2) to (3, 2) and back along the same line, so pieces touch beyond
  // the ends they share.
  const doc::Handle doubled_back = closed({{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 4}}, {{0, 2}}, {{3, 2}}, {{0, 2}}});
  // Two half circles of radius 1 joined by two straight lines; the pieces meet only at their ends,
  // so this one is converted.
  const doc::Handle slot = closed({{{0, 0}, 1}, {{0, 2}}, {{4, 2}, 1}, {{4, 0}}});
  r = call("region", {{"handles", {hex(figure_eight), hex(doubled_back), hex(slot)}}});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ((*r)["message"], "1 Region(s) created.");
  EXPECT_TRUE(entity(figure_eight)->kind.is<doc::LwPolyline>());
  EXPECT_TRUE(entity(doubled_back)->kind.is<doc::LwPolyline>());
  EXPECT_TRUE(entity(slot)->kind.is<doc::Region>());
}

// Each point adds its square and 90 islands. Eleven points make 1001 polylines, within the limit
// of 1024, and the twelfth makes 1092, so the call fails after much work has been done.
TEST_F(CallFixture, BoundaryPutsTheDrawingBackPastItsLimit) {
  // 12 squares far from the others, each with 90 small square islands: 91 polylines per point.
  json pts = json::array();
  for (int i = 0; i < 12; ++i) {
    // Squares 20 wide stand 22 apart in rows of four, which leaves a gap of 2 between neighbours.
    double x0 = 100 + 22 * (i % 4), y0 = 100 + 22 * (i / 4);
    rect(x0, y0, x0 + 20, y0 + 20);
    for (int c = 0; c < 90; ++c) {
      // Ten columns and nine rows, 1.8 apart. The last column ends at 1.5 + 16.2 + 0.6 = 18.3,
      // still inside the 20 of its square.
      double cx = x0 + 1.5 + 1.8 * (c % 10), cy = y0 + 1.5 + 1.8 * (c / 10);
      rect(cx, cy, cx + 0.6, cy + 0.6);
    }
    // The offset of 0.2 lies between the edge of the square and the first island, which starts at
    // 1.5.
    pts.push_back({x0 + 0.2, y0 + 0.2});
  }
  const doc::SharedDrawing before = doc().drawing;
  auto r = call("boundary", {{"points", pts}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text(),
            "invalid parameters for `boundary`: more than 1024 boundary polylines in one call; split the work");
  // Compares the shared pointers: the very same drawing must be back, not merely one with equal
  // contents.
  EXPECT_EQ(doc().drawing, before);
}

TEST_F(CallFixture, PaperSpaceOfTheCurrentLayout) {
  ASSERT_FALSE(drawing().layouts.empty());
  const std::string layout = drawing().layouts.front().name;
  doc::LwPolyline p;
  p.vertices = {{{100, 0}, 0, 0, 0}, {{110, 0}, 0, 0, 0}, {{110, 10}, 0, 0, 0}, {{100, 10}, 0, 0, 0}};
  p.closed = true;
  // The frame goes into the layout's own entities, away from the square in model space.
  doc::Handle frame = *doc::add_entity(edit(), doc::Space::paper(layout), doc::default_common(), p);
  doc().current_layout = layout;
  const std::size_t model = count();
  auto r = call("hatch", {{"points", {{105, 5}}}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  // The hatch joins the space it was picked in, so the model keeps its number of objects.
  EXPECT_EQ(count(), model);
  const doc::EntityStore& paper = drawing().layouts.front().entities;
  std::vector<doc::Handle> order;
  paper.for_each([&](const doc::Entity& e) { order.push_back(e.handle); });
  // The hatch is placed ahead of the frame that bounds it.
  EXPECT_EQ(order, (std::vector<doc::Handle>{handle_of((*r)["handle"]), frame}));
  // The model-space square is not seen from paper space.
  EXPECT_EQ(call("hatch", {{"points", {{5, 5}}}}).error().text(), "Valid hatch boundary not found.");
}

TEST_F(CallFixture, HatchPickStoresThePick) {
  auto r = call("hatchpick", {{"points", json::array()}});
  ASSERT_TRUE(r.has_value());
  // An empty pick is valid here and is stored in Objects mode, unlike a hatch call with an empty
  // points array.
  EXPECT_EQ(*r, json::parse(R"({"handles":[],"points":[]})"));
  ASSERT_TRUE(s.hatch_dialog_pick.has_value());
  EXPECT_EQ(s.hatch_dialog_pick->mode, HatchDialogPick::Mode::Objects);

  r = call("hatchpick", {{"points", {{5, 5}}}, {"handles", {hex(ring)}}});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ((*r)["points"], json::parse("[[5.0,5.0]]"));
  EXPECT_EQ((*r)["handles"], json::array({hex(ring)}));
  // When both points and handles are given, the points decide the mode.
  EXPECT_EQ(s.hatch_dialog_pick->mode, HatchDialogPick::Mode::Points);
  // Copied by value, so the comparison below is with the pick as it stood before the failing call.
  HatchDialogPick kept = *s.hatch_dialog_pick;
  EXPECT_FALSE(call("hatchpick", {{"points", {{500, 500}}}}).has_value());
  EXPECT_EQ(*s.hatch_dialog_pick, kept);  // a failed pick leaves the pending one
}

}  // namespace
}  // namespace quodra::engine
