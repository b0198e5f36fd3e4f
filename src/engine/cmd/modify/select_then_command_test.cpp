// The typed modify commands: selection first (or pick-first), then their points and
// values, one undo step per command.
#include <cmath>

#include "engine/cmd/modify/modify_test_support.h"
#include "engine/cmd/modify/select_then_command.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using testing::V3;

// Test driver for the typed commands. The results of the submit calls are thrown away, so a
// refused answer fails nothing here; tests see it through the prompt, the last echo, the history
// or the drawing.
struct SelectThen : testing::ModifyFixture {
  // Types each answer in turn; "@pick" hands over the objects instead.
  void type(std::initializer_list<std::string_view> lines, const std::vector<Handle>& picks = {}) {
    // An empty string stands for Enter, which ends the selection stage or takes a prompt's
    // default. "@pick" hands over the whole of `picks` as one input, so a list that uses it needs
    // the second argument filled.
    for (std::string_view l : lines) {
      if (l == "@pick")
        (void)submit_input(s, CommandInput::handles(picks));
      else if (l.empty())
        (void)submit_input(s, CommandInput::enter());
      else
        (void)submit_typed_line(s, l);
    }
  }
  std::string prompt() {
    // With no active prompt the result is an empty string, which lets failure messages call this
    // after a command has ended.
    auto p = active_prompt(s);
    return p ? prompt_line_text(*p) : "";
  }
  void expect_line(Handle h, V3 a, V3 b) {
    // Compares with a tolerance because rotated ends carry rounding: the cosine of 90 degrees
    // comes out near 6e-17 in doubles, not 0.
    const doc::Line l = line_of(h);
    EXPECT_NEAR(l.a.x, a.x, 1e-9);
    EXPECT_NEAR(l.a.y, a.y, 1e-9);
    EXPECT_NEAR(l.a.z, a.z, 1e-9);
    EXPECT_NEAR(l.b.x, b.x, 1e-9);
    EXPECT_NEAR(l.b.y, b.y, 1e-9);
    EXPECT_NEAR(l.b.z, b.z, 1e-9);
  }
};

TEST_F(SelectThen, EachCommandEditsOnceAndRecordsOneStep) {
  struct Case {
    std::vector<std::string_view> lines;  // after the command name and the selection
    V3 a, b;                              // where the line from (1, 0) to (2, 0) ends up
  };
  // MOVE from 1,1 to 4,5 shifts by (3, 4), so (1, 0) lands on (4, 4); with Enter as second answer,
  // the first point 3,4 is itself the shift. ROTATE reads the point 0,5 as its direction from the
  // base, 90 degrees, and a reference turns by the difference, 135 - 45 = 90, whether typed or
  // given by points. SCALE by reference divides: 6 / 2 = 3 about (1, 0) takes (2, 0) to 1 + 1 * 3
  // = 4. MIRROR's "y" replaces the source, so the same handle holds the result.
  const std::pair<std::string_view, Case> cases[] = {
      {"move", {{"1,1", "4,5"}, {4, 4, 0}, {5, 4, 0}}},
      {"move", {{"1,1,2", "4,5,7"}, {4, 4, 5}, {5, 4, 5}}},
      {"move", {{"3,4", ""}, {4, 4, 0}, {5, 4, 0}}},
      {"m", {{"d", "2,0"}, {3, 0, 0}, {4, 0, 0}}},
      {"rotate", {{"0,0", "90"}, {0, 1, 0}, {0, 2, 0}}},
      {"rotate", {{"0,0", "0,5"}, {0, 1, 0}, {0, 2, 0}}},
      {"rotate", {{"0,0", "r", "45", "135"}, {0, 1, 0}, {0, 2, 0}}},
      {"rotate", {{"0,0", "r", "1,1", "2,2", "p", "0,0", "-1,1"}, {0, 1, 0}, {0, 2, 0}}},
      {"scale", {{"0,0", "3"}, {3, 0, 0}, {6, 0, 0}}},
      {"sc", {{"1,0", "r", "2", "6"}, {1, 0, 0}, {4, 0, 0}}},
      {"scale", {{"0,0", "r", "0,0", "0,1", "0,2"}, {2, 0, 0}, {4, 0, 0}}},
      {"mirror", {{"0,0", "0,1", "y"}, {-1, 0, 0}, {-2, 0, 0}}},
  };
  for (const auto& [name, c] : cases) {
    // A fresh line per case keeps the start at (1, 0) to (2, 0). The step count is read after it
    // is added, so the difference below belongs to the command alone.
    Handle l = line(1, 0, 2, 0);
    const std::size_t steps = doc().undo.steps.size();
    type({name, "@pick", ""}, {l});
    // Answers go in one at a time, and an empty one still turns into Enter inside `type`.
    for (std::string_view answer : c.lines) type({answer});
    EXPECT_FALSE(s.running) << name << " still asks: " << prompt();
    EXPECT_EQ(doc().undo.steps.size(), steps + 1) << name;
    expect_line(l, c.a, c.b);
    EXPECT_TRUE(doc().selection.empty()) << name;
  }
}

