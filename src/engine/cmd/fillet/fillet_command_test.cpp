// FILLET and CHAMFER typed at the command line.
#include "engine/cmd/fillet/fillet_test_support.h"

namespace quodra::engine {
namespace {

using doc::Handle;

// Drives both commands through typed text, Enter and clicks, then checks the echoed line, the
// header variables and the entities. A test draws with corner() and later clicks with
// pick_corner(), which must get the same offset to hit the two lines. Different offsets give
// separate corners in one drawing.
struct Typed : testing::FilletFixture {
  // The fallback is -1, so a missing variable cannot pass for a stored 0.
  double real(std::string_view name) { return doc::header_real_or(doc().drawing->header, name, -1); }
  // Two lines forming the corner at the origin, picked on their far halves.
  std::pair<Handle, Handle> corner(double offset = 0) {
    return {line(-10, offset, 0, offset), line(0, offset, 0, offset + 10)};
  }
  void pick_corner(double offset = 0) {
    click(-5, offset);
    click(0, offset + 5);
  }
};

TEST_F(Typed, SettingsPromptsAndTheirAnswers) {
  set_var("FILLETRAD", 0.5);
  type("fillet");
  EXPECT_EQ(last_echo(), "Current settings: Mode = TRIM, Radius = 0.5000");
  type("r");
  enter();  // Enter keeps the radius
  EXPECT_EQ(real("FILLETRAD"), 0.5);
  type("r");
  type("-1");
  EXPECT_EQ(last_echo(), "Requires a non-negative distance.");
  // The refusal left the radius question open, so this number answers it without another "r".
  type("2");
  EXPECT_EQ(real("FILLETRAD"), 2);
  type("t");
  type("x");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  // A wrong keyword closes the option, so it must be opened again before it can be answered.
  type("t");
  type("n");
  EXPECT_EQ(doc::header_int_or(doc().drawing->header, "TRIMMODE", -1), 0);
  // No object has been drawn in this test, so the click finds nothing; the command keeps running.
  click(100, 100);
  EXPECT_EQ(last_echo(), "*Invalid selection*");
  enter();
  EXPECT_FALSE(s.running);

  type("chamfer");
  EXPECT_EQ(last_echo(), "(NOTRIM mode) Current chamfer Dist1 = 0.0000, Dist2 = 0.0000");
  type("d");
  type("2");
  enter();  // the second distance defaults to the first
  EXPECT_EQ(real("CHAMFERA"), 2);
  EXPECT_EQ(real("CHAMFERB"), 2);
  type("a");
  type("1");
  type("180");
  EXPECT_EQ(last_echo(), "Requires an angle from 0 to 180 degrees.");
  // Only the angle was refused. The length and the switch to the angle method had already been
  // stored.
  EXPECT_EQ(real("CHAMFERC"), 1);
  EXPECT_EQ(doc::header_int_or(doc().drawing->header, "CHAMMODE", -1), 1);
  type("a");
  // An empty answer keeps the length of 1 and moves on to the angle.
  type("");
  type("179.9");
  EXPECT_NEAR(real("CHAMFERD"), 179.9 * M_PI / 180, 1e-12);
  enter();
}

TEST_F(Typed, MultipleFilletsUndoneOneByOne) {
  auto [a1, b1] = corner(0);
  auto [a2, b2] = corner(100);
  // Holds the untouched drawing, for comparison after both undos.
  const DrawingPtr start = doc().drawing;
  set_var("FILLETRAD", 1.0);
  type("fillet");
  type("m");
  pick_corner(0);
  const std::size_t after_one = doc().drawing->model.count();
  pick_corner(100);
  // One more entity per fillet: the arc. The two lines are changed in place.
  EXPECT_EQ(doc().drawing->model.count(), after_one + 1);
  // Changed after both fillets, so each undo restores a drawing whose own header still held 1.
  type("r");
  type("3");
  type("u");
  EXPECT_EQ(doc().drawing->model.count(), after_one);
  type("u");
  EXPECT_EQ(doc().drawing->model.count(), start->model.count());
  for (Handle h : {a1, b1, a2, b2}) EXPECT_EQ(entity(h)->kind, (*doc::entity_by_handle(*start, h))->kind);
  EXPECT_EQ(real("FILLETRAD"), 3);  // set during the run, kept by the undo
  type("u");
  EXPECT_EQ(last_echo(), "Nothing to undo.");
  enter();
  EXPECT_FALSE(s.running);
}

TEST_F(Typed, OneSuccessFinishesAsOneUndoStep) {
  auto [a, b] = corner();
  const std::size_t steps = doc().undo.steps.size();
  type("chamfer");
  type("d");
  type("1");
  type("2");
  pick_corner();
  EXPECT_FALSE(s.running);
  // The settings and the edit together add a single step to the document's undo list.
  EXPECT_EQ(doc().undo.steps.size(), steps + 1);
  // The first distance, 1, moves this end from the corner at 0 back to -1.
  EXPECT_NEAR(kind_of<doc::Line>(a).b.x, -1, 1e-12);
  EXPECT_NEAR(kind_of<doc::Line>(b).b.y, 2, 1e-12);
}

TEST_F(Typed, FailuresAreEchoedOrReturned) {
  Handle l = line(0, 0, 10, 0);
  Handle c = add(doc::Circle{{50, 50, 0}, 5});
  Handle two = polyline({{0, 20}, {10, 20}}, false);
  type("fillet");
  click(5, 0);
  // The same line again, which is refused only now that both picks are known.
  click(5, 0);
  EXPECT_EQ(last_echo(), "Cannot fillet an object to itself.");
  ASSERT_TRUE(s.running);
  EXPECT_TRUE(doc().selection.empty());
  type("p");
  click(55, 50);
  EXPECT_EQ(last_echo(), "Select a 2D polyline.");
  // An open polyline with two vertices has no corner, yet counts as a success with 0 lines and
  // ends the command.
  click(5, 20);  // still in Polyline mode
  EXPECT_EQ(last_echo(), "0 lines were filleted");
  EXPECT_FALSE(s.running);
  (void)l, (void)c, (void)two;
}

// A negative radius may come stored in a drawing's header (SETVAR refuses it, a file
// may hold it); no fillet is made from it, by the command or by the call, and nothing
// changes.
TEST_F(Typed, AStoredNegativeRadiusIsRefused) {
  auto [a, b] = corner();
  Handle square = polyline({{0, 50}, {10, 50}, {10, 60}, {0, 60}}, true);
  EXPECT_FALSE(call("setvar", {{"name", "FILLETRAD"}, {"value", -1}}));
  // Puts the value in place directly, since the setvar call above refuses it.
  set_var("FILLETRAD", -1.0);
  // Taken after the radius is set, so the comparisons below see only what the commands do.
  const DrawingPtr start = doc().drawing;
  const char* refusal = "The fillet radius must be zero or more.";
  type("fillet");
  EXPECT_EQ(last_echo(), "Current settings: Mode = TRIM, Radius = -1.0000");
  pick_corner();
  EXPECT_EQ(last_echo(), refusal);
  type("p");
  click(5, 50);
  EXPECT_EQ(last_echo(), refusal);
  ASSERT_TRUE(s.running);
  EXPECT_EQ(doc().drawing, start);
  enter();
  // The same two pick points as pick_corner(), this time through the structured call.
  auto r = call("fillet", {{"h1", hex(a)}, {"p1", {-5, 0}}, {"h2", hex(b)}, {"p2", {0, 5}}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), refusal);
  EXPECT_EQ(doc().drawing, start);
  (void)square;
}

TEST_F(Typed, TrimModeMissingCountsAsOn) {
  doc::remove_header_var(doc::drawing_make_mut(doc().drawing).header, "TRIMMODE");
  type("fillet");
  EXPECT_EQ(last_echo(), "Current settings: Mode = TRIM, Radius = 0.0000");
}

}  // namespace
}  // namespace quodra::engine
