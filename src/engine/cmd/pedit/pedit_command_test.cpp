// PEDIT typed at the command line: one polyline with its menu and vertex editing, and
// Multiple mode.
#include <cmath>

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/cmd/pedit/pedit_support.h"
#include "engine/cmd/pedit/pedit_test_support.h"
#include "engine/state/undo_history.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using geom::Vec2;

struct Typed : testing::PeditFixture {
  std::vector<std::string> keywords() {
    std::optional<Prompt> p = active_prompt(s);
    return p ? p->keywords : std::vector<std::string>{};
  }
  void preselect(std::vector<Handle> hs) { set_selection(s, std::move(hs)); }
};

// A tangent counts for a vertex within 1e-9 of it, the first such one winning; a
// direction that is not finite is written as null.
TEST(PeditTangents, VertexTangentEntry) {
  const std::vector<VertexTangent> tangents{{{5, 5}, {1, 0}}, {{0, 1e-9}, {0, 1}}, {{0, 0}, {1, 0}},
                                            {{7, 7}, {std::numeric_limits<double>::infinity(), 0.5}}};
  EXPECT_EQ(vertex_tangent_entry(tangents, 3, {{0, 0}, 0, 0, 0}),
            (nlohmann::json{{"index", 3}, {"direction", {0.0, 1.0}}}));
  EXPECT_EQ(vertex_tangent_entry(tangents, 0, {{5, 5 + 2e-9}, 0, 0, 0}), std::nullopt);
  EXPECT_EQ(vertex_tangent_entry(tangents, 1, {{7, 7}, 0, 0, 0}),
            (nlohmann::json{{"index", 1}, {"direction", {nullptr, 0.5}}}));
}

// Neither main menu knows an exit word: only Enter leaves it, so a stray "x" cannot end an edit.
TEST_F(Typed, ExitWordIsNoOptionOfEitherMainMenu) {
  const Handle a = poly({{0, 0}, {10, 0}});
  const Handle b = poly({{0, 5}, {10, 5}});
  type("pedit");
  click(5, 0);
  EXPECT_EQ(keywords().back(), "Undo");
  for (const char* word : {"x", "exit"}) {
    type(word);
    EXPECT_EQ(last_echo(), "Invalid option keyword.") << word;
    EXPECT_EQ(prompt(), "Enter an option") << word;
  }
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_TRUE(doc().selection.empty());
  preselect({a, b});
  type("pedit");
  EXPECT_EQ(keywords().back(), "Undo");
  type("x");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  EXPECT_TRUE(s.running);
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_TRUE(doc().selection.empty());
}

TEST_F(Typed, PickingAndTheMenu) {
  const Handle circle = add(doc::Circle{{50, 50, 0}, 2});
  const Handle l = line(0, 0, 10, 0);
  type("pedit");
  EXPECT_EQ(prompt(), "Select polyline or");
  type("zz");  // a text that is no keyword is ignored
  EXPECT_EQ(prompt(), "Select polyline or");
  click(200, 200);
  EXPECT_EQ(last_echo(), "*Invalid selection*");
  click(52, 50);
  EXPECT_EQ(last_echo(), "Object selected is not a polyline.");
  EXPECT_TRUE(doc().selection.empty());
  click(5, 0);
  EXPECT_EQ(prompt(), "Object selected is not a polyline. Do you want to turn it into one?");
  type("maybe");
  EXPECT_EQ(last_echo(), "Enter Yes or No.");
  enter();  // yes
  EXPECT_EQ(pl_of(l).vertices.size(), 2u);
  EXPECT_EQ(prompt(), "Enter an option");
  EXPECT_EQ(keywords().front(), "Close");
  type("c");
  EXPECT_EQ(keywords().front(), "Open");
  type("c");  // "close" on a closed polyline still closes it
  EXPECT_TRUE(pl_of(l).closed);
  type("o");
  type("q");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  type("w");
  type("-1");
  EXPECT_EQ(last_echo(), "Requires a non-negative width.");
  EXPECT_EQ(prompt(), "Specify new width for all segments");
  type("0.5");
  EXPECT_EQ(pl_of(l).const_width, 0.5);
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_TRUE(doc().selection.empty());
  (void)circle;

  // "n" at the question leaves the line a line; Enter at the first prompt cancels.
  const Handle l2 = line(0, 20, 10, 20);
  type("pedit");
  click(5, 20);
  ASSERT_EQ(prompt(), "Object selected is not a polyline. Do you want to turn it into one?") << last_echo();
  type("n");
  EXPECT_FALSE(s.running);
  EXPECT_TRUE(entity(l2)->kind.is<doc::Line>());
  // The line is still selected: the next PEDIT asks about it at once.
  type("pedit");
  EXPECT_EQ(prompt(), "Object selected is not a polyline. Do you want to turn it into one?");
  type("n");
  preselect({});
  type("pedit");
  enter();
  EXPECT_FALSE(s.running);
}