TEST_F(SelectThen, PromptsShowTheirDefaults) {
  Handle l = line(1, 0, 2, 0);
  type({"rotate", "@pick", "", "0,0"}, {l});
  EXPECT_EQ(prompt(), "Specify rotation angle or [Copy/Reference] <0>:");
  type({"30"});
  type({"scale", "@pick", "", "0,0"}, {l});
  EXPECT_EQ(prompt(), "Specify scale factor or [Copy/Reference] <1.0000>:");
  type({"2"});
  // The last angle and factor are the next run's defaults, taken on Enter.
  type({"rotate", "@pick", "", "0,0"}, {l});
  EXPECT_EQ(prompt(), "Specify rotation angle or [Copy/Reference] <30>:");
  type({""});
  type({"scale", "@pick", "", "0,0", ""}, {l});
  // By now the line was turned 30 degrees twice and doubled twice, the second time by Enter in
  // both commands. That makes 60 degrees and a factor of 4: the near end sits at 4 * cos 60 = 2
  // and the far end at 8 * cos 60 = 4.
  expect_line(l, {2 * std::cos(M_PI / 3) * 2, 2 * std::sin(M_PI / 3) * 2, 0},
              {4 * std::cos(M_PI / 3) * 2, 4 * std::sin(M_PI / 3) * 2, 0});
  type({"move", "@pick", ""}, {l});
  EXPECT_EQ(prompt(), "Specify base point or [Displacement] <Displacement>:");
}

TEST_F(SelectThen, BadAnswersAskAgainAndChangeNothing) {
  Handle l = line(1, 0, 2, 0);
  // The drawing and the change counter are both held from before the first command, so the checks
  // at the end cover every refused or empty run in between.
  const DrawingPtr before = doc().drawing;
  const std::uint64_t counter = doc().change_counter;
  struct Case {
    std::string_view name;
    std::vector<std::string_view> lines;
    std::string message;
  };
  // The scale reference given by the same point twice has length 0 and gets the same message as a
  // typed 0. Two equal points give no direction, hence the separate messages for the rotation
  // reference and the mirror line.
  const Case cases[] = {
      {"scale", {"0,0", "0"}, "Requires a positive number."},
      {"scale", {"0,0", "-2"}, "Requires a positive number."},
      {"scale", {"0,0", "r", "0,0", "0,0"}, "Requires a positive number."},
      {"rotate", {"0,0", "abc"}, "Requires an angle or point."},
      {"rotate", {"0,0", "r", "1,1", "1,1"}, "The two points must differ."},
      {"mirror", {"1,1", "1,1"}, "Mirror line points must differ."},
  };
  for (const Case& c : cases) {
    type({c.name, "@pick", ""}, {l});
    for (std::string_view answer : c.lines) type({answer});
    EXPECT_TRUE(s.running) << c.name;
    EXPECT_EQ(last_echo(), c.message) << c.name;
    // The refused command is still waiting for an answer, so it has to be cancelled before the
    // next name is typed. The selection is cleared too, since the next command would take it as
    // pick-first and skip the stage "@pick" is meant for.
    cancel_command(s);
    set_selection(s, {});
  }
  // A scale point on the base point, MIRROR's Enter and Enter at an empty selection end
  // without an edit (MIRROR keeps the picked objects selected).
  type({"scale", "@pick", "", "0,0", "0,0"}, {l});
  EXPECT_TRUE(doc().selection.empty());
  type({"mirror", "@pick", "", "0,0", ""}, {l});
  EXPECT_FALSE(s.running);
  // Without this, ERASE would take the line MIRROR left selected and delete it at once, instead of
  // reaching its empty selection prompt.
  set_selection(s, {});
  type({"erase", ""});
  EXPECT_FALSE(s.running);
  EXPECT_EQ(doc().drawing, before);
  EXPECT_EQ(doc().change_counter, counter);
}

