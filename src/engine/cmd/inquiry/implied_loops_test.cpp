// LOOPS over lines and arcs: closed loops with their measures, open chains, junctions,
// skipped pieces and the argument and budget rules.
#include <numbers>

#include <gtest/gtest.h>

#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine::testing {
namespace {

using ImpliedLoops = SessionFixture;

// Five kinds of piece go in and two loops come out. The four lines make a 10 by 5 rectangle with
// perimeter 30 and area 50. The arc of radius 2 with equal angles counts as a whole turn, so its
// length and its area are both 4π.
TEST_F(ImpliedLoops, SquareArcAndWinding) {
  const doc::Handle a = line(0, 0, 10, 0), b = line(10, 0, 10, 5), c = line(10, 5, 0, 5), d = line(0, 5, 0, 0);
  add(doc::Arc{{50, 50, 0}, 2, 1, 1});  // start equals end: a full circle closing on itself
  // The default circle appears neither among the loops nor under `skipped`, because the command
  // looks at lines and arcs alone.
  add(doc::Circle{});
  // These two cannot form a loop: a line whose ends coincide and an arc of radius 0. Each has to
  // be counted under its own kind with its own reason.
  line(70, 70, 70, 70);
  add(doc::Arc{{0, 0, 0}, 0, 0, 1});
  auto r = call("loops", Json::object());
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_EQ((*r)["count"], 2);
  const Json& square = (*r)["loops"][0];
  EXPECT_EQ(square["members"], Json::array({hex(a), hex(b), hex(c), hex(d)}));
  EXPECT_DOUBLE_EQ(square["perimeter"].get<double>(), 30);
  EXPECT_DOUBLE_EQ(square["area"].get<double>(), 50);
  EXPECT_EQ(square["winding"], "ccw");
  const Json& circle = (*r)["loops"][1];
  EXPECT_NEAR(circle["perimeter"].get<double>(), 4 * std::numbers::pi, 1e-9);
  EXPECT_NEAR(circle["area"].get<double>(), 4 * std::numbers::pi, 1e-9);
  EXPECT_EQ((*r)["skipped"], Json::parse(R"({"Arc": {"count": 1, "reason": "degenerate"},
                                              "Line": {"count": 1, "reason": "zero length"}})"));
  // A limit of 0 still reports truncation, since both loops are left out. An offset past the last
  // loop leaves nothing behind it, so that page is not truncated.
  auto page = call("loops", Json::parse(R"({"limit": 0})"));
  EXPECT_EQ((*page)["returned"], 0);
  EXPECT_EQ((*page)["truncated"], true);
  auto past = call("loops", Json::parse(R"({"offset": 5})"));
  EXPECT_EQ((*past)["truncated"], false);
}

// The same 10 by 5 rectangle, walked up the left side first. The direction of the first line added
// sets the sense of the walk, here clockwise.
TEST_F(ImpliedLoops, ClockwiseFirstLineDecidesTheWinding) {
  line(0, 0, 0, 5);
  line(0, 5, 10, 5);
  line(10, 5, 10, 0);
  line(10, 0, 0, 0);
  auto r = call("loops", Json::object());
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["loops"][0]["winding"], "cw");
}

// Three line ends meet at the origin and make the one junction. `d` touches `a` at (5, 0), yet
// only `d` is reported as an open chain: the lines that meet at the junction are left out of the
// chains. Its length is 5, from the steps 4 and 3.
TEST_F(ImpliedLoops, JunctionsAndOpenChains) {
  const doc::Handle a = line(0, 0, 5, 0), b = line(0, 0, 0, 5), c = line(0, 0, -5, 0);
  const doc::Handle d = line(5, 0, 9, 3);
  auto r = call("loops", Json::object());
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["count"], 0);
  const Json& junctions = (*r)["junctions"];
  ASSERT_EQ(junctions["count"], 1);
  EXPECT_EQ(junctions["junctions"][0]["ends"], 3);
  EXPECT_EQ(junctions["junctions"][0]["members"], Json::array({hex(a), hex(b), hex(c)}));
  const Json& chains = (*r)["openChains"];
  ASSERT_EQ(chains["count"], 1);
  EXPECT_EQ(chains["chains"][0]["members"], Json::array({hex(d)}));
  EXPECT_DOUBLE_EQ(chains["chains"][0]["length"].get<double>(), 5);
}

TEST_F(ImpliedLoops, ArgumentsAndTheBudget) {
  struct Case {
    Json args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {Json::parse(R"({"limit": -1})"), "`limit` must be a whole number, 0 or more"},
      {{{"limit", 2.5}}, "`limit` must be a whole number, 0 or more"},
      {{{"offset", "3"}}, "`offset` must be a whole number, 0 or more"},
      {{{"maxPairs", 5.0}}, "`maxPairs` must be a whole number, 0 or more"},
      {{{"tolerance", 0}}, "`tolerance` must be a positive number"},
      {{{"tolerance", true}}, "`tolerance` must be a positive number"},
  };
  for (const Case& c : cases) {
    auto r = call("loops", c.args);
    // An accepted call compares as "(ok)", so a missing refusal shows up as a plain mismatch
    // without reading the error of a successful result.
    EXPECT_EQ(r ? "(ok)" : r.error().text(), "invalid parameters for `loops`: " + c.error) << c.args.dump();
  }
  // Three separate lines have 6 ends, which gives 6 * 5 / 2 = 15 pairs. A limit of 14 is one
  // short, and then no pair is tested at all instead of the first 14. The null tolerance is
  // accepted as if it were not given.
  for (int i = 0; i < 3; ++i) line(i * 10, 0, i * 10 + 1, 0);
  auto capped = call("loops", Json::parse(R"({"maxPairs": 14, "tolerance": null})"));
  ASSERT_TRUE(capped) << capped.error().text();
  EXPECT_EQ((*capped)["capped"], true);
  EXPECT_EQ((*capped)["pairTestsNeeded"], 15);
  EXPECT_EQ((*capped)["pairTests"], 0);
  // A limit above 100000000 is lowered to that value without an error.
  auto big = call("loops", Json::parse(R"({"maxPairs": 200000000})"));
  EXPECT_EQ((*big)["pairLimit"], 100000000);
  EXPECT_EQ((*big)["pairTests"], 15);
  // Only the three lines added above are in model space, so the calls have added nothing.
  EXPECT_EQ(model_count(), 3u);
}

}  // namespace
}  // namespace quodra::engine::testing
