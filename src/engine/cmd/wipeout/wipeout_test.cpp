// Wipeouts by structured call and at the command line, and the frame mode.
#include <vector>

#include "engine/cmd/wipeout/wipeout_calls.h"
#include "engine/cmd/wipeout/wipeout_command.h"
#include "engine/cmd/wipeout/wipeout_test_support.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using geom::Vec2;

// Drives wipeouts along two roads, structured calls to `wipeout` and answers typed into the
// running command, and reads the outcome back from the drawing. Refused calls go through one
// helper that also compares the drawing and the undo count with their state before the call, so a
// refusal that leaves a trace fails the test. The typed tests follow the command's stages through
// the prompt text, the last echo and whether a command still runs.
struct Wipeouts : testing::WipeoutFixture {
  const doc::Wipeout* wipeout(Handle h) {
    const doc::Entity* e = entity(h);
    return e ? e->kind.get_if<doc::Wipeout>() : nullptr;
  }
  // The call fails with the text and leaves the drawing as it was.
  void expect_refused(const Json& args, std::string_view text) {
    // Taken before the call, so that a change to the drawing shows even if it recorded no undo
    // step.
    const doc::SharedDrawing before = doc().drawing;
    const std::size_t steps = undo_steps();
    auto r = call("wipeout", args);
    // Stops here on an unexpected success, because the next line reads the error and there would
    // be none.
    ASSERT_FALSE(r) << args.dump();
    EXPECT_EQ(r.error().text(), text) << args.dump();
    EXPECT_EQ(doc().drawing, before) << args.dump();
    EXPECT_EQ(undo_steps(), steps);
  }
};