TEST_F(SelectThen, PickFirstSelectionIsTakenAtStart) {
  lock_layer("L");
  Handle locked = line(0, 0, 1, 0, "L");
  Handle free = line(0, 1, 1, 1);
  set_selection(s, {locked, free});
  // ERASE needs nothing beyond its objects, so with a selection in place the name alone finishes
  // it: the free line goes and the one on the locked layer stays.
  type({"erase"});
  EXPECT_FALSE(s.running);
  EXPECT_EQ(entity(free), nullptr);
  EXPECT_NE(entity(locked), nullptr);
  EXPECT_TRUE(doc().selection.empty());

  Handle other = line(5, 5, 6, 5);
  set_selection(s, {other});
  type({"move"});
  // MOVE goes straight to its base point here; no "@pick" or closing Enter is sent.
  EXPECT_EQ(prompt(), "Specify base point or [Displacement] <Displacement>:");
  type({"0,0", "1,0"});
  expect_line(other, {6, 5, 0}, {7, 5, 0});
}

TEST_F(SelectThen, EditsInPlaceSayHowManyObjectsWereLocked) {
  // Each edit on two locked lines and a free one; copies take the locked ones along.
  struct Case {
    std::initializer_list<std::string_view> answers;
    const char* notice;  // what the command line says of locked objects
  };
  auto notice_since = [&](std::size_t from) -> std::string {
    // The search starts at `from` so that a notice from an earlier case, still in the history,
    // can't satisfy this one. The fallback text doubles as the expected value for COPY.
    for (std::size_t i = from; i < s.history.size(); ++i)
      if (s.history[i].find("locked") != std::string::npos) return s.history[i];
    return "(no notice)";
  };
  for (const Case& c : {Case{{"move", "@pick", "", "0,0", "0,5"}, "2 objects were on a locked layer."},
                        Case{{"rotate", "@pick", "", "0,0", "90"}, "2 objects were on a locked layer."},
                        Case{{"scale", "@pick", "", "0,0", "2"}, "2 objects were on a locked layer."},
                        Case{{"erase", "@pick", ""}, "2 objects were on a locked layer."},
                        Case{{"copy", "@pick", "", "0,0", "0,5", ""}, "(no notice)"}}) {
    lock_layer("L");
    const Handle a = line(0, 0, 1, 0, "L"), b = line(0, 1, 1, 1, "L"), free = line(0, 2, 1, 2);
    const std::size_t from = s.history.size();
    type(c.answers, {a, b, free});
    EXPECT_FALSE(s.running) << *c.answers.begin();
    EXPECT_EQ(notice_since(from), c.notice) << *c.answers.begin();
    // `a` is one of the locked lines, so it must stand where it was drawn after the in-place edits
    // as well as after COPY.
    expect_line(a, {0, 0, 0}, {1, 0, 0});
  }
  // One locked object alone: the edit changes nothing and says so.
  const Handle only = line(0, 9, 1, 9, "L");
  const std::size_t from = s.history.size();
  type({"move", "@pick", "", "0,0", "0,5"}, {only});
  EXPECT_EQ(notice_since(from), "1 object was on a locked layer.");
  expect_line(only, {0, 9, 0}, {1, 9, 0});
}

TEST_F(SelectThen, ExplodeReplacesWhatWasPicked) {
  doc::LwPolyline bent;
  // The vertices are (0, 0), (1, 1) and (2, 4), which gives two segments that don't lie on one
  // line. One polyline out and two lines in makes the count grow by 1.
  for (double x : {0.0, 1.0, 2.0}) bent.vertices.push_back(geom::PolyVertex{{x, x * x}, 0, 0, 0});
  Handle poly = add(bent);
  const std::size_t count = doc().drawing->model.count();
  type({"x", "@pick", ""}, {poly});
  EXPECT_FALSE(s.running);
  EXPECT_EQ(entity(poly), nullptr);
  EXPECT_EQ(doc().drawing->model.count(), count + 1);  // two lines for the polyline
}