TEST_F(Typed, ObjectsOnALockedLayerAreNotChanged) {
  const Handle h = poly({{0, 0}, {10, 0}, {10, 10}}, false, {}, "L");
  const Handle l = line(0, 20, 10, 20, "L");
  const Handle touching = line(10, 10, 0, 10);
  lock_layer("L");
  const DrawingPtr before = doc().drawing;
  type("pedit");
  click(5, 0);
  for (const char* option : {"c", "d", "w"}) {
    type(option);
    if (std::string_view(option) == "w") type("1");
    EXPECT_EQ(last_echo(), "The object is on a locked layer.") << option;
  }
  enter();  // back from the width prompt
  type("j");  // a join would absorb the touching line into the locked polyline
  (void)submit_input(s, CommandInput::handles({touching}));
  enter();
  EXPECT_EQ(last_echo(), "The object is on a locked layer.");
  enter();
  enter();
  type("pedit");
  click(5, 20);
  enter();  // yes, turn it into a polyline
  EXPECT_EQ(last_echo(), "The object is on a locked layer.");
  (void)submit_input(s, CommandInput::cancel());
  EXPECT_TRUE(entity(touching));
  EXPECT_EQ(pl_of(h).vertices.size(), 3u);
  EXPECT_TRUE(entity(l)->kind.is<doc::Line>());
  EXPECT_EQ(doc().drawing, before);
}

