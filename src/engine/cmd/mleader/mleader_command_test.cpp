// MLEADER at the command line: the order of the picks, the options menu, angle
// constraints, block content and the options kept for the next run.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/cmd/mleader/mleader_command.h"
#include "engine/cmd/mleader/mleader_test_support.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"

namespace quodra::engine {
namespace {

using testing::V3;

// The tests drive the command as a user would, by typed answers, clicks and Enter, and read back
// the prompt line, the last echo and the newest multileader. Some finish a drawing; others stop in
// the options menu and inspect the settings kept in the session. Because those settings outlive a
// run, a second run inside the same test starts from what the first one stored. The options helper
// opens the menu from the first point prompt and leaves it again, so it has to be called before
// any click.
struct MleaderTyped : testing::MleaderFixture {
  void options(std::initializer_list<std::string_view> answers) {
    type("o");
    for (std::string_view a : answers) type(a);
    type("x");
  }
};

TEST_F(MleaderTyped, TwoPicksAndATextMakeAMultileader) {
  type("mleader");
  EXPECT_EQ(prompt_line(), "Specify leader arrowhead location or [leader Landing first/Content first/Options] <Options>:");
  click(0, 0);
  EXPECT_EQ(prompt_line(), "Specify leader landing location:");
  click(10, 5);
  EXPECT_EQ(prompt_line(), "Enter leader text:");
  type("two words");
  ASSERT_FALSE(s.running);
  const doc::MLeader* m = last_mleader();
  ASSERT_TRUE(m && m->text);
  // The leader list holds the vertices up to the landing, which is kept apart: two picks give one
  // vertex and the landing.
  EXPECT_EQ(m->leaders, (std::vector<std::vector<V3>>{{{0, 0, 0}}}));
  EXPECT_EQ(m->landing, (V3{10, 5, 0}));
  EXPECT_DOUBLE_EQ(m->dogleg, 0.36);
  EXPECT_EQ(m->text->contents, "two words");
  // Several prompts were answered, yet the whole command is a single undo step.
  EXPECT_EQ(undo_steps(), 1u);
}

// A wrong answer in an option prompt ends a script at its line: the lines after it are
// not taken for answers, and nothing is drawn.
TEST_F(MleaderTyped, WrongOptionAnswersEndTheScript) {
  for (const auto& [script, line, message] : {
           std::tuple{"mleader\no\nm\n65\n2\nx\n0,0\n10,5\nnote\n", 4, "Requires an integer between 2 and 64."},
           std::tuple{"mleader\no\nf\nabc\n0\nx\n0,0\n10,5\nnote\n", 4, "Requires a valid angle."},
           std::tuple{"mleader\no\nwhat\nx\n0,0\n10,5\nnote\n", 3, "Invalid option keyword."},
       }) {
    ScriptWatch watch(s, true);
    EXPECT_TRUE(run_script(s, script).has_value());
    std::optional<ScriptRefusal> refused = watch.take_refusal();
    ASSERT_TRUE(refused) << script;
    EXPECT_EQ((std::pair{refused->line, refused->message}), (std::pair{std::size_t(line), std::string(message)}));
    EXPECT_EQ(last_mleader(), nullptr) << script;
    // The refusal leaves the command waiting at its prompt, so it is cancelled before the next
    // script starts.
    cancel_command(s);
  }
}

TEST_F(MleaderTyped, MaxpointsAsksForBendsAndRefusesOutOfRangeCounts) {
  type("mleader");
  type("o");
  type("m");
  // The values just below and just above the range, and a number that is not whole.
  for (const char* bad : {"1", "65", "2.5"}) {
    type(bad);
    EXPECT_EQ(last_echo(), "Requires an integer between 2 and 64.") << bad;
  }
  type("+3");
  EXPECT_EQ(prompt_line(), "Enter an option or [Leader type/leader lAnding/Content type/Maxpoints/First angle/Second "
                           "angle/eXit options] <eXit options>:");
  type("x");
  click(0, 0);
  EXPECT_EQ(prompt_line(), "Specify next point:");
  click(5, 5);
  EXPECT_EQ(prompt_line(), "Specify leader landing location:");
  click(10, 5);
  type("A");
  const doc::MLeader* m = last_mleader();
  ASSERT_TRUE(m);
  // Three picks make two leader vertices, and the third becomes the landing.
  EXPECT_EQ(m->leaders[0].size(), 2u);
  EXPECT_EQ(s.mleader_settings.maxpoints, 3u);
}

TEST_F(MleaderTyped, FirstAngleTurnsTheFirstSegmentKeepingItsLength) {
  type("mleader");
  options({"f", "45"});
  click(0, 0);
  // A pick at 50 degrees and distance 10 snaps to 45 degrees with the distance kept, so both
  // coordinates become 10 * sqrt(0.5), about 7.07.
  const double a = 50 * std::numbers::pi / 180;
  click(10 * std::cos(a), 10 * std::sin(a));
  type("A");
  const doc::MLeader* m = last_mleader();
  ASSERT_TRUE(m);
  EXPECT_NEAR(m->landing.x, 10 * std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(m->landing.y, 10 * std::sqrt(0.5), 1e-9);

  type("mleader");
  type("o");
  type("f");
  type("-5");
  EXPECT_EQ(last_echo(), "Requires a valid angle.");
}

TEST_F(MleaderTyped, LandingFirstAndContentFirstReverseThePicks) {
  type("mleader");
  type("l");
  EXPECT_EQ(prompt_line(), "Specify leader landing location or [leader arrowHead first/Content first/Options] <Options>:");
  click(10, 0);
  EXPECT_EQ(prompt_line(), "Specify leader arrowhead location:");
  click(0, 0);
  type("A");
  const doc::MLeader* m = last_mleader();
  ASSERT_TRUE(m);
  // The arrowhead was clicked second but comes first in the leader, and the first click became the
  // landing.
  EXPECT_EQ(m->leaders[0][0], (V3{0, 0, 0}));
  EXPECT_EQ(m->landing, (V3{10, 0, 0}));

  type("mleader");
  type("c");
  click(10, 0);
  // The text is asked for after a single pick, and the next pick then ends the command without
  // asking again.
  EXPECT_EQ(prompt_line(), "Enter leader text:");
  type("first");
  click(0, 0);
  ASSERT_FALSE(s.running);
  m = last_mleader();
  ASSERT_TRUE(m && m->text);
  EXPECT_EQ(m->text->contents, "first");
  EXPECT_EQ(m->landing, (V3{10, 0, 0}));
}

TEST_F(MleaderTyped, NoLeaderWithABlockIsPlacedByOnePick) {
  type("mleader");
  type("o");
  type("c");
  type("b");
  type("nothere");
  EXPECT_EQ(last_echo(), "Block \"nothere\" not found.");
  EXPECT_EQ(prompt_line(), "Enter block name:");
  // Enter tries the kept name, which is not defined here, so the message differs from the one for
  // a typed name.
  enter();
  EXPECT_EQ(last_echo(), "Requires the name of a block defined in the drawing.");
  type("box");
  EXPECT_EQ(prompt_line(), "Specify block attachment or [Center extents/Insertion point] <Center extents>:");
  type("c");
  type("l");
  type("n");
  type("x");
  EXPECT_EQ(prompt_line(), "Specify location of the block or [Options] <Options>:");
  // With no leader line, one click both places the block and ends the command.
  click(4, 4);
  ASSERT_FALSE(s.running);
  const doc::MLeader* m = last_mleader();
  ASSERT_TRUE(m && m->block);
  EXPECT_TRUE(m->leaders.empty());
  EXPECT_EQ(m->dogleg, 0);
  // The unit box is centred on the pick, so its insertion point, the lower left corner, lies half
  // a unit back on each axis: 4 - 0.5 = 3.5.
  EXPECT_EQ(m->block->insert, (V3{3.5, 3.5, 0}));
}

TEST_F(MleaderTyped, AMissingKeptBlockGivesTextAndTheOptionsStoreIt) {
  s.mleader_settings.block_content = true;
  s.mleader_settings.block_name = "missing";
  s.mleader_settings.maxpoints = 0;  // starts as 2
  type("mleader");
  options({});  // passing through the options stores them
  click(0, 0);
  click(10, 5);
  EXPECT_EQ(prompt_line(), "Enter leader text:");
  type("T");
  ASSERT_FALSE(s.running);
  ASSERT_TRUE(last_mleader() && last_mleader()->text);
  EXPECT_FALSE(s.mleader_settings.block_content) << "the options stored what this run used";
  EXPECT_EQ(s.mleader_settings.block_name, "missing");

  // Without a pass through the options the stored choice stays, for a drawing that has it.
  s.mleader_settings.block_content = true;
  s.mleader_settings.block_name = "box";
  type("mleader");
  click(0, 0);
  click(10, 5);
  // Block content needs no text, so the second click finishes the command.
  ASSERT_FALSE(s.running);
  ASSERT_TRUE(last_mleader());
  EXPECT_TRUE(last_mleader()->block);
}

TEST_F(MleaderTyped, NothingIsDrawnWithoutLeaderOrContentOrAfterOnePick) {
  type("mleader");
  click(1, 1);
  // A single point makes no leader, so Enter ends the command quietly.
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_FALSE(last_mleader());

  type("mleader");
  options({"c", "n", "l", "n"});
  // The combination is refused only when the command tries to finish, after the location has been
  // picked.
  click(1, 1);
  EXPECT_EQ(last_echo(), "A multileader needs a leader line or content; nothing was drawn.");
  EXPECT_FALSE(s.running);
  EXPECT_FALSE(last_mleader());
}

TEST_F(MleaderTyped, WrongAnswersKeepThePrompt) {
  type("mleader");
  type("o");
  type("l");
  type("wavy");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  EXPECT_EQ(prompt_line(), "Select a leader type or [Straight/sPline/None] <Straight>:");
  // Enter leaves the submenu without picking a type and shows the options menu again.
  enter();
  EXPECT_EQ(prompt_line().substr(0, 15), "Enter an option");
}

TEST_F(MleaderTyped, TheNextRunStartsWithTheLastRunsOptions) {
  type("mleader");
  type("l");
  options({"l", "p", "a", "n", "m", "4", "s", "30"});
  // Cancelling does not undo the options, because each answer was stored as it was given.
  input(CommandInput::cancel());
  EXPECT_FALSE(s.running);
  const MleaderSettings& kept = s.mleader_settings;
  EXPECT_EQ(kept.order, MleaderOrder::LandingFirst);
  EXPECT_EQ(kept.leader_type, MleaderLeaderType::Spline);
  EXPECT_FALSE(kept.use_landing);
  EXPECT_EQ(kept.maxpoints, 4u);
  EXPECT_NEAR(kept.second_angle, std::numbers::pi / 6, 1e-12);

  type("mleader");
  EXPECT_EQ(prompt_line().substr(0, 31), "Specify leader landing location");
  click(10, 0);
  click(5, 0);
  // This segment falls under the 30 degree second constraint, but its direction of 180 degrees is
  // already 6 * 30, so the point stays in place.
  click(0, 0);
  EXPECT_EQ(prompt_line(), "Specify leader arrowhead location:");
  // Three of the four allowed points are set, and Enter closes the leader early.
  enter();
  EXPECT_EQ(prompt_line(), "Enter leader text:");
  type("A");
  const doc::MLeader* m = last_mleader();
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->spline);
  EXPECT_EQ(m->dogleg, 0);
  EXPECT_EQ(m->leaders[0].size(), 2u);
}

}  // namespace
}  // namespace quodra::engine
