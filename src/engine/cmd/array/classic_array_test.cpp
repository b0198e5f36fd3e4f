// The classic -ARRAY command and the `-array` call: copies only, no array object.
#include "engine/cmd/array/classic_array.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/cmd/array/array_test_support.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using geom::Vec2;

// Drives the command by typed lines and points, and the call by JSON, then compares the positions
// found in the drawing with positions worked out by hand. The fixture's helpers read entities back
// from the model and feed input to the session, while start() selects the objects and answers the
// first question. Tests that need several drawings call SetUp() again between cases, so that
// entities from one case do not show up in the next.
struct ClassicArrays : testing::ArrayFixture {
  std::vector<Vec2> points() {
    std::vector<Vec2> out;
    drawing().model.for_each([&](const doc::Entity& e) {
      if (const auto* p = e.kind.get_if<doc::Point>()) out.push_back({p->p.x, p->p.y});
    });
    return out;
  }
  std::vector<doc::Line> lines() {
    std::vector<doc::Line> out;
    drawing().model.for_each([&](const doc::Entity& e) {
      if (const auto* l = e.kind.get_if<doc::Line>()) out.push_back(*l);
    });
    return out;
  }
  // The result is dropped on purpose: tests look at the echo, the prompt or the model, which also
  // lets them type answers that are meant to be refused.
  void type(std::string_view line) { (void)submit_typed_line(s, line); }
  void input(CommandInput in) { (void)submit_input(s, std::move(in)); }
  // Starts -ARRAY on the objects and answers the type question.
  void start(const std::vector<Handle>& handles, std::string_view kind) {
    // Selecting first makes the command skip its selection step, so the next typed line answers
    // the type question.
    set_selection(s, handles);
    type("-array");
    type(kind);
  }
};

// Compares regardless of order. The points found are rounded to nine decimals to remove sine and
// cosine noise, but the wanted ones are not, so callers must pass values that are already that
// exact.
void expect_points(std::vector<Vec2> got, std::vector<Vec2> want) {
  auto less = [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
  for (Vec2& p : got) p = {std::round(p.x * 1e9) / 1e9, std::round(p.y * 1e9) / 1e9};
  std::sort(got.begin(), got.end(), less);
  std::sort(want.begin(), want.end(), less);
  EXPECT_EQ(got, want);
}

// Answers are 3 rows, 4 columns, row distance 10 and column distance 5. Two objects in 12 places
// make 24 entities, with rows running along y and columns along x.
TEST_F(ClassicArrays, RectangularGrid) {
  const Handle a = point(0, 0), b = point(1, 0);
  start({a, b}, "r");
  EXPECT_NE(prompt_line(s).find("Enter the number of rows (---) <1>"), std::string::npos);
  type("3");
  type("4");
  type("10");
  type("5");
  EXPECT_FALSE(s.running);
  EXPECT_EQ(model_count(), 24u);  // 22 copies
  std::vector<Vec2> want;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      want.push_back({5.0 * j, 10.0 * i});
      want.push_back({5.0 * j + 1, 10.0 * i});
    }
  expect_points(points(), want);
  EXPECT_TRUE(doc().selection.empty());
  EXPECT_EQ(doc().undo.steps.back().label, "Array");
}

TEST_F(ClassicArrays, RectangularShortcuts) {
  // One row and one column: nothing to copy, the command ends.
  const Handle p = point(0, 0);
  // Enter takes the default of 1 for both rows and columns.
  start({p}, "r");
  input(CommandInput::enter());
  input(CommandInput::enter());
  EXPECT_FALSE(s.running);
  EXPECT_EQ(model_count(), 1u);

  // One row: the row distance is not asked.
  start({p}, "Rectangular");
  type("1");
  type("3");
  EXPECT_NE(prompt_line(s).find("Specify the distance between columns (|||)"), std::string::npos);
  type("2.5");
  expect_points(points(), {{0, 0}, {2.5, 0}, {5, 0}});

  // A unit cell by two points gives both distances, negative ones too.
  const Handle q = point(100, 100);
  // The cell from (0, 0) to (-2, 3) gives a column distance of -2 and a row distance of 3, so the
  // point at (100, 100) is copied to x 98 and y 103.
  start({q}, "r");
  type("2");
  type("2");
  input(CommandInput::point(0, 0));
  input(CommandInput::point(-2, 3));
  EXPECT_FALSE(s.running);
  // The model still holds the points of the earlier runs, so the three copies are searched for
  // instead of comparing the whole list.
  const std::vector<Vec2> all = points();
  for (Vec2 w : {Vec2{98, 100}, Vec2{100, 103}, Vec2{98, 103}})
    EXPECT_NE(std::find(all.begin(), all.end(), w), all.end()) << w.x << "," << w.y;
}