// The sign follows the turning sense: the 4 by 3 rectangle gives 12, the same corners in reverse
// order give -12. Points on one line give 0, the case that the call refuses as enclosing no area.
TEST(WipeoutArea, SignedByTurningSense) {
  const std::vector<Vec2> ccw{{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  EXPECT_DOUBLE_EQ(polygon_signed_area(ccw), 12);
  const std::vector<Vec2> cw(ccw.rbegin(), ccw.rend());
  EXPECT_DOUBLE_EQ(polygon_signed_area(cw), -12);
  const std::vector<Vec2> line{{0, 0}, {1, 1}, {2, 2}};
  EXPECT_DOUBLE_EQ(polygon_signed_area(line), 0);
}

// The mode is read without regard to letter case or to blanks around it, as a word, as the single
// letter d or as the digit itself. The result names the header variable with its new value, and
// the header must hold the same number.
TEST_F(Wipeouts, FrameModeTexts) {
  const struct {
    const char* text;
    int mode;
  } good[] = {{" Display ", 2}, {"OFF", 0}, {"on", 1}, {"d", 2}, {"Display but not plot", 2}, {"2", 2}, {"0", 0}};
  for (const auto& c : good) {
    auto r = call("wipeout", {{"frames", c.text}});
    ASSERT_TRUE(r) << c.text << ": " << r.error().text();
    EXPECT_EQ(*r, (Json{{"WIPEOUTFRAME", c.mode}})) << c.text;
    EXPECT_EQ(header_int("WIPEOUTFRAME"), c.mode) << c.text;
  }
  // "display but" shows that a mere beginning of the long keyword is not enough, although "d" and
  // "Display" are taken.
  for (const char* bad : {"yes", "", "display but", "3"})
    expect_refused({{"frames", bad}}, "Frames mode must be ON, OFF or Display.");
  // The frame mode wins over points given with it; a frame that is no text is ignored.
  ASSERT_TRUE(call("wipeout", {{"frames", "on"}, {"points", {{0, 0}, {1, 0}, {0, 1}}}}));
  // The three points would enclose an area of 0.5, so the empty model shows that they were not
  // used.
  EXPECT_TRUE(all().empty());
  // The number 1 is not read as a mode, while the text "2" above is; the call goes on to look for
  // points or a handle and finds neither.
  expect_refused({{"frames", 1}}, "invalid parameters for `wipeout`: `points` (3 or more) or `handle` is required");
}

TEST_F(Wipeouts, FromPoints) {
  const std::size_t steps = undo_steps();
  auto r = call("wipeout", {{"points", {{0, 0}, {4, 0}, {4, 3}, {1, 5}}}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::Wipeout* w = wipeout(handle_of((*r)["handle"]));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->boundary, (std::vector<Vec2>{{0, 0}, {4, 0}, {4, 3}, {1, 5}}));  // as given, not closed
  // The whole wipeout is undone in one step, however many points it has.
  EXPECT_EQ(undo_steps(), steps + 1);

  const std::string area = "invalid parameters for `wipeout`: need 3+ points enclosing an area";
  expect_refused({{"points", {{0, 0}, {1, 1}, {2, 2}}}}, area);
  // Two readable points get the area message, not the one for missing points: the list was
  // understood but is too short.
  expect_refused({{"points", {{0, 0}, {1, 1}}}}, area);
  Json many = Json::array();
  // The points run about 20 radians round the unit circle, a little over three turns, so their
  // signed area is far from zero. The refusal therefore comes from their number and not from a
  // lack of area.
  for (int i = 0; i < 20001; ++i) many.push_back({std::cos(i * 1e-3), std::sin(i * 1e-3)});
  expect_refused({{"points", many}}, area);
  const std::string missing = "invalid parameters for `wipeout`: `points` (3 or more) or `handle` is required";
  // One unreadable entry spoils the list. If it were just skipped, the two good points left would
  // get the area message instead.
  expect_refused({{"points", {{0, 0}, {4, 0}, "x"}}}, missing);
  expect_refused(Json::object(), missing);
  // A handle that is neither text nor a number counts as not given.
  expect_refused({{"handle", true}}, missing);
}

TEST_F(Wipeouts, FromPolyline) {
  const Handle rect = polyline({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true);
  auto r = call("wipeout", {{"handle", hex(rect)}, {"erase", true}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::Wipeout* w = wipeout(handle_of((*r)["handle"]));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->boundary, (std::vector<Vec2>{{0, 0}, {4, 0}, {4, 3}, {0, 3}}));
  EXPECT_FALSE(entity(rect));

  // Kept without `erase`; a handle may be a number.
  const Handle kept = polyline({{0, 0}, {4, 0}, {4, 3}}, true);
  // The text "yes" is not a boolean, so `erase` counts as not given and the polyline stays.
  ASSERT_TRUE(call("wipeout", {{"handle", kept.value}, {"erase", "yes"}}));
  EXPECT_TRUE(entity(kept));

  // The builder puts the bulge on the last vertex, so the arc is the segment that closes the
  // polyline; even that one is enough for a refusal.
  const Handle arc = polyline({{0, 0}, {4, 0}, {4, 3}}, true, 0.5);
  expect_refused({{"handle", hex(arc)}, {"erase", true}}, "Polylines with arc segments cannot be used for wipeouts.");
  const Handle open = polyline({{0, 0}, {4, 0}, {4, 3}}, false);
  expect_refused({{"handle", hex(open)}}, "The polyline must be closed with at least three vertices.");
  const Handle two = polyline({{0, 0}, {4, 0}}, true);
  expect_refused({{"handle", hex(two)}}, "The polyline must be closed with at least three vertices.");
  const Handle line = add(doc::Line{{0, 0, 0}, {1, 1, 0}});
  expect_refused({{"handle", hex(line)}}, "Select a closed polyline.");
  // A polyline on a locked layer is not erased, and nothing is made in its place.
  const Handle locked = polyline({{0, 0}, {4, 0}, {4, 3}}, true, 0, "Locked");
  lock_layer("Locked");
  expect_refused({{"handle", hex(locked)}, {"erase", true}}, "The object is on a locked layer.");
  // Without `erase` the polyline is left alone, so its locked layer is no obstacle.
  ASSERT_TRUE(call("wipeout", {{"handle", hex(locked)}}));
}

TEST_F(Wipeouts, TypedPoints) {
  type("wipeout");
  EXPECT_NE(prompt_line(s).find("Specify first point or [Frames/Polyline] <Polyline>:"), std::string::npos);
  input(CommandInput::keyword("Undo"));  // nothing to take back
  input(CommandInput::point(0, 0));
  input(CommandInput::point(1, 1));
  EXPECT_NE(prompt_line(s).find("Specify next point or [Undo]:"), std::string::npos);
  // The third point lies on the line through the first two, so Enter is refused, yet the command
  // runs on with its points. Undo then takes back just (2, 2), and (2, 0) in its place gives a
  // triangle of signed area -1: a clockwise outline is taken as well, in the order typed.
  input(CommandInput::point(2, 2));
  input(CommandInput::enter());
  EXPECT_EQ(last_echo(), "A wipeout needs three or more points enclosing an area.");
  input(CommandInput::keyword("Undo"));
  input(CommandInput::point(2, 0));
  // Counted after the points are in, so that the one new step belongs to the closing Enter.
  const std::size_t steps = undo_steps();
  input(CommandInput::enter());
  ASSERT_FALSE(s.running);
  ASSERT_EQ(all().size(), 1u);
  EXPECT_EQ(all()[0]->kind.get_if<doc::Wipeout>()->boundary, (std::vector<Vec2>{{0, 0}, {1, 1}, {2, 0}}));
  EXPECT_EQ(undo_steps(), steps + 1);
}

// Calls the command directly, without starting it in the session, since the preview depends on the
// points it has gathered. The cursor stands in as a last vertex: two points and the cursor at (3,
// 4) show a closed polyline of three.
TEST_F(Wipeouts, PreviewClosesThroughTheCursor) {
  WipeoutCommand cmd;
  EXPECT_TRUE(cmd.preview(s, {3, 4}).empty());
  (void)cmd.input(s, CommandInput::point(0, 0));
  (void)cmd.input(s, CommandInput::point(5, 0));
  const std::vector<doc::EntityKind> shown = cmd.preview(s, {3, 4});
  ASSERT_EQ(shown.size(), 1u);
  const auto* p = shown[0].get_if<doc::LwPolyline>();
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->closed);
  ASSERT_EQ(p->vertices.size(), 3u);
  EXPECT_EQ(p->vertices[2].p, (Vec2{3, 4}));
}

TEST_F(Wipeouts, TypedPolyline) {
  const Handle open = polyline({{0, 0}, {4, 0}, {4, 3}}, false);
  const Handle arc = polyline({{10, 0}, {14, 0}, {14, 3}}, true, 0.5);
  const Handle rect = polyline({{20, 0}, {24, 0}, {24, 3}}, true);
  type("wipeout");
  input(CommandInput::enter());  // the default road
  EXPECT_NE(prompt_line(s).find("Select a closed polyline"), std::string::npos);
  // An open polyline is refused at the pick and the same question is asked again. One with an arc
  // passes the pick and is refused after the erase answer, so even a yes must leave it in place.
  pick(open);
  EXPECT_EQ(last_echo(), "Select a closed polyline.");
  EXPECT_NE(prompt_line(s).find("Select a closed polyline"), std::string::npos);
  pick(arc);
  EXPECT_NE(prompt_line(s).find("Erase polyline? [Yes/No] <No>:"), std::string::npos);
  type("y");
  EXPECT_EQ(last_echo(), "Polylines with arc segments cannot be used for wipeouts.");
  EXPECT_TRUE(entity(arc));
  // Ends the command after the refusal, so that the loop below starts afresh.
  cancel_command(s);

  // Yes from any word beginning with y; everything else keeps the polyline.
  const struct {
    CommandInput answer;
    bool erased;
  } answers[] = {{CommandInput::keyword("Yes"), true},
                 {CommandInput::text("YUP"), true},
                 {CommandInput::keyword("No"), false},
                 {CommandInput::enter(), false},
                 {CommandInput::text("maybe"), false}};
  for (const auto& a : answers) {
    // Each answer gets its own polyline, since the one before may be gone. It lies exactly where
    // `rect` lies, and the check after the loop shows that `rect` was not taken in its stead.
    const Handle p = polyline({{20, 0}, {24, 0}, {24, 3}}, true);
    type("wipeout");
    input(CommandInput::keyword("Polyline"));
    pick(p);
    input(a.answer);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(entity(p) == nullptr, a.erased);
  }
  EXPECT_TRUE(entity(rect));
}

TEST_F(Wipeouts, TypedFrames) {
  const struct {
    CommandInput answer;
    int mode;
  } answers[] = {{CommandInput::keyword("Display but not plot"), 2},
                 {CommandInput::text("display"), 2},
                 {CommandInput::text("d"), 2},
                 {CommandInput::text("2"), 2},
                 {CommandInput::keyword("OFF"), 0},
                 {CommandInput::enter(), 1}};
  for (const auto& a : answers) {
    type("wipeout");
    type("f");
    EXPECT_NE(prompt_line(s).find("Enter mode or [ON/OFF/Display but not plot] <ON>:"), std::string::npos);
    input(a.answer);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(header_int("WIPEOUTFRAME"), a.mode);
  }
  type("wipeout");
  type("f");
  // An unknown word leaves the command running, so the mode can be typed again.
  type("maybe");
  EXPECT_EQ(last_echo(), "Frames mode must be ON, OFF or Display.");
  EXPECT_TRUE(s.running);
}

}  // namespace
}  // namespace quodra::engine
