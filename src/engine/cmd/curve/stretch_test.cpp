// Stretching by region: the per-kind rule, the structured call and STRETCH.
#include <cmath>

#include "engine/cmd/curve/stretch.h"
#include "engine/cmd/curve/curve_test_support.h"
#include "engine/session/operations.h"
#include "engine/session/selection_mode.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using R = StretchRegion;
using testing::kPi;

TEST(StretchRule, PointsInsideMoveTheRestStays) {
  const std::vector<R> box{{R::Rect{{5, -1}, {20, 1}}}};
  const geom::Vec2 d{3, 0};
  doc::LwPolyline bent;
  bent.vertices = {{{0, 0}, 0.5}, {{10, 0}}, {{10, 10}}};
  doc::LwPolyline bent_after = bent;
  bent_after.vertices[1].p = {13, 0};
  bent_after.vertices[0].bulge = 0.5 * 10 / 13;
  geom::Spline fitted;
  fitted.fit = {{0, 0}, {10, 0}};
  fitted.control = {{0, 0}, {10, 0}};
  doc::Dimension dim;
  dim.block = "*D1";
  doc::Dimension dim_after = dim;
  dim_after.block.reset();
  // A jogged radius's jog and a break mark inside the box move; its centre outside stays.
  doc::Dimension jogged = dim;
  jogged.marks.jogged = doc::JoggedRadius{{0, 3, 0}, {8, 0, 0}};
  jogged.marks.jog_line = geom::Vec3{6, 0.5, 0};
  jogged.marks.breaks = {{{7, 0, 0}, 1.0, false}, {{30, 0, 0}, 1.0, false}};
  doc::Dimension jogged_after = jogged;
  jogged_after.block.reset();
  jogged_after.marks.jogged->jog = {11, 0, 0};
  jogged_after.marks.jog_line = geom::Vec3{9, 0.5, 0};
  jogged_after.marks.breaks[0].at = {10, 0, 0};
  struct Case {
    doc::EntityKind before, after;
  };
  const Case cases[] = {
      {doc::Line{{0, 0, 0}, {10, 0, 4}}, doc::Line{{0, 0, 0}, {13, 0, 4}}},
      {doc::Line{{6, 0, 0}, {10, 0, 0}}, doc::Line{{9, 0, 0}, {13, 0, 0}}},
      {doc::Line{{0, 5, 0}, {10, 5, 0}}, doc::Line{{0, 5, 0}, {10, 5, 0}}},
      {bent, bent_after},
      // The first fit point is outside: the fitted spline stays.
      {fitted, fitted},
      // A dimension outside every region still loses its picture.
      {dim, dim_after},
      {jogged, jogged_after},
      {doc::Circle{{6, 0, 0}, 1}, doc::Circle{{9, 0, 0}, 1}},
  };
  for (const Case& c : cases) {
    doc::EntityKind g = c.before;
    stretch_entity_points(g, box, d);
    EXPECT_EQ(g, c.after);
  }
  // An arc whose end moves runs from the kept start to the moved end.
  doc::EntityKind arc = doc::Arc{{0, 0, 0}, 2, 0, kPi / 2};
  stretch_entity_points(arc, {{R::Rect{{-1, 1}, {1, 3}}}}, {-2, 0});
  const auto& a = *arc.get_if<doc::Arc>();
  EXPECT_NEAR(a.radius * std::cos(a.start) + a.center.x, 2, 1e-9);
  EXPECT_NEAR(a.radius * std::cos(a.end) + a.center.x, -2, 1e-9);
  EXPECT_NEAR(a.radius * std::sin(a.end) + a.center.y, 2, 1e-9);
  EXPECT_NEAR(a.radius - std::sqrt(a.radius * a.radius - 5.0), 2 - std::sqrt(2.0), 1e-9);

  EXPECT_TRUE(region_contains({R::Rect{{0, 0}, {1, 1}}}, {0.5, 0}));
  EXPECT_FALSE(region_contains({R::Polygon{{{0, 0}, {1, 1}}}}, {0.5, 0.5}));
  EXPECT_TRUE(region_contains({R::Polygon{{{0, 0}, {4, 0}, {0, 4}}}}, {1, 1}));
  EXPECT_FALSE(region_contains({R::Polygon{{{0, 0}, {4, 0}, {0, 4}}}}, {3, 3}));
}