TEST_F(ClassicArrays, TypedChecks) {
  // With 30 objects selected, a limit of 100 leaves room for 100 / 30 = 3 rows, so 4 is refused
  // and 3 accepted.
  s.settings.maxarray = 100;
  std::vector<Handle> many;
  for (int i = 0; i < 30; ++i) many.push_back(point(i, 0));
  // The refused type leaves the command at the same question, which the next line then answers.
  start(many, "x");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  type("_r");
  type("4");
  EXPECT_EQ(last_echo(), "Requires an integer between 1 and 3 (MAXARRAY limits the size of the array).");
  type("3");
  type("2");  // the column limit is 100 / (30 × 3) = 1
  EXPECT_EQ(last_echo(), "Requires an integer between 1 and 1 (MAXARRAY limits the size of the array).");
  type("1");
  // Three rows and one column lead to the row distance question, where text that is no distance is
  // refused.
  type("abc");
  EXPECT_EQ(last_echo(), "Requires a distance.");
  EXPECT_EQ(model_count(), 30u);
  cancel_command(s);

  // The choice of type is the next run's default.
  start({many[0]}, "_p");
  EXPECT_NE(prompt_line(s).find("Specify center point of array or [Base]:"), std::string::npos);
  cancel_command(s);
  // start() is not used here, since it would answer the type question before its default could be
  // read.
  set_selection(s, {many[0]});
  type("-array");
  EXPECT_NE(prompt_line(s).find("[Rectangular/Polar] <P>"), std::string::npos);
}

// Six items over a full circle share 360 / 6 = 60 degrees; on an open fill they have five gaps, so
// 180 gives 36 and -90 gives -18, running clockwise.
TEST_F(ClassicArrays, PolarFills) {
  const struct {
    const char* fill;
    double step_degrees;
  } cases[] = {{"360", 60}, {"180", 36}, {"-90", -18}};
  for (const auto& c : cases) {
    SetUp();
    const Handle p = point(10, 0);
    start({p}, "p");
    input(CommandInput::point(0, 0));
    type("6");
    type(c.fill);
    input(CommandInput::enter());  // rotate
    EXPECT_FALSE(s.running) << c.fill;
    std::vector<Vec2> want{{10, 0}};
    for (int k = 1; k < 6; ++k) {
      const double a = k * c.step_degrees * std::numbers::pi / 180;
      // Rounded just as expect_points rounds the points found, otherwise the exact comparison
      // would fail on the last digits.
      want.push_back({std::round(10 * std::cos(a) * 1e9) / 1e9, std::round(10 * std::sin(a) * 1e9) / 1e9});
    }
    expect_points(points(), want);
  }
}

// Without rotation each copy is shifted by the path of its base point around the centre. Four
// items over the default 360 are 90 degrees apart.
TEST_F(ClassicArrays, PolarWithoutRotationMovesByTheBasePoint) {
  // A line's base point is its start (its group 10 point); the copies keep its direction.
  const Handle l = line(10, 0, 12, 0);
  start({l}, "p");
  input(CommandInput::point(0, 0));
  type("4");
  input(CommandInput::enter());
  type("n");
  std::vector<Vec2> starts;
  for (const doc::Line& got : lines()) {
    starts.push_back(got.a.xy());
    EXPECT_NEAR(got.b.x - got.a.x, 2, 1e-9);
    EXPECT_NEAR(got.b.y - got.a.y, 0, 1e-9);
  }
  expect_points(starts, {{10, 0}, {0, 10}, {-10, 0}, {0, -10}});

  // A chosen base point moves along the circle instead.
  SetUp();
  // The base (11, 0) turns by 180 / (2 - 1) = 180 degrees to (-11, 0), a shift of -22, which takes
  // the circle's centre from 10 to -12. Using the circle's own centre as base would give -10.
  const Handle c = add(doc::Circle{{10, 0, 0}, 1});
  start({c}, "p");
  type("b");
  input(CommandInput::point(11, 0));
  input(CommandInput::point(0, 0));
  type("2");
  type("180");
  type("no");
  std::vector<Vec2> centres;
  // The pointer is used unchecked, which holds because this drawing contains circles alone.
  drawing().model.for_each([&](const doc::Entity& e) { centres.push_back(e.kind.get_if<doc::Circle>()->center.xy()); });
  expect_points(centres, {{10, 0}, {-12, 0}});
}

