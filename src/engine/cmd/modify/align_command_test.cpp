// ALIGN: the transform of the point pairs, the structured call and the typed command.
#include "engine/cmd/modify/align_command.h"
#include "engine/cmd/modify/modify_test_support.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using geom::Vec2;

bool near(Vec2 a, Vec2 b) { return geom::length(a - b) < 1e-9; }

TEST(AlignTransform, PairsRotateAndScaleAboutTheFirstDestination) {
  using Pair = std::optional<std::pair<Vec2, Vec2>>;
  struct Case {
    Vec2 s1, d1;
    Pair second;
    bool scale;
    Vec2 in, out;  // a point and where it goes
  };
  const Case cases[] = {
      {{1, 1}, {4, 5}, std::nullopt, true, {2, 1}, {5, 5}},                    // translation only
      {{1, 1}, {4, 5}, Pair{{{1, 1}, {9, 9}}}, true, {2, 1}, {5, 5}},          // s2 = s1: no turn, no scale
      {{1, 1}, {4, 5}, Pair{{{3, 1}, {4, 5}}}, true, {2, 1}, {5, 5}},          // d2 = d1
      {{0, 0}, {10, 0}, Pair{{{1, 0}, {10, 2}}}, false, {1, 0}, {10, 1}},      // turned a quarter, same size
      {{0, 0}, {10, 0}, Pair{{{1, 0}, {10, 2}}}, true, {1, 0}, {10, 2}},       // and doubled about d1
      {{0, 0}, {10, 0}, Pair{{{1, 0}, {10, 2}}}, true, {0, 1}, {8, 0}},
      {{2, 2}, {0, 0}, Pair{{{3, 2}, {-1, 0}}}, false, {2, 3}, {0, -1}},       // half a turn
  };
  for (const Case& c : cases) {
    const geom::Affine2 t = align_transform(c.s1, c.d1, c.second, c.scale);
    EXPECT_TRUE(near(t.apply(c.in), c.out)) << t.apply(c.in).x << ", " << t.apply(c.in).y;
    EXPECT_TRUE(near(t.apply(c.s1), c.d1));
  }
}

struct Align : testing::ModifyFixture {
  Vec2 start(Handle h) { return line_of(h).a.xy(); }
  Vec2 end(Handle h) { return line_of(h).b.xy(); }
};

TEST_F(Align, CallMovesTheUnlockedObjects) {
  const Handle a = line(0, 0, 1, 0);
  const Handle locked = line(0, 0, 1, 0, "L");
  lock_layer("L");
  auto r = call("align", {{"handles", {hex(a), hex(locked)}}, {"s1", {0, 0}}, {"d1", {5, 5}}, {"s2", {1, 0}},
                          {"d2", {5, 9}}, {"scale", true}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"handles", {hex(a)}}}));
  EXPECT_TRUE(near(start(a), {5, 5}));
  EXPECT_TRUE(near(end(a), {5, 9}));
  EXPECT_TRUE(near(end(locked), {1, 0}));
  // s2 without d2: the first pair alone.
  ASSERT_TRUE(call("align", {{"handles", {hex(a)}}, {"s1", {5, 5}}, {"d1", {0, 0}}, {"s2", {0, 0}}}));
  EXPECT_TRUE(near(end(a), {0, 4}));
  EXPECT_EQ(call("align", {{"handles", {hex(a)}}, {"d1", {0, 0}}}).error().text(),
            "invalid parameters for `align`: `s1` ([x, y]) is required");
  EXPECT_EQ(call("align", {{"handles", {hex(a)}}, {"s1", {0, 0}}}).error().text(),
            "invalid parameters for `align`: `d1` ([x, y]) is required");
  EXPECT_TRUE(near(end(a), {0, 4}));
}

TEST_F(Align, CommandTwoPairsAndTheScaleQuestion) {
  const Handle a = line(0, 0, 1, 0);
  (void)submit_typed_line(s, "align");
  (void)submit_input(s, CommandInput::handles({a}));
  (void)submit_input(s, CommandInput::enter());
  for (Vec2 p : {Vec2{0, 0}, Vec2{5, 5}, Vec2{1, 0}, Vec2{5, 7}, Vec2{9, 9}})
    (void)submit_input(s, CommandInput::point(p.x, p.y));
  EXPECT_EQ(last_echo(), "Third pair ignored (2D align).");
  EXPECT_EQ(active_prompt(s)->text, "Scale objects based on alignment points?");
  (void)submit_input(s, CommandInput::keyword("Yes"));
  EXPECT_FALSE(active_prompt(s));
  EXPECT_TRUE(near(end(a), {5, 7}));
  EXPECT_EQ(doc().selection, std::vector<Handle>{a});
}

TEST_F(Align, CommandEnterAfterThreePointsUsesTheFirstPair) {
  const Handle a = line(0, 0, 1, 0);
  set_selection(s, {a});
  (void)submit_typed_line(s, "align");
  for (Vec2 p : {Vec2{0, 0}, Vec2{5, 5}, Vec2{1, 0}}) (void)submit_input(s, CommandInput::point(p.x, p.y));
  (void)submit_input(s, CommandInput::enter());
  EXPECT_FALSE(active_prompt(s));
  EXPECT_TRUE(near(end(a), {6, 5}));
  // Too few points: nothing moves.
  (void)submit_typed_line(s, "align");
  (void)submit_input(s, CommandInput::point(0, 0));
  (void)submit_input(s, CommandInput::enter());
  EXPECT_FALSE(active_prompt(s));
  EXPECT_TRUE(near(end(a), {6, 5}));
}

}  // namespace
}  // namespace quodra::engine