struct Stretch : testing::CurveFixture {};

TEST_F(Stretch, StructuredCallByWindowFenceAndRefusals) {
  Handle l = line(0, 0, 10, 0);
  Handle far = line(0, 50, 10, 50);
  auto r = call("stretch", {{"window", {{8, -1}, {12, 1}}}, {"delta", {5, 0, 0}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["stretched"], 1);
  EXPECT_EQ(line_of(l), (doc::Line{{0, 0, 0}, {15, 0, 0}}));
  r = call("stretch", {{"fence", {{5, 45}, {5, 55}}}, {"window", {{-100, -100}, {100, 100}}}, {"delta", {0, 1}}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["stretched"], 1);
  EXPECT_EQ(line_of(far), (doc::Line{{0, 51, 0}, {10, 51, 0}}));
  struct Case {
    Json args;
    std::string message;
  };
  const Case cases[] = {
      {{{"window", {{0, 0}, {1, 1}}}, {"delta", {1, 2, 3}}}, "not Z"},
      {{{"fence", "x"}, {"delta", {1, 0}}}, "`window` [[x,y],[x,y]], `polygon` or `fence` is required"},
      {{{"fence", {{0, 0}}}, {"delta", {1, 0}}}, "`fence` needs 2 to 10000 finite points"},
      {{{"polygon", {{0, 0}, {1, 1}}}, {"delta", {1, 0}}}, "`polygon` needs 3 to 10000 finite points"},
      {{{"window", {{0, 0}}}, {"delta", {1, 0}}}, "`window` needs 2 to 10000 finite points"},
      {{{"window", Json(std::size_t{10001}, Json::array({0, 0}))}, {"delta", {1, 0}}},
       "`window` needs 2 to 10000 finite points"},
  };
  for (const Case& c : cases) expect_refused("stretch", c.args, c.message);
}

// A dimension stretched together with the objects it hangs on follows them from where
// it stood before: the point on the middle of a stretched line moves to its new middle,
// and one the stretch moved with its object stays put.
TEST_F(Stretch, StretchedDimensionFollowsItsObjects) {
  Handle a = line(0, 0, 10, 0), b = line(20, 0, 20, 5);
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Aligned{};
  dim.p13 = {5, 0, 0};
  dim.p14 = {20, 0, 0};
  dim.defpt = {20, -3, 0};
  dim.text_mid = {12.5, -3, 0};
  dim.assoc = {{"p13", a, {doc::DimSnap::Mid{}}}, {"p14", b, {doc::DimSnap::Start{}}}};
  Handle d = add(dim);
  auto r = call("stretch", {{"window", {{8, -4}, {22, 1}}}, {"delta", {2, 0}}});
  ASSERT_TRUE(r) << r.error().text();
  const auto* got = entity(d)->kind.get_if<doc::Dimension>();
  EXPECT_EQ(got->p13, (geom::Vec3{6, 0, 0}));
  EXPECT_EQ(got->p14, (geom::Vec3{22, 0, 0}));
  EXPECT_EQ(got->defpt, (geom::Vec3{22, -3, 0}));
  EXPECT_EQ(got->assoc.size(), 2u);

  // Moved with both its lines, it moves once and keeps both attachments.
  ASSERT_TRUE(call("move", {{"handles", {hex(a), hex(b), hex(d)}}, {"delta", {0, 10}}}));
  got = entity(d)->kind.get_if<doc::Dimension>();
  EXPECT_EQ(got->p13, (geom::Vec3{6, 10, 0}));
  EXPECT_EQ(got->defpt, (geom::Vec3{22, 7, 0}));
  EXPECT_EQ(got->assoc.size(), 2u);
}

TEST_F(Stretch, TypedCrossingPolygonAndWholePicks) {
  Handle l = line(0, 0, 10, 0);
  Handle picked = line(0, 20, 10, 20);
  (void)submit_typed_line(s, "stretch");
  // A crossing polygon round the line's end.
  (void)submit_typed_line(s, "cp");
  for (std::string_view p : {"8,-1", "12,-1", "12,1", "8,1"}) (void)submit_typed_line(s, p);
  // The polygon so far shows with its lines to the cursor and back to its start.
  const std::vector<doc::EntityKind> outline = s.running->command->preview(s, {9, 3});
  ASSERT_EQ(outline.size(), 5u);
  EXPECT_EQ(outline[3], doc::EntityKind(doc::Line{{8, 1, 0}, {9, 3, 0}}));
  EXPECT_EQ(outline[4], doc::EntityKind(doc::Line{{9, 3, 0}, {8, -1, 0}}));
  (void)submit_input(s, CommandInput::enter());
  (void)submit_input(s, CommandInput::handles({picked}));
  (void)submit_input(s, CommandInput::enter());
  EXPECT_EQ(prompt(), "Specify base point");
  (void)submit_typed_line(s, "0,0");
  (void)submit_typed_line(s, "2,3");
  EXPECT_FALSE(s.running);
  EXPECT_EQ(line_of(l), (doc::Line{{0, 0, 0}, {12, 3, 0}}));
  EXPECT_EQ(line_of(picked), (doc::Line{{2, 23, 0}, {12, 23, 0}}));
  EXPECT_EQ(doc().undo.steps.size(), 1u);

  // A window dragged leftwards from empty space crosses and selects the line; one dragged
  // rightwards round its start selects nothing, so its region is not kept and the start
  // stays.
  ASSERT_TRUE(store_layout_view(doc(), {5, 0}, 20));
  Handle m = line(0, -5, 10, -5);
  (void)submit_typed_line(s, "stretch");
  (void)submit_typed_line(s, "11,-4");
  EXPECT_EQ(prompt(), "Specify opposite corner");
  const std::vector<doc::EntityKind> box = s.running->command->preview(s, {9, -6});
  ASSERT_EQ(box.size(), 4u);
  EXPECT_EQ(box[0], doc::EntityKind(doc::Line{{11, -4, 0}, {9, -4, 0}}));
  EXPECT_EQ(box[1], doc::EntityKind(doc::Line{{9, -4, 0}, {9, -6, 0}}));
  (void)submit_typed_line(s, "9,-6");
  (void)submit_typed_line(s, "-1,-6");
  (void)submit_typed_line(s, "1,-4");
  EXPECT_EQ(s.history.back(), "0 found");
  (void)submit_input(s, CommandInput::enter());
  (void)submit_typed_line(s, "d");
  (void)submit_typed_line(s, "1,0");
  EXPECT_FALSE(s.running);
  EXPECT_EQ(line_of(m), (doc::Line{{0, -5, 0}, {11, -5, 0}}));

  // Enter at the displacement takes the offered 0,0: nothing moves and, as after any
  // displacement, the selection is cleared.
  (void)submit_typed_line(s, "stretch");
  (void)submit_typed_line(s, "c");
  (void)submit_typed_line(s, "12,-4");
  (void)submit_typed_line(s, "10,-6");
  (void)submit_input(s, CommandInput::enter());
  (void)submit_typed_line(s, "d");
  (void)submit_input(s, CommandInput::enter());
  EXPECT_FALSE(s.running);
  EXPECT_EQ(line_of(m), (doc::Line{{0, -5, 0}, {11, -5, 0}}));
  EXPECT_TRUE(doc().selection.empty());
}

// An object to move whole that went while STRETCH waited is passed over; a crossed one
// is still stretched and the command ends.
TEST_F(Stretch, AWholeObjectGoneMeanwhileIsPassedOver) {
  const Handle inside = line(50, 0, 54, 0), crossed = line(60, 0, 70, 0);
  for (std::string_view l : {"stretch", "w", "49,-1", "55,1", "c", "65,-1", "75,1"}) (void)submit_typed_line(s, l);
  (void)submit_input(s, CommandInput::enter());
  (void)submit_typed_line(s, "0,0");
  ASSERT_TRUE(doc::remove_entity_by_handle(edit(), inside));
  (void)submit_typed_line(s, "2,0");
  EXPECT_FALSE(s.running);
  EXPECT_EQ(line_of(crossed), (doc::Line{{60, 0, 0}, {72, 0, 0}}));
  EXPECT_TRUE(doc().selection.empty());
}

// A crossing window that finds nothing adds no region, so a circle selected before
// stays although its centre lies inside that window.
TEST_F(Stretch, ScriptedEmptyCrossingLeavesTheSelectionAlone) {
  Handle c = add(doc::Circle{{30, 0, 0}, 5});
  ASSERT_TRUE(run_script(s, "stretch\nc\n36,1\n34,-1\nc\n31,1\n29,-1\n\n0,0\n5,0\n").has_value());
  EXPECT_FALSE(s.running);
  EXPECT_EQ(*entity(c)->kind.get_if<doc::Circle>(), (doc::Circle{{30, 0, 0}, 5}));
}

// A dimension wholly inside the crossing window moves whole and keeps its measure; one
// partly inside moves the defining points inside the window, whichever points its kind
// stands on.
TEST_F(Stretch, ScriptedDimensionsMoveWholeOrByTheirPointsInside) {
  auto dimension = [](doc::DimKind kind, geom::Vec3 defpt, geom::Vec3 p13, geom::Vec3 p14, geom::Vec3 p15,
                      geom::Vec3 p16) {
    doc::Dimension d;
    d.kind = kind;
    d.defpt = defpt, d.p13 = p13, d.p14 = p14, d.p15 = p15, d.p16 = p16;
    return d;
  };
  auto moved = [](doc::Dimension d, std::initializer_list<geom::Vec3 doc::Dimension::*> points, geom::Vec3 by) {
    for (auto p : points) (d.*p).x += by.x, (d.*p).y += by.y;
    return d;
  };
  auto points = [](const doc::Dimension& d) {
    std::vector<geom::Vec3> out{d.defpt, d.p13, d.p14, d.p15, d.p16};
    if (d.marks.jogged) out.insert(out.end(), {d.marks.jogged->center, d.marks.jogged->jog});
    return out;
  };
  using D = doc::Dimension;
  const auto all = {&D::defpt, &D::p13, &D::p14, &D::p15, &D::p16};
  const doc::Dimension diameter = dimension({doc::DimKind::Diameter{}}, {-3, 0, 0}, {}, {}, {3, 0, 0}, {});
  const doc::Dimension angular =
      dimension({doc::DimKind::Angular{}}, {0, 25, 0}, {0, 20, 0}, {5, 20, 0}, {0, 20, 0}, {3, 23, 0});
  const doc::Dimension radius = dimension({doc::DimKind::Radius{}}, {0, 0, 0}, {}, {}, {3, 0, 0}, {});
  const doc::Dimension three_point =
      dimension({doc::DimKind::Angular3P{}}, {3, 3, 0}, {5, 0, 0}, {0, 5, 0}, {0, 0, 0}, {});
  const doc::Dimension arc_length =
      dimension({doc::DimKind::ArcLength{}}, {4, 4, 0}, {5, 0, 0}, {0, 5, 0}, {0, 0, 0}, {});
  doc::Dimension jogged = radius;
  jogged.marks.jogged = doc::JoggedRadius{{-5, -5, 0}, {-2, -2, 0}};
  doc::Dimension jogged_after = moved(jogged, all, {5, 0, 0});
  jogged_after.marks.jogged = doc::JoggedRadius{{0, -5, 0}, {3, -2, 0}};
  struct Case {
    doc::Dimension before;
    std::string window;  // crossing window corners as typed
    doc::Dimension after;
  };
  const Case cases[] = {
      {diameter, "-30,-30\n40,40", moved(diameter, all, {5, 0, 0})},
      {angular, "-30,-30\n40,40", moved(angular, all, {5, 0, 0})},
      {jogged, "-30,-30\n40,40", jogged_after},
      // The window holds only the circle point: the radius grows to 8.
      {radius, "2,-1\n4,1", moved(radius, {&D::p15}, {5, 0, 0})},
      // The window holds the vertex and the arc point, not the arm ends.
      {three_point, "-1,-1\n4,4", moved(three_point, {&D::p15, &D::defpt}, {5, 0, 0})},
      {angular, "-1,19\n4,24", moved(angular, {&D::p13, &D::p15, &D::p16}, {5, 0, 0})},
      // The window holds the centre and the start of the measured arc.
      {arc_length, "-1,-1\n6,1", moved(arc_length, {&D::p13, &D::p15}, {5, 0, 0})},
  };
  for (const Case& c : cases) {
    const Handle h = add(c.before);
    auto r = run_script(s, "stretch\nc\n" + c.window + "\n\n0,0\n5,0\n");
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_FALSE(s.running);
    EXPECT_EQ(points(*entity(h)->kind.get_if<doc::Dimension>()), points(c.after)) << c.window;
    ASSERT_TRUE(call("erase", {{"handles", {hex(h)}}}));
  }
}

TEST_F(Stretch, TypedSelectionWordsKeepRegionsOrMoveWhole) {
  Handle crossed = line(0, 0, 10, 0);
  Handle fenced = line(0, 20, 10, 20);
  Handle untouched = line(0, 40, 10, 40);
  Handle last = line(0, 60, 10, 60);
  (void)submit_typed_line(s, "stretch");
  // A typed crossing keeps its region: only the end inside it moves.
  for (std::string_view w : {"C", "8,-1", "12,1"}) (void)submit_typed_line(s, w);
  // A fence selects without a region: the object moves whole.
  for (std::string_view w : {"f", "5,15", "5,25"}) (void)submit_typed_line(s, w);
  (void)submit_input(s, CommandInput::enter());
  (void)submit_typed_line(s, "L");
  (void)submit_typed_line(s, "group");
  EXPECT_EQ(s.history.back(), "*Invalid selection*");
  (void)submit_input(s, CommandInput::enter());
  EXPECT_EQ(prompt(), "Specify base point");
  EXPECT_EQ(doc().previous_selection, (std::vector<Handle>{crossed, fenced, last}));
  (void)submit_typed_line(s, "d");
  (void)submit_typed_line(s, "1,0");
  ASSERT_FALSE(s.running);
  EXPECT_EQ(line_of(crossed), (doc::Line{{0, 0, 0}, {11, 0, 0}}));
  EXPECT_EQ(line_of(fenced), (doc::Line{{1, 20, 0}, {11, 20, 0}}));
  EXPECT_EQ(line_of(untouched), (doc::Line{{0, 40, 0}, {10, 40, 0}}));
  EXPECT_EQ(line_of(last), (doc::Line{{1, 60, 0}, {11, 60, 0}}));

  // Previous takes the same objects again, whole; All every object of the space.
  (void)submit_typed_line(s, "stretch");
  (void)submit_typed_line(s, "p");
  (void)submit_typed_line(s, "all");
  EXPECT_EQ(s.history.back(), "4 found, 4 total");
  (void)submit_input(s, CommandInput::enter());
  (void)submit_typed_line(s, "d");
  (void)submit_typed_line(s, "0,1");
  EXPECT_EQ(line_of(untouched), (doc::Line{{0, 41, 0}, {10, 41, 0}}));
  EXPECT_EQ(line_of(crossed), (doc::Line{{0, 1, 0}, {11, 1, 0}}));
}

TEST_F(Stretch, WindowsFollowTheViewTwist) {
  line(0, 0, 10, 0);
  using Mode = SelectionModeRecord::Mode;
  struct Case { Mode mode; std::vector<geom::Vec2> pts; double twist; bool crossing; std::size_t corners; };
  const Case cases[] = {
      {Mode::Box, {{12, 1}, {8, -1}}, 0, true, 0},          // dragged leftwards: crossing, a box region
      {Mode::Box, {{8, -1}, {12, 1}}, 0, false, 0},
      {Mode::Box, {{8, 1}, {12, -1}}, kPi / 2, false, 4},   // towards -y on a quarter-turned view
      {Mode::Box, {{8, -1}, {12, 1}}, kPi / 2, true, 4},
      {Mode::Window, {{12, 1}, {8, -1}}, 0, false, 0},
      {Mode::CPolygon, {{8, -1}, {12, -1}, {12, 1}}, 0, true, 3},
      {Mode::Fence, {{5, -1}, {5, 1}}, 0, false, 0},
  };
  for (const Case& c : cases) {
    StretchWindow w = stretch_window({c.mode, c.pts}, *doc().drawing, std::nullopt, c.twist);
    EXPECT_EQ(w.crossing, c.crossing) << static_cast<int>(c.mode) << " " << c.twist;
    EXPECT_EQ(w.region.has_value(), c.mode != Mode::Fence);
    if (!w.region) continue;
    const auto* poly = std::get_if<R::Polygon>(&w.region->v);
    EXPECT_EQ(poly ? poly->points.size() : 0u, c.corners);
    EXPECT_EQ(w.handles.size(), c.crossing || c.mode == Mode::Fence ? 1u : 0u);
  }
  // The quarter-turned rectangle holds the points of the dragged screen rectangle.
  StretchWindow w = stretch_window({Mode::Box, {{8, -1}, {12, 1}}}, *doc().drawing, std::nullopt, kPi / 2);
  EXPECT_TRUE(region_contains(*w.region, {10, 0}));
  EXPECT_FALSE(region_contains(*w.region, {7, 0}));
}

// The dragged window's rubber band: its corners on an unturned view are the two picks
// and (x2, y1), (x1, y2).
TEST_F(Stretch, WindowRubberBand) {
  const std::vector<doc::EntityKind> sides = stretch_window_preview({4, 3}, s, {1, 1});
  ASSERT_EQ(sides.size(), 4u);
  EXPECT_EQ(*sides[0].get_if<doc::Line>(), (doc::Line{{1, 1, 0}, {4, 1, 0}}));
  EXPECT_EQ(*sides[1].get_if<doc::Line>(), (doc::Line{{4, 1, 0}, {4, 3, 0}}));
  EXPECT_EQ(*sides[2].get_if<doc::Line>(), (doc::Line{{4, 3, 0}, {1, 3, 0}}));
  EXPECT_EQ(*sides[3].get_if<doc::Line>(), (doc::Line{{1, 3, 0}, {1, 1, 0}}));
}

TEST(StretchPreview, FirstFiveHundredHandlesStretchedOrMovedWhole) {
  doc::Drawing d = doc::new_drawing();
  std::vector<Handle> selected{Handle{0xFFFFFF}};  // a handle that names nothing still counts
  for (int i = 0; i < 600; ++i)
    selected.push_back(*doc::add_entity(d, doc::Space::model(), {}, doc::Line{{0, double(i), 0}, {10, double(i), 0}}));
  const std::vector<R> right{{R::Rect{{5, -1}, {20, 1000}}}};
  const std::vector<doc::EntityKind> shown =
      stretch_preview_geometries(d, selected, {selected[2]}, right, {1, 1}, {4, 1});
  ASSERT_EQ(shown.size(), 499u);
  EXPECT_EQ(*shown[0].get_if<doc::Line>(), (doc::Line{{0, 0, 0}, {13, 0, 0}}));  // its end inside
  EXPECT_EQ(*shown[1].get_if<doc::Line>(), (doc::Line{{3, 1, 0}, {13, 1, 0}}));  // moved whole
}

}  // namespace
}  // namespace quodra::engine
