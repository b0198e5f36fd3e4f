// MLEADEREDIT, MLEADERALIGN and MLEADERCOLLECT typed: picks, prompts, option answers
// and the messages they end with.
#include <gtest/gtest.h>

#include "engine/cmd/mleader/mleader_test_support.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

using testing::V3;

// Plays a user at the command line: each test stores multileaders through the fixture, types a
// command, feeds it clicks, handles, option letters and Enter, and compares prompts, echoed
// messages and the stored leader lines. Inputs go to the running command, so their order has to
// follow its prompts. The edit command is given its multileader after it starts, while the align
// and collect tests select theirs beforehand. Two tests run a script instead of single inputs.
struct MleaderEditTyped : testing::MleaderFixture {
  // Yields an empty string when nothing runs, so an alias that starts no command fails the
  // comparison instead of dereferencing null.
  std::string running_name() { return s.running ? std::string(s.running->command->name()) : std::string(); }
};

TEST_F(MleaderEditTyped, AliasesStartTheirCommands) {
  for (auto [alias, name] : {std::pair{"mleaderedit", "MLEADEREDIT"}, std::pair{"mleadera", "MLEADERALIGN"},
                             std::pair{"mleaderc", "MLEADERCOLLECT"}, std::pair{"mld", "MLEADER"}}) {
    set_selection(s, {});
    type(alias);
    EXPECT_EQ(running_name(), name) << alias;
    input(CommandInput::cancel());
  }
}

TEST_F(MleaderEditTyped, AddsAtEveryPointUntilEnter) {
  const doc::Handle l = line(0, 0, 1, 1);
  const doc::Handle h = mleader({{{0, 0, 0}}}, {10, 5, 0});
  type("mleaderedit");
  EXPECT_EQ(prompt_line(), "Select a multileader:");
  // A line is not a multileader: the pick is refused with a message and the next one is still
  // taken.
  input(CommandInput::handles({l}));
  EXPECT_EQ(last_echo(), "Select a multileader.");
  input(CommandInput::handles({h}));
  EXPECT_EQ(prompt_line(), "Specify leader arrowhead location or [Remove leaders]:");
  click(1, 1);
  click(2, 2);
  click(3, 3);
  enter();
  EXPECT_EQ(last_echo(), "3 leader(s) added.");
  EXPECT_FALSE(s.running);
  ASSERT_EQ(ml(h)->leaders.size(), 4u);
  EXPECT_EQ(ml(h)->leaders[3], (std::vector<V3>{{3, 3, 0}}));

  type("mleaderedit");
  enter();
  EXPECT_FALSE(s.running);
}

// A pick with no leader line to remove is only a message: a script goes on picking.
TEST_F(MleaderEditTyped, NoLeaderToRemoveLetsScriptGoOn) {
  mleader({}, {50, 5, 0});
  const doc::Handle h = mleader({{{0, 0, 0}}}, {10, 5, 0});
  set_selection(s, {});
  ScriptWatch watch(s, true);
  // The multileader without leader lines picked by its landing, then a point to remove at.
  EXPECT_TRUE(run_script(s, "mleaderedit.remove\n50,5\n0,0\n\n").has_value());
  EXPECT_FALSE(watch.take_refusal());
  EXPECT_EQ(last_echo(), "0 leader(s) removed.");
  // The line from (0,0) belongs to the other multileader, so the script's 0,0 leaves it alone.
  EXPECT_EQ(ml(h)->leaders.size(), 1u);
}

TEST_F(MleaderEditTyped, RemovesTheNearestLineAndSwitchesOnlyWhenFree) {
  const doc::Handle h = mleader({{{0, 0, 0}}, {{0, 10, 0}}}, {10, 5, 0});
  const doc::Handle bare = mleader({}, {10, 5, 0});
  type("mleaderedit");
  input(CommandInput::handles({h}));
  type("r");
  EXPECT_EQ(prompt_line(), "Specify leaders to remove or [Add leaders]:");
  // One unit from the arrowhead at (0,10) and nine from the one at (0,0), so the second line goes.
  click(0, 9);
  EXPECT_EQ(ml(h)->leaders, (std::vector<std::vector<V3>>{{{0, 0, 0}}}));
  enter();
  EXPECT_EQ(last_echo(), "1 leader(s) removed.");

  type("mleaderedit.remove");
  input(CommandInput::handles({bare}));
  // Started in its remove form the command offers no switch, so `a` leaves it removing.
  type("a");
  EXPECT_EQ(prompt_line(), "Specify leaders to remove:");
  click(0, 0);
  EXPECT_EQ(last_echo(), "No leader to remove.");
  enter();
  EXPECT_EQ(last_echo(), "0 leader(s) removed.");
}

TEST_F(MleaderEditTyped, ALockedMultileaderKeepsTheCommandAsking) {
  const doc::Handle h = mleader({{{0, 0, 0}}}, {10, 5, 0}, "L");
  lock_layer("L");
  type("mleaderedit.add");
  input(CommandInput::handles({h}));
  click(1, 1);
  EXPECT_EQ(last_echo(), "invalid parameters for `mleaderedit`: the multileader is on a locked layer");
  // The refused click neither ends the command nor adds a line; the arrowhead is asked for again.
  EXPECT_EQ(prompt_line(), "Specify leader arrowhead location:");
  EXPECT_EQ(ml(h)->leaders.size(), 1u);
}

struct MleaderAlignTyped : testing::MleaderFixture {
  doc::Handle at(double x, double y) { return mleader({{{x - 1, y - 1, 0}}}, {x, y, 0}); }
};