TEST_F(ClassicArrays, Call) {
  const Handle p = point(0, 0);
  // Two rows by three columns are six places, and the original fills one, so five are created.
  auto r = call("-array", {{"handles", {hex(p)}}, {"rows", 2}, {"cols", 3}, {"rowSpacing", 4}, {"colSpacing", 1}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"created", 5}}));
  expect_points(points(), {{0, 0}, {1, 0}, {2, 0}, {0, 4}, {1, 4}, {2, 4}});

  // "Polar" in any case is polar; a type that is no text is rectangular.
  SetUp();
  const Handle q = point(10, 0);
  ASSERT_TRUE(call("-array", {{"handles", {hex(q)}}, {"type", "Polar"}, {"center", {0, 0}}, {"count", 4}}));
  expect_points(points(), {{10, 0}, {0, 10}, {-10, 0}, {0, -10}});
  SetUp();
  const Handle t = point(0, 0);
  // `rows` is left out and counts as 1, giving one copy at 3.
  ASSERT_TRUE(call("-array", {{"handles", {hex(t)}}, {"type", 5}, {"cols", 2}, {"colSpacing", 3}}));
  expect_points(points(), {{0, 0}, {3, 0}});

  // Kept to show at the end that none of the refused calls below changed the drawing.
  const doc::SharedDrawing before = doc().drawing;
  const struct {
    Json args;
    std::string error;
  } bad[] = {
      {{{"type", "spiral"}}, "type must be \"rectangular\" or \"polar\""},
      {{{"rows", 2.0}}, "`rows` must be a whole number of at least 1"},
      {{{"rows", 0}}, "`rows` must be a whole number of at least 1"},
      {{{"cols", -2}}, "`cols` must be a whole number of at least 1"},
      {{{"type", "polar"}, {"count", 3}}, "`center` ([x, y]) is required"},
      {{{"type", "polar"}, {"center", {0, 0}}, {"count", "3"}}, "`count` must be a whole number of at least 1"},
  };
  for (const auto& c : bad) {
    Json args = c.args;
    // Valid handles go into each case, so the error can come only from the argument under test.
    args["handles"] = {hex(t)};
    auto e = call("-array", args);
    ASSERT_FALSE(e) << args.dump();
    EXPECT_EQ(e.error().text(), "invalid parameters for `-array`: " + c.error) << args.dump();
  }
  // One object in 2 by 3 places makes 6, one over this limit; the message counts the original too.
  s.settings.maxarray = 5;
  auto over = call("-array", {{"handles", {hex(t)}}, {"rows", 2}, {"cols", 3}});
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().text(),
            "The array would create 6 objects; the limit is 5 (MAXARRAY). Use fewer items or select fewer objects.");
  EXPECT_EQ(doc().drawing, before);
}

// A classic array that runs out of handles reports the drawing's message instead of a
// count; the items made before stay as one undo step.
TEST_F(ClassicArrays, CallStopsWithTheDrawingsMessageWhenHandlesRunOut) {
  const Handle p = point(0, 0), q = point(0, 1);
  // Leaves room for four new handles, while the call needs ten: five copies of two objects.
  edit().handle_seed = UINT64_MAX - 4;
  // Both baselines are read after the points and the seed are set, so the later differences belong
  // to the call alone.
  const std::size_t count = model_count();
  const std::size_t steps = undo_steps();
  auto r = call("-array", {{"handles", {hex(p), hex(q)}}, {"rows", 1}, {"cols", 6}, {"colSpacing", 1}});
  ASSERT_FALSE(r) << r->dump();
  EXPECT_EQ(r.error().text(), doc::kHandlesExhausted);
  // Four handles cover two whole columns of two points before the copying stops.
  EXPECT_EQ(model_count(), count + 4);
  EXPECT_EQ(undo_steps(), steps + 1);
}

}  // namespace
}  // namespace quodra::engine
