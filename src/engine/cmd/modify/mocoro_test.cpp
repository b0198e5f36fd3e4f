// MOCORO by structured call and at the command line.
#include "doc/header_vars.h"
#include "engine/cmd/modify/modify_test_support.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using testing::V3;

// Exercises the mocoro command over single points on a plane, where each expected result can be
// worked out by hand. The structured form goes through `call` with hex handles, a base and a list
// of operations, and the typed form is driven line by line through the session. Between them the
// tests check the order of operations, the running base, the refusal of bad input, locked layers
// and undo. The fixture adds points and reads back where they ended up.
struct Mocoro : testing::ModifyFixture {
  Handle point(double x, double y, std::string layer = "0") { return add(doc::Point{{x, y, 0}}, std::move(layer)); }
  V3 where(Handle h) { return entity(h)->kind.get_if<doc::Point>()->p; }
  void expect_at(Handle h, double x, double y) {
    EXPECT_NEAR(where(h).x, x, 1e-9);
    EXPECT_NEAR(where(h).y, y, 1e-9);
  }
};

// Each case starts from a fresh point, since these operations move the object itself. In the
// third, the offset from base (1, 1) is (0, -1), which doubles to (0, -2) and gives (1, -1). In
// the fourth, the move takes the point to (11, 0) and the base to (10, 0), so the quarter turn
// gives (10, 1).
TEST_F(Mocoro, OperationsRunInOrderAboutARunningBase) {
  struct Case {
    Json ops;
    double x, y;  // where the point at (1, 0) ends up
  };
  const Case cases[] = {
      {{{{"rotate", 90}}}, 0, 1},
      {{{{"rotate", -90}}}, 0, -1},
      {{{{"base", {1, 1}}}, {{"scale", 2}}}, 1, -1},
      {{{{"move", {10, 0}}}, {{"rotate", 90}}}, 10, 1},
  };
  for (const Case& c : cases) {
    Handle p = point(1, 0);
    auto r = call("mocoro", {{"handles", {hex(p)}}, {"base", {0, 0}}, {"ops", c.ops}});
    ASSERT_TRUE(r) << r.error().text();
    expect_at(p, c.x, c.y);
  }
  Handle p = point(1, 0);
  // A copy leaves the base where it was: both targets are measured from (0, 0), so the copies land
  // at 1 + 5 and 1 + 10. Had the first copy carried the base along, the second would land at 6 as
  // well.
  auto r = call("mocoro", {{"handles", {hex(p)}}, {"base", {0, 0}}, {"ops", {{{"copy", {5, 0}}}, {{"copy", {10, 0}}}}}});
  ASSERT_TRUE(r);
  ASSERT_EQ((*r)["handles"].size(), 2u);
  expect_at(handle_of((*r)["handles"][0]), 6, 0);
  expect_at(handle_of((*r)["handles"][1]), 11, 0);
}

TEST_F(Mocoro, BadOperationsChangeNothing) {
  Handle p = point(1, 0);
  const std::string prefix = "`ops[0]`: ";
  Json too_many = Json::array();
  // One element above the accepted 10000, each of them valid alone, so only the count can be the
  // reason for the refusal.
  for (int i = 0; i < 10001; ++i) too_many.push_back({{"rotate", 1}});
  struct Case {
    Json args;
    std::string message;
  };
  const Case cases[] = {
      {{{"ops", Json::array()}}, "`base` ([x, y]) is required"},
      {{{"base", {0, 0}}}, "`ops` (array) is required"},
      {{{"base", {0, 0}}, {"ops", too_many}}, "at most 10000 `ops`"},
      {{{"base", {0, 0}}, {"ops", {{{"scale", 0}}}}}, prefix + "`scale` is a factor above zero"},
      {{{"base", {0, 0}}, {"ops", {{{"scale", "2"}}}}}, prefix + "`scale` is a factor above zero"},
      {{{"base", {0, 0}}, {"ops", {{{"scale", 1e-12}}}}}, prefix + "`scale` is a factor above zero"},
      {{{"base", {0, 0}}, {"ops", {{{"rotate", "x"}}}}}, prefix + "`rotate` is an angle in degrees"},
      {{{"base", {0, 0}}, {"ops", {{{"Move", {1, 2}}}}}}, prefix + "unknown option (move, copy, rotate, scale, base)"},
      {{{"base", {0, 0}}, {"ops", {{{"move", {1, 2}}, {"copy", {3, 4}}}}}},
       prefix + "one of {move|copy|base: [x,y]} | {rotate: degrees} | {scale: factor}"},
      {{{"base", {0, 0}}, {"ops", {{{"move", {1, 2}}}, {{"move", "x"}}}}}, "`ops[1]`: a point [x, y] is required"},
  };
  for (const Case& c : cases) {
    // The last case has a valid move before the bad one, so this comparison also shows that a good
    // first operation is not left applied when a later one is refused.
    const DrawingPtr before = doc().drawing;
    Json args = c.args;
    args["handles"] = {hex(p)};
    auto r = call("mocoro", args);
    ASSERT_FALSE(r) << args.dump().substr(0, 200);
    EXPECT_NE(r.error().text().find(c.message), std::string::npos) << r.error().text();
    EXPECT_EQ(doc().drawing, before);
  }
}