TEST_F(SelectThen, CopyRepeatsUntilEnterAsOneStep) {
  Handle l = line(0, 0, 1, 0);
  const std::size_t count = doc().drawing->model.count();
  const std::size_t steps = doc().undo.steps.size();
  // Both second points are measured from the base 0,0, giving copies shifted by (0, 1) and (0, 2),
  // and the command goes on asking.
  type({"copy", "@pick", "", "0,0", "0,1", "0,2"}, {l});
  EXPECT_TRUE(s.running);
  EXPECT_EQ(prompt(), "Specify second point or [Array/Exit/Undo]:");
  type({""});
  EXPECT_FALSE(s.running);
  EXPECT_EQ(doc().drawing->model.count(), count + 2);
  EXPECT_EQ(doc().undo.steps.size(), steps + 1);
  expect_line(l, {0, 0, 0}, {1, 0, 0});
}

TEST_F(SelectThen, RotateAndScaleCopies) {
  Handle l = line(1, 0, 2, 0);
  const std::size_t count = doc().drawing->model.count();
  // "c" at the angle prompt switches to copying and the angle is asked for again, so the turned
  // line is a new entity and the source keeps its place.
  type({"rotate", "@pick", "", "0,0", "c", "90"}, {l});
  EXPECT_EQ(doc().drawing->model.count(), count + 1);
  expect_line(l, {1, 0, 0}, {2, 0, 0});
}

TEST_F(SelectThen, PreviewAndDragFollowTheCursor) {
  Handle l = line(1, 0, 2, 0);
  // The command object is driven directly rather than through the session's typed lines, so its
  // preview and drag can be read between inputs. Before a base point is given the preview is
  // empty.
  CommandPtr c = new_select_then_command(SelectThenKind::Rotate);
  ASSERT_TRUE(c->start(s));
  EXPECT_TRUE(c->preview(s, {0, 1}).empty());
  ASSERT_TRUE(c->input(s, CommandInput::handles({l})));
  ASSERT_TRUE(c->input(s, CommandInput::enter()));
  ASSERT_TRUE(c->input(s, CommandInput::point(0, 0)));
  // The cursor at (0, 3) lies 90 degrees round from the base, which takes the line's start from
  // (1, 0) to (0, 1).
  std::vector<doc::EntityKind> shown = c->preview(s, {0, 3});
  ASSERT_EQ(shown.size(), 2u);  // the rotated line, then the rubber band
  EXPECT_NEAR(shown[0].get_if<doc::Line>()->a.y, 1, 1e-12);
  EXPECT_EQ(*shown[1].get_if<doc::Line>(), (doc::Line{{0, 0, 0}, {0, 3, 0}}));
  // The drag reads the cursor from the session, whereas the preview is passed its point. At (-2,
  // 0) the angle is 180 degrees, so (1, 0) maps to (-1, 0).
  s.cursor_point = {-2, 0};
  auto drag = c->drag_transform(s);
  ASSERT_TRUE(drag);
  EXPECT_EQ(std::vector(drag->handles.begin(), drag->handles.end()), std::vector{l});
  const geom::Vec2 p = drag->transform.apply({1, 0});
  EXPECT_NEAR(p.x, -1, 1e-12);
  EXPECT_NEAR(p.y, 0, 1e-12);
  // Nothing was changed by looking.
  expect_line(l, {1, 0, 0}, {2, 0, 0});
}

// A typed copy that finds no handle left says so and asks for the point again; the
// copies made before stay, and Enter ends the command as one undo step.
TEST_F(SelectThen, CopyRefusesTheSecondPointWhenHandlesRunOut) {
  Handle l = line(0, 0, 1, 0);
  // Set after the line is added, since that takes a handle as well. From this seed the first copy
  // still gets a handle and the second finds none.
  edit().handle_seed = UINT64_MAX - 1;
  const std::size_t count = doc().drawing->model.count();
  const std::size_t steps = doc().undo.steps.size();
  type({"copy", "@pick", "", "0,0", "0,1", "0,2"}, {l});
  EXPECT_TRUE(s.running);
  EXPECT_EQ(last_echo(), doc::kHandlesExhausted);
  EXPECT_EQ(prompt(), "Specify second point or [Array/Exit/Undo]:");
  EXPECT_EQ(doc().drawing->model.count(), count + 1);
  type({""});
  EXPECT_FALSE(s.running);
  EXPECT_EQ(doc().drawing->model.count(), count + 1);
  EXPECT_EQ(doc().undo.steps.size(), steps + 1);
}

}  // namespace
}  // namespace quodra::engine