TEST_F(Typed, FitUndoDecurveAndJoin) {
  const Handle h = poly({{0, 0}, {10, 0}, {10, 10}}, false, {0.5, 0});
  const Handle a = line(10, 10, 0, 10), b = line(-5, 0, 0, 0), loose = line(50, 50, 60, 60);
  const doc::LwPolyline original = pl_of(h);
  type("pedit");
  click(5, -2.5);  // on the arc
  ASSERT_EQ(prompt(), "Enter an option");
  type("u");  // nothing to undo: no change and no message
  EXPECT_EQ(pl_of(h), original);
  type("f");
  EXPECT_EQ(pl_of(h).vertices.size(), 5u);
  type("u");
  EXPECT_EQ(pl_of(h), original);
  type("s");
  type("d");  // back to the vertices as picked, straight
  EXPECT_EQ(points_of(h), (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_EQ(pl_of(h).vertices[0].bulge, 0);

  type("j");
  enter();  // nothing selected: back to the menu
  EXPECT_EQ(prompt(), "Enter an option");
  type("j");
  (void)submit_input(s, CommandInput::handles({a, b, loose}));
  enter();
  EXPECT_EQ(last_echo(), "2 segments added to polyline");
  EXPECT_EQ(prompt(), "Enter an option");
  EXPECT_EQ(pl_of(h).vertices.size(), 5u);
  EXPECT_FALSE(entity(a));
  EXPECT_TRUE(entity(loose));
  // After a join Decurve only straightens what Fit made.
  type("f");
  type("d");
  ASSERT_EQ(points_of(h).size(), 9u);
  for (const geom::PolyVertex& v : pl_of(h).vertices) EXPECT_EQ(v.bulge, 0);
  enter();
  // The whole run is one undo step.
  type("u");
  EXPECT_EQ(pl_of(h), original);
  EXPECT_TRUE(entity(a));
}

TEST_F(Typed, VertexEditing) {
  const Handle h = poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  type("pedit");
  click(5, 0);
  type("e");
  EXPECT_EQ(prompt(), "Enter a vertex editing option");
  // The mark: a cross at vertex 0, 16 pixels wide.
  const double h8 = current_view(doc()).height / s.canvas_height * 8;
  std::vector<doc::EntityKind> marker = s.running->command->preview(s, {0, 0});
  ASSERT_EQ(marker.size(), 2u);
  EXPECT_EQ(marker[0], (doc::EntityKind{doc::Line{{-h8, -h8, 0}, {h8, h8, 0}}}));
  type("p");  // previous from vertex 0 wraps to the last
  type("m");
  click(-1, 11);
  EXPECT_EQ(points_of(h)[3], (Vec2{-1, 11}));
  enter();  // next wraps to vertex 0
  enter();
  enter();  // vertex 2
  type("i");
  EXPECT_EQ(s.running->command->preview(s, {3, 3}).size(), 3u);  // the cross and a rubber band
  click(5, 12);
  EXPECT_EQ(points_of(h)[3], (Vec2{5, 12}));
  type("w");
  type("1");
  EXPECT_EQ(active_prompt(s)->default_keyword, "1.0000");
  enter();
  EXPECT_EQ(pl_of(h).vertices[3].start_width, 1);
  EXPECT_EQ(pl_of(h).vertices[3].end_width, 1);
  type("w");
  enter();  // Enter at the starting width: back to the menu without an edit
  EXPECT_EQ(prompt(), "Enter a vertex editing option");

  // Tangent at the marked vertex (3, at (5, 12)), then Fit uses it.
  type("t");
  click(5, 12);
  EXPECT_EQ(last_echo(), "Specify a point away from the vertex.");
  type("zz");
  EXPECT_EQ(last_echo(), "Requires a point or an angle.");
  type("45");
  type("x");
  type("f");
  const doc::LwPolyline fitted = pl_of(h);
  const Vec2 leave = testing::bulge_tangents(fitted.vertices[6].p, fitted.vertices[7].p, fitted.vertices[6].bulge).first;
  EXPECT_NEAR(leave.x, std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(leave.y, std::sqrt(0.5), 1e-9);
  // Decurve keeps the vertex edits made before the fit.
  type("d");
  EXPECT_EQ(points_of(h), (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {5, 12}, {-1, 11}}));
  EXPECT_EQ(pl_of(h).vertices[3].start_width, 1);

  // Straighten from vertex 1 with the second mark two on removes vertex 2.
  type("e");
  enter();  // vertex 1
  type("s");
  EXPECT_EQ(s.running->command->preview(s, {0, 0}).size(), 4u);  // both marks
  enter();
  enter();
  type("g");
  EXPECT_EQ(points_of(h), (std::vector<Vec2>{{0, 0}, {10, 0}, {5, 12}, {-1, 11}}));

  // Break at vertex 2, then Undo from the main menu takes the new piece away again.
  enter();  // vertex 2
  type("b");
  type("g");
  ASSERT_EQ(points_of(h).size(), 3u);
  EXPECT_EQ(prompt(), "Enter a vertex editing option");
  type("x");
  type("u");
  EXPECT_EQ(points_of(h), (std::vector<Vec2>{{0, 0}, {10, 0}, {5, 12}, {-1, 11}}));
  EXPECT_EQ(doc().drawing->model.count(), 1u);
  enter();
}

TEST_F(Typed, MultipleMode) {
  const Handle a = poly({{0, 0}, {10, 0}}), b = poly({{10, 0}, {10, 10}}, false, {0.4});
  const Handle c = poly({{20, 0}, {30, 0}, {30, 5}});
  const Handle circle = add(doc::Circle{{50, 50, 0}, 1});
  const Handle locked = poly({{0, 50}, {5, 50}}, false, {}, "L");
  lock_layer("L");

  // Only circles: the command ends with an echo.
  preselect({circle});
  type("pedit");
  type("m");
  EXPECT_EQ(last_echo(), "No polylines, lines or arcs selected.");
  EXPECT_FALSE(s.running);

  // Three polylines pre-selected (PICKFIRST on) go straight to the menu; the locked
  // one is left out.
  preselect({a, b, c, locked});
  type("pedit");
  EXPECT_EQ(prompt(), "Enter an option");
  EXPECT_EQ(doc().selection, (std::vector<Handle>{a, b, c}));
  type("u");
  EXPECT_EQ(last_echo(), "Nothing to undo.");
  type("l");
  EXPECT_TRUE(pl_of(a).plinegen && pl_of(c).plinegen);
  type("f");
  type("s");
  type("d");  // vertices from before the fit, straight
  EXPECT_EQ(points_of(c), (std::vector<Vec2>{{20, 0}, {30, 0}, {30, 5}}));
  EXPECT_EQ(pl_of(b).vertices[0].bulge, 0);
  type("u");
  EXPECT_GT(points_of(c).size(), 3u);  // back to the spline
  type("w");
  type("-1");
  EXPECT_EQ(last_echo(), "Requires a non-negative width.");
  type("2");
  EXPECT_EQ(pl_of(b).const_width, 2);
  type("j");
  EXPECT_EQ(prompt(), "Enter fuzz distance");
  type("-0.5");
  EXPECT_EQ(last_echo(), "Requires a non-negative distance.");
  enter();  // fuzz 0: a and b touch
  EXPECT_EQ(last_echo(), "1 segments added to polyline");
  EXPECT_FALSE(entity(b));
  EXPECT_EQ(points_of(a), (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}}));
  type("j");
  type("20");  // a's start and c's start are 20 apart
  EXPECT_EQ(last_echo(), "1 segments added to polyline");
  EXPECT_FALSE(entity(c));
  enter();
  EXPECT_FALSE(s.running);

  // One line among the selection asks whether to convert; "n" drops it.
  const Handle l = line(0, -5, 5, -5), d = poly({{0, -10}, {5, -10}});
  preselect({l, d});
  type("pedit");
  EXPECT_EQ(prompt(), "Convert Lines and Arcs to polylines");
  type("n");
  EXPECT_EQ(doc().selection, (std::vector<Handle>{d}));
  type("c");
  EXPECT_TRUE(pl_of(d).closed);
  EXPECT_TRUE(entity(l)->kind.is<doc::Line>());
  enter();

  // With PICKFIRST off a pre-selection of several objects is not taken.
  s.settings.pickfirst = false;
  preselect({l, d});
  type("pedit");
  EXPECT_EQ(prompt(), "Select polyline or");
  enter();
}

TEST_F(Typed, MultipleUndoKeepsTheNewest64Steps) {
  const Handle a = poly({{0, 0}, {10, 0}, {10, 10}});
  type("pedit");
  type("m");
  (void)submit_input(s, CommandInput::handles({a}));
  enter();
  ASSERT_EQ(prompt(), "Enter an option");
  for (int i = 0; i < 65; ++i) type(i % 2 ? "o" : "c");
  for (int i = 0; i < 64; ++i) type("u");
  EXPECT_TRUE(pl_of(a).closed);  // the state after the first step
  type("u");
  EXPECT_EQ(last_echo(), "Nothing to undo.");
  enter();
}

}  // namespace
}  // namespace quodra::engine
