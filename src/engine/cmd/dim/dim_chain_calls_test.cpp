// Continued and baseline dimensions by structured call.
#include "engine/cmd/dim/dim_chain_calls.h"

#include <nlohmann/json.hpp>

#include "engine/cmd/dim/dim_test_support.h"

namespace quodra::engine {
namespace {

using geom::Vec2;
using testing::expect_near;

// Drives the chain commands through the structured call and checks the dimensions that end up in
// the drawing. `base` makes the linear dimension to grow from, and `chain` runs a command on a
// list of points and gives back its dimensions in the order of the handles. The session remembers
// the last dimension between calls, so within a test each chain starts from whatever was made just
// before it.
struct DimChainCalls : testing::DimFixture {
  std::vector<const doc::Dimension*> chain(std::string_view id, const Json& points) {
    HandlerResult r = call(id, {{"points", points}});
    // A non-fatal check, since the fatal form cannot be used in a function that returns a value; a
    // failed call yields an empty list.
    EXPECT_TRUE(r) << (r ? "" : r.error().text());
    std::vector<const doc::Dimension*> out;
    if (r)
      for (const Json& h : (*r)["handles"]) out.push_back(dim(*doc::parse_hex_handle(h.get<std::string>())));
    return out;
  }
  // A failed assertion leaves only this helper, and the test that called it carries on.
  void base(Vec2 defpt) { ASSERT_TRUE(call("dimlinear", {{"p1", {0, 0}}, {"p2", {10, 0}}, {"at", {defpt.x, defpt.y}}})); }
};

TEST_F(DimChainCalls, ContinueOnTheSameLine) {
  base({5, 5});
  const auto dims = chain("dimcontinue", {{20, 0}, {35, 0}});
  ASSERT_EQ(dims.size(), 2u);
  expect_near(dims[0]->p13, {10, 0});
  expect_near(dims[0]->p14, {20, 0});
  expect_near(dims[1]->p13, {20, 0});
  expect_near(dims[1]->p14, {35, 0});
  for (const doc::Dimension* d : dims) {
    expect_near(d->defpt, {5, 5});
    // The first runs from 10 to 20 and the second from 20 to 35, hence 10 and 15.
    EXPECT_DOUBLE_EQ(d->measurement, d == dims[0] ? 10 : 15);
    EXPECT_TRUE(std::holds_alternative<doc::DimKind::Linear>(d->kind.v));
  }
}

TEST_F(DimChainCalls, BaselineStacksOutward) {
  for (const auto& [side, sign] : {std::pair{5.0, 1.0}, std::pair{-5.0, -1.0}}) {
    // A fresh base on each pass, so the second side does not grow from the stack built on the
    // first.
    base({5, side});
    const auto dims = chain("dimbaseline", {{20, 0}, {35, 0}});
    ASSERT_EQ(dims.size(), 2u);
    expect_near(dims[0]->p13, {0, 0});
    expect_near(dims[0]->p14, {20, 0});
    expect_near(dims[0]->defpt, {5, side + sign * 0.38});
    expect_near(dims[1]->p14, {35, 0});
    // Two steps of 0.38, because the second dimension is stacked on the first and not on the base.
    expect_near(dims[1]->defpt, {5, side + sign * 0.76});
  }
  // The style's spacing scaled by DIMSCALE.
  header("DIMSCALE", std::int64_t{10});
  base({5, 5});
  // One step is now 0.38 × 10 = 3.8, added to the line at 5.
  expect_near(chain("dimbaseline", {{20, 0}})[0]->defpt, {5, 8.8});
}

TEST_F(DimChainCalls, AlignedBaseWithoutDirection) {
  // An aligned dimension whose origins coincide has no direction: its dimension line
  // stays where it is. Continuing from a point onto itself measures nothing, and is made.
  ASSERT_TRUE(call("dimaligned", {{"p1", {1, 1}}, {"p2", {1, 1}}, {"at", {4, 4}}}));
  expect_near(chain("dimbaseline", {{9, 9}})[0]->defpt, {4, 4});
  // The base is now the baseline dimension just made, whose second origin is (9, 9), so both new
  // ones start and end there.
  const auto same = chain("dimcontinue", {{9, 9}, {9, 9}});
  ASSERT_EQ(same.size(), 2u);
  EXPECT_DOUBLE_EQ(same[1]->measurement, 0);
}

TEST_F(DimChainCalls, AttachesUnlessAssociationIsOff) {
  const doc::Handle l = line({10, 0}, {20, 0});
  base({5, 5});
  // Runs from (10, 0) to (20, 0), exactly the two ends of the line drawn above.
  auto dims = chain("dimcontinue", {{20, 0}});
  ASSERT_EQ(dims[0]->assoc.size(), 2u);
  EXPECT_EQ(dims[0]->assoc[0], (doc::DimAssoc{"p13", l, {doc::DimSnap::Start{}}}));
  EXPECT_EQ(dims[0]->assoc[1], (doc::DimAssoc{"p14", l, {doc::DimSnap::End{}}}));
  header("DIMASSOC", std::int64_t{0});
  // Going back from (20, 0) to (10, 0) still puts both points on the line's ends, so only the
  // header setting explains the empty list.
  EXPECT_TRUE(chain("dimcontinue", {{10, 0}})[0]->assoc.empty());
}

TEST_F(DimChainCalls, RefusedWithoutALinearBase) {
  const char* none = "invalid parameters for `dimcontinue`: no linear dimension to continue";
  expect_refused("dimcontinue", {{"points", {{1, 1}}}}, none);
  // An ordinate dimension cannot serve as a base, so the refusal stays the same.
  ASSERT_TRUE(call("dimordinate", {{"feature", {0, 0}}, {"leader", {0, 3}}}));
  expect_refused("dimcontinue", {{"points", {{1, 1}}}}, none);
  base({5, 5});
  // The session's remembered handle now names an erased object.
  ASSERT_TRUE(call("erase", {{"handles", Json::array({doc::handle_hex(*s.last_dimension)})}}));
  expect_refused("dimbaseline", {{"points", {{1, 1}}}},
                 "invalid parameters for `dimbaseline`: no linear dimension to continue");
  // Nothing to add is no error.
  EXPECT_EQ(*call("dimbaseline", {{"points", Json::array()}}), (Json{{"handles", Json::array()}}));
}

TEST_F(DimChainCalls, BadPointsLeaveTheDrawing) {
  // With a valid base in place, the refusals below can come only from the points.
  base({5, 5});
  Json many = Json::array();
  // One point more than `kMaxChainPoints` allows.
  for (int i = 0; i < 100001; ++i) many.push_back({i + 11, 0});
  const struct {
    Json args;
    const char* text;
  } cases[] = {
      {Json::object(), "invalid parameters for `dimcontinue`: `points` is required"},
      {{{"points", "1,1"}}, "invalid parameters for `dimcontinue`: `points` is required"},
      {{{"points", many}}, "invalid parameters for `dimcontinue`: at most 100000 `points` per call"},
      {{{"points", Json::array({Json::array({1})})}}, "invalid parameters for `dimcontinue`: `points` must be a list of points"},
  };
  for (const auto& c : cases) expect_refused("dimcontinue", c.args, c.text);
}

}  // namespace
}  // namespace quodra::engine