TEST_F(MleaderAlignTyped, SpacingAnswersAndAReferencePick) {
  const doc::Handle ref = at(0, 0), a = at(3, 4), b = at(7, -2);
  const doc::Handle t = add(doc::MText{});
  set_selection(s, {a, b});
  type("mleaderalign");
  EXPECT_EQ(prompt_line(), "Select multileader to align to or [Options]:");
  type("s");
  EXPECT_EQ(prompt_line(), "Specify spacing:");
  type("-1");
  // A refused number leaves the spacing prompt open, so the 2.5 typed next is read as the spacing.
  EXPECT_EQ(last_echo(), "Requires a non-negative number.");
  type("2.5");
  EXPECT_EQ(prompt_line(), "Select multileader to align to or [Options]:");
  pick(t);
  EXPECT_EQ(last_echo(), "Select a multileader.");
  pick(ref);
  EXPECT_EQ(prompt_line(), "Specify direction (first point):");
  click(0, 0);
  EXPECT_EQ(prompt_line(), "Specify direction (second point):");
  click(1, 0);
  EXPECT_EQ(last_echo(), "2 multileader(s) aligned.");
  EXPECT_FALSE(s.running);
  // Along x from the reference at (0,0), the landings fall at 1 × 2.5 and 2 × 2.5.
  EXPECT_EQ(ml(a)->landing, (V3{2.5, 0, 0}));
  EXPECT_EQ(ml(b)->landing, (V3{5, 0, 0}));
  EXPECT_TRUE(selection_handles(s).empty());
}

// A script names the reference by a point on it, as it names every other object.
TEST_F(MleaderAlignTyped, AScriptPicksTheReferenceByAPoint) {
  // The reference's leader runs from (-1,-1) to (0,0), so -0.5,-0.5 is its middle, while 50,50
  // meets nothing and is passed over without counting as a refusal.
  const doc::Handle ref = at(0, 0), a = at(30, 40);
  set_selection(s, {a});
  ScriptWatch watch(s, true);
  // The first point lies on the reference's leader line, the second on nothing.
  EXPECT_TRUE(run_script(s, "mleaderalign\n50,50\n-0.5,-0.5\n0,0\n1,0\n").has_value());
  EXPECT_FALSE(watch.take_refusal());
  EXPECT_EQ(last_echo(), "1 multileader(s) aligned.");
  EXPECT_EQ(ml(ref)->landing, (V3{0, 0, 0}));
  // With no spacing given, the landing is dropped onto the line through the reference: (30,40)
  // keeps its x and takes y = 0.
  EXPECT_EQ(ml(a)->landing, (V3{30, 0, 0}));
}

TEST_F(MleaderAlignTyped, ParallelAndDistribute) {
  const doc::Handle ref = mleader({{{0, 0, 0}}}, {0, 2, 0});
  const doc::Handle a = mleader({{{5, 0, 0}}}, {8, 4, 0});
  set_selection(s, {a});
  type("mleaderalign");
  type("p");
  pick(ref);
  EXPECT_EQ(prompt_line(), "Specify direction:");
  click(100, 100);
  EXPECT_EQ(last_echo(), "1 multileader(s) aligned.");
  // The leader from (5,0) to (8,4) is 5 long; turned to the reference's +y direction it ends at
  // (5,5). The tolerance allows for rounding.
  EXPECT_NEAR(ml(a)->landing.x, 5, 1e-12);
  EXPECT_NEAR(ml(a)->landing.y, 5, 1e-12);

  std::vector<doc::Handle> four = {at(1, 1), at(2, 2), at(3, 3), at(4, 4)};
  set_selection(s, four);
  type("mleaderalign");
  type("d");
  EXPECT_EQ(prompt_line(), "Specify first point or [Options]:");
  click(0, 0);
  click(0, 0);
  EXPECT_EQ(last_echo(), "invalid parameters for `mleaderalign`: the two points coincide");
  click(0, 0);
  click(0, 30);
  EXPECT_EQ(last_echo(), "4 multileader(s) aligned.");
  // The landings are spread from the first point to the second, so the last one selected ends on
  // the second.
  EXPECT_EQ(ml(four[3])->landing, (V3{0, 30, 0}));
}

struct MleaderCollectTyped : testing::MleaderFixture {
  doc::Handle boxed(double x) { return mleader({{{x, -3, 0}}}, {x, 0, 0}, "0", "BOX"); }
};

TEST_F(MleaderCollectTyped, WrapWidthAndTheCollectedMessage) {
  const doc::Handle a = boxed(0), b = boxed(5), c = boxed(10);
  set_selection(s, {a});
  type("mleadercollect");
  EXPECT_EQ(prompt_line(), "Specify collected multileader location or [Vertical/Horizontal/Wrap] <Horizontal>:");
  click(0, 0);
  // A single multileader is too few, which is reported when the location is clicked.
  EXPECT_EQ(last_echo(), "invalid parameters for `mleadercollect`: need two or more multileaders with block content");
  input(CommandInput::cancel());

  set_selection(s, {a, b, c});
  type("mleadercollect");
  type("w");
  EXPECT_EQ(prompt_line(), "Specify width:");
  // The width must be above zero, whereas the align command's spacing may be zero.
  type("0");
  EXPECT_EQ(last_echo(), "Requires a positive number.");
  type("2");
  click(20, 20);
  EXPECT_EQ(last_echo(), "3 multileader(s) collected.");
  EXPECT_FALSE(s.running);
  EXPECT_TRUE(selection_handles(s).empty());
  // The first multileader selected survives and holds one line from each of the three; c is gone
  // from the drawing.
  EXPECT_EQ(ml(a)->leaders.size(), 3u);
  EXPECT_FALSE(entity(c));
}

}  // namespace
}  // namespace quodra::engine