TEST_F(Mocoro, LockedObjectsKeepTheBase) {
  lock_layer("L");
  Handle p = point(1, 0, "L");
  Handle q = point(2, 0);
  // The move changes nothing and keeps the base, so the rotation turns about (0, 0).
  auto r = call("mocoro", {{"handles", {hex(p)}}, {"base", {0, 0}}, {"ops", {{{"move", {5, 0}}}}}});
  ASSERT_TRUE(r);
  EXPECT_EQ(last_echo(), "1 object was on a locked layer.");
  // One call mixes a locked and an unlocked object: the locked one stays at (1, 0) while the other
  // turns from (2, 0) to (0, 2).
  ASSERT_TRUE(call("mocoro", {{"handles", {hex(p), hex(q)}}, {"base", {0, 0}}, {"ops", {{{"rotate", 90}}}}}));
  expect_at(p, 1, 0);
  expect_at(q, 0, 2);
  // A copy leaves its source alone, so an object on a locked layer can still be copied.
  auto copies = call("mocoro", {{"handles", {hex(p)}}, {"base", {0, 0}}, {"ops", {{{"copy", {0, 3}}}}}});
  ASSERT_TRUE(copies);
  EXPECT_EQ((*copies)["handles"].size(), 1u);
}

TEST_F(Mocoro, TypedCommandUndoesItsOwnSteps) {
  Handle p = point(1, 0);
  const std::size_t count = doc().drawing->model.count();
  const std::size_t steps = doc().undo.steps.size();
  (void)submit_typed_line(s, "mocoro");
  (void)submit_input(s, CommandInput::handles({p}));
  for (std::string_view line : {"", "0,0", "c", "0,5", "c", "0,7"}) {
    if (line.empty())
      (void)submit_input(s, CommandInput::enter());
    else
      (void)submit_typed_line(s, line);
  }
  EXPECT_EQ(doc().drawing->model.count(), count + 2);
  // This edit is made outside the command between its copies and the undo, so the checks below can
  // tell that `u` takes back the copies without restoring the whole earlier drawing.
  doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, "LTSCALE", doc::HeaderValue{2.0});
  (void)submit_typed_line(s, "u");
  (void)submit_typed_line(s, "u");
  EXPECT_EQ(doc().drawing->model.count(), count);
  EXPECT_EQ(doc::header_real_or(doc().drawing->header, "LTSCALE", 0), 2.0);
  (void)submit_typed_line(s, "u");
  EXPECT_EQ(last_echo(), "Nothing to undo.");
  // A scale point on the base is refused and the prompt stays.
  (void)submit_typed_line(s, "s");
  (void)submit_typed_line(s, "0,0");
  EXPECT_EQ(last_echo(), "Requires a positive number.");
  (void)submit_input(s, CommandInput::enter());
  (void)submit_typed_line(s, "r");
  (void)submit_typed_line(s, "90");
  (void)submit_input(s, CommandInput::enter());
  EXPECT_FALSE(s.running);
  expect_at(p, 0, 1);
  // The two undone copies leave no trace, and the command as a whole adds one undo step.
  EXPECT_EQ(doc().undo.steps.size(), steps + 1);
}

}  // namespace
}  // namespace quodra::engine
