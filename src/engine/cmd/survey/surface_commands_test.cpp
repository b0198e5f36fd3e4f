/*
 * Checks the surfacearea and surveyvolume calls and the boundary reader beneath them against a
 * flat square of ground, where each expected figure can be worked out by hand. The fixture builds
 * rings and squares in the model, and the tests pass their handles to the calls as hex text. Most
 * refusals are compared word for word, so changing a message means changing it here too. The last
 * test types the volume command instead, up to its request for a file name.
 */
#include "engine/cmd/survey/surface_commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/survey/survey_boundary.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

// The ground covers 400 sq m at one level, so plan and sloped areas are equal and a volume is
// simply area times height difference.
struct SurfaceCommands : testing::SessionFixture {
  void SetUp() override {
    SessionFixture::SetUp();
    // A flat ground at level 5 over (0, 0)–(20, 20).
    add(doc::Face3d{{{{0, 0, 5}, {20, 0, 5}, {20, 20, 5}, {0, 20, 5}}}}, "SURVEY-TIN");
  }
  // Leaves the ends as given and only sets the flag, so a test can make an open polyline whose
  // ends nearly or exactly meet.
  doc::Handle ring(std::vector<geom::Vec2> pts, bool closed = true) {
    doc::LwPolyline pl;
    for (geom::Vec2 p : pts) pl.vertices.push_back({p});
    pl.closed = closed;
    return add(pl);
  }
  // Takes the lower-left corner and lists the corners counter-clockwise, without repeating the
  // first.
  doc::Handle square(double x, double y, double side) {
    return ring({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
  }
};

// Covers the three relations of boundary and surface: wholly inside, partly beyond and wholly
// outside. The last two still succeed and carry their warning in the message.
TEST_F(SurfaceCommands, AreaInsideAndBeyondTheSurface) {
  auto inside = call("surfacearea", Json{{"boundary", hex(square(5, 5, 10))}});
  ASSERT_TRUE(inside) << inside.error().text();
  EXPECT_EQ((*inside)["plan"], 100);
  EXPECT_EQ((*inside)["uncovered"], 0);
  EXPECT_EQ((*inside)["message"], "Plan area 100.00 sq m (0.0100 ha, 0.0247 ac); sloped ground area 100.00 sq m (0.0100 ha, 0.0247 ac)");
  // The square runs from x = 15 to 25 and the ground ends at 20, so half of its 100 sq m has no
  // levels.
  auto half = call("surfacearea", Json{{"boundary", hex(square(15, 5, 10))}});
  EXPECT_TRUE((*half)["message"].get<std::string>().ends_with(
      "\nThe boundary goes beyond the ground surface: 50.00 sq m of it has no levels."));
  auto away = call("surfacearea", Json{{"boundary", hex(square(50, 50, 10))}});
  EXPECT_TRUE((*away)["message"].get<std::string>().ends_with("\nThe boundary is wholly outside the ground surface."));
  // Measuring must leave no undo step, since it changes nothing in the drawing.
  EXPECT_EQ(undo_steps(), 0u);
}

TEST_F(SurfaceCommands, VolumeToALevel) {
  // The ground at 5 lies 1 m above level 4 over 100 sq m, which gives 100 m³ of cut and no fill.
  auto v = call("surveyvolume", Json{{"boundary", hex(square(5, 5, 10))}, {"level", 4}});
  ASSERT_TRUE(v) << v.error().text();
  EXPECT_NEAR((*v)["cut"].get<double>(), 100, 1e-9);
  EXPECT_NEAR((*v)["fill"].get<double>(), 0, 1e-9);
  EXPECT_TRUE((*v)["csv"].get<std::string>().ends_with(",4.000,100.000,100.000,100.000,0.000,100.000\r\n"));
  EXPECT_EQ((*v)["message"], "Cut 100.000 m³, fill 0.000 m³, net 100.000 m³ (cut) over 100.00 m² (formation level 4.000)");
  // Level 1005 is 1000 m above the ground, and only 50 sq m of the square has ground under it, so
  // the fill is 50,000 m³. The area in the sentence is still the full 100 m², and the figure is
  // large enough to need a thousands comma.
  auto fill = call("surveyvolume", Json{{"boundary", hex(square(15, 5, 10))}, {"level", 1005}});
  EXPECT_EQ((*fill)["message"],
            "Cut 0.000 m³, fill 50,000.000 m³, net 50,000.000 m³ (fill) over 100.00 m² (formation level 1005.000)\n"
            "The boundary goes beyond the ground surface: 50.00 sq m of it has no levels.");
  // A number written as text is refused and not converted.
  EXPECT_EQ(call("surveyvolume", Json{{"boundary", hex(square(5, 5, 10))}, {"level", "4"}}).error().text(),
            "invalid parameters for `surveyvolume`: `level` (the formation level, m) must be a number within ±1e9");
  // Even a null path is refused, because the call looks at the presence of the key and not at its
  // value.
  EXPECT_FALSE(call("surveyvolume", Json{{"boundary", hex(square(5, 5, 10))}, {"level", 4}, {"path", nullptr}}));
  EXPECT_EQ(call("surveyvolume", Json{{"boundary", hex(square(5, 5, 10))}}).error().text(),
            "invalid parameters for `surveyvolume`: `level` (the formation level, m) is required");
}

// Goes through the refusals a user can meet by way of surfacearea first, then calls
// closed_boundary_points directly for the finer limits on nearly closed, empty and round shapes.
TEST_F(SurfaceCommands, BoundaryRefusals) {
  const doc::Handle open = ring({{0, 0}, {10, 0}, {10, 10}}, false);
  // The corners are ordered so that the sides from (0, 0) to (10, 10) and from (10, 0) to (0, 10)
  // cross at (5, 5), the point named in the message.
  const doc::Handle bow = ring({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  // The local variable hides the fixture's method of the same name within its own initialiser, so
  // the method has to be called through this.
  const doc::Handle line = this->line(0, 0, 5, 5);
  struct Case {
    Json args;
    std::string text;
  };
  // The last row pairs an open boundary with a layer that has no surface. It expects the surface
  // error, which pins down that the surface is loaded before the boundary is read.
  for (const Case& c : {
           Case{Json::object(), "invalid parameters for `surfacearea`: `boundary` (a closed polyline or circle) is required"},
           Case{{{"boundary", true}}, "invalid parameters for `surfacearea`: `boundary`: true is not an object handle (a hex string such as \"1A2\")"},
           Case{{{"boundary", hex(open)}}, "object " + hex(open) + " (Polyline) is open: close it, or pick a closed polyline or a circle"},
           Case{{{"boundary", hex(line)}}, "object " + hex(line) + " (Line) is not a closed polyline or a circle"},
           Case{{{"boundary", hex(bow)}},
                "The boundary crosses itself near (5.000, 5.000) (object " + hex(bow) + "): redraw it so its sides don't cross."},
           Case{{{"boundary", "FFFFF"}}, "there is no object FFFFF"},
           Case{{{"boundary", hex(open)}, {"layer", "NONE"}},
                "No ground surface on layer NONE: run Create Ground Surface (TINCREATE) first"},
       }) {
    auto r = call("surfacearea", c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().text(), c.text) << c.args.dump();
  }
  // The kind is named as users see it; a polyline needs three vertices for its meeting
  // ends to close it, and they meet within 1e-6 as a distance.
  const doc::Handle label = add(doc::Text{});
  // Its two points coincide, yet it counts as open, because the meeting-ends rule asks for at
  // least three vertices.
  const doc::Handle two = ring({{0, 0}, {0, 0}}, false);
  // Each coordinate differs by less than 1e-6, but the distance is 8e-7 times the square root of
  // 2, about 1.13e-6. A check made axis by axis would wrongly take it as closed.
  const doc::Handle apart = ring({{0, 0}, {10, 0}, {10, 10}, {8e-7, 8e-7}}, false);
  // Here the distance is about 8.5e-7, within the limit, so the fourth vertex is dropped as a
  // repeat of the first and three points remain.
  const doc::Handle meets = ring({{0, 0}, {10, 0}, {10, 10}, {6e-7, 6e-7}}, false);
  EXPECT_EQ(closed_boundary_points(s, label).error().text(),
            "object " + hex(label) + " (Text) is not a closed polyline or a circle");
  for (doc::Handle h : {two, apart})
    EXPECT_EQ(closed_boundary_points(s, h).error().text(),
              "object " + hex(h) + " (Polyline) is open: close it, or pick a closed polyline or a circle");
  const doc::Handle far_pair = ring({{0, 0}, {2e9, 0}});  // too few points, and one beyond ±1e9
  EXPECT_EQ(closed_boundary_points(s, far_pair).error().text(),
            "object " + hex(far_pair) + " has fewer than three distinct points");
  ASSERT_TRUE(closed_boundary_points(s, meets));
  EXPECT_EQ(closed_boundary_points(s, meets)->size(), 3u);
  doc::Polyline3d path;
  path.points = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {1e-7, 0, 5e-7}};
  EXPECT_EQ(closed_boundary_points(s, add(path))->size(), 4u);  // ends meet, not equal: both kept
  // In plan the ends still meet. The height difference of 2e-6 alone makes the path open, so the
  // distance between the ends has to include z.
  path.points.back().z = 2e-6;
  const doc::Handle high = add(path);
  EXPECT_EQ(closed_boundary_points(s, high).error().text(),
            "object " + hex(high) + " (3D Polyline) is open: close it, or pick a closed polyline or a circle");
  // A drawing file can carry a 3D polyline or a face mesh without vertices.
  for (bool closed : {false, true})
    for (bool polyface : {false, true}) {
      // With no vertices at all, the closed flag alone decides the message: a closed one has too
      // few points and an open one is reported as open. Neither may touch the first or last
      // vertex.
      doc::Polyline3d empty;
      empty.closed = closed;
      empty.polyface = polyface;
      const doc::Handle h = add(empty);
      EXPECT_EQ(closed_boundary_points(s, h).error().text(),
                closed ? "object " + hex(h) + " has fewer than three distinct points"
                       : "object " + hex(h) + " (3D Polyline) is open: close it, or pick a closed polyline or a circle")
          << closed << polyface;
    }
  // A circle is followed in chords of at most 2 degrees.
  const doc::Handle circle = add(doc::Circle{{10, 10, 0}, 5});
  auto ring_points = closed_boundary_points(s, circle);
  ASSERT_TRUE(ring_points);
  // For a radius of 5 the chord tolerance alone would allow steps of about 16 degrees, so the 2
  // degree cap applies and 360 / 2 gives 180 points.
  EXPECT_EQ(ring_points->size(), 180u);
  std::uint64_t budget = 0;
  const std::vector<geom::Vec2> square_ring = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // The square does not cross itself, so with a budget of zero the refusal can only come from the
  // budget running out.
  EXPECT_EQ(check_boundary_self_crossing(circle, square_ring, budget).error().text(),
            "The boundaries have too many sides to check that none crosses itself: select fewer at a time.");
  // An excess of 0.01 is just above the 0.005 tolerance, so the overlap warning appears.
  EXPECT_EQ(surface_cover_warning(100, 100.01), "The ground surface has overlapping faces here: the figures may be too large.");
}

// Typed, the volume's file step offers the save dialog under the name of what it saves.
TEST_F(SurfaceCommands, TypedVolumeOffersItsFileToSave) {
  const doc::Handle boundary = square(5, 5, 10);
  type("surveyvolume");
  input(CommandInput::handles({boundary}));
  enter();
  type("4");
  type("y");
  ASSERT_TRUE(s.running.has_value());
  const Prompt p = s.running->command->prompt(s);
  EXPECT_EQ(p.text, "Enter file name");
  // The request is optional, so it is asserted before its title, extension and save flag are read.
  ASSERT_TRUE(p.file_request);
  EXPECT_EQ(p.file_request->title, "Save Volume as CSV");
  EXPECT_EQ(p.file_request->extension, "csv");
  EXPECT_TRUE(p.file_request->save);
}

}  // namespace
}  // namespace quodra::engine
