/*
 * Plays the LONGSECTION and CROSSSECTION commands as typed conversations, after a table of cases
 * for the function that reads their option answers. The fixture adds one sloping ground face to
 * the session, and the tests then draw a road, select it, type keywords and values, and click a
 * place. Between steps they look at the last echo, the prompt, the preview at a cursor position,
 * the number of objects in the model and the number of undo steps. The order of the typed lines
 * matters, because each answer goes to whatever question the running command is asking at that
 * moment.
 */
#include "engine/cmd/survey/section_commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

// Runs each text through read_section_option with the stage that decides its rule. The same text
// can pass at one stage and fail at another: "0" is a valid Left width but is refused as an
// Interval, a Step or a scale.
TEST(SectionOption, ReadsScalesLengthsAndLevels) {
  using S = SectionStage;
  const std::string scale = "Enter a scale 1:n with n from 1 to 100000.";
  const std::string length = "Enter a length above zero, in metres.";
  const std::string level = "Enter a datum level, such as 20, or Auto.";
  const std::string width = "Enter a width of zero or more, in metres.";
  struct Case {
    S stage;
    std::string_view text;
    // Holds either the number read or the exact message shown to the user, so a refusal with the
    // wrong wording fails too.
    std::expected<double, std::string> want;
  };
  // The scale cases sit on both ends of the range: 1 and 100000 pass, while 0.5, 0 and 200000 are
  // refused. Spaces around the text or after the colon are tolerated, and a bare 500 means the
  // same as 1:500.
  const Case cases[] = {
      {S::Hscale, " 1:500 ", 500},         {S::Hscale, "1: 250", 250},
      {S::Vscale, "500", 500},             {S::Hscale, "1", 1},
      {S::Hscale, "100000", 100000},       {S::Hscale, "1:0.5", std::unexpected(scale)},
      {S::Vscale, "0", std::unexpected(scale)}, {S::Hscale, "200000", std::unexpected(scale)},
      {S::Hscale, "5'", std::unexpected(scale)}, {S::Hscale, "", std::unexpected(scale)},
      {S::Interval, "25", 25},             {S::Interval, "0", std::unexpected(length)},
      {S::Interval, "-5", std::unexpected(length)}, {S::Interval, "2e9", std::unexpected(length)},
      {S::Datum, "12.5", 12.5},            {S::Datum, "-3", -3},
      {S::Datum, "abc", std::unexpected(level)},
      {S::Left, "0", 0},                   {S::Right, "-1", std::unexpected(width)},
      {S::Step, "0", std::unexpected(length)},
  };
  // Two expected values are equal when both hold equal numbers or both hold equal errors, so one
  // comparison covers accepted and refused cases. The text is streamed to show which row failed.
  for (const Case& c : cases) EXPECT_EQ(read_section_option(c.stage, c.text), c.want) << c.text;
}

// Supplies the ground under the roads used below. The face is itself a model object, so the model
// counts in these tests start from one before any road is drawn.
struct TypedSections : testing::SessionFixture {
  void SetUp() override {
    SessionFixture::SetUp();
    // Ground rising with x over (0, 0)–(100, 20): level 20 + x / 10.
    add(doc::Face3d{{{{0, 0, 20}, {100, 0, 30}, {100, 20, 30}, {0, 20, 20}}}}, "SURVEY-TIN");
  }
  bool running() { return s.running.has_value(); }
  // Searches the whole history, for lines that may no longer be the last echo when the test looks.
  bool echoed(std::string_view line) { return std::find(s.history.begin(), s.history.end(), line) != s.history.end(); }
  // The outline following the cursor: its corners' box, or none.
  std::optional<std::pair<geom::Vec2, geom::Vec2>> outline(geom::Vec2 cursor) {
    // A command must be running here, since s.running is dereferenced without a check. Tests that
    // call this after a step that could end the command assert running() first or rely on the
    // question still being open.
    const auto shapes = s.running->command->preview(s, cursor);
    if (shapes.size() != 1) return std::nullopt;
    const auto* pl = shapes[0].get_if<doc::LwPolyline>();
    // Anything but one closed polyline of four vertices counts as no outline, so vertices 0 and 2
    // are opposite corners of the box.
    if (!pl || !pl->closed || pl->vertices.size() != 4) return std::nullopt;
    return std::pair{pl->vertices[0].p, pl->vertices[2].p};
  }
};

// Follows one long section from its settings through refused and accepted answers to the finished
// drawing, then compares the previewed size with that of the direct call.
TEST_F(TypedSections, OptionsThenTheOutlineThenTheDrawing) {
  const doc::Handle road = line(0, 10, 100, 10);
  // Selecting the road before typing the command lets it take the road as its alignment and go
  // straight to the placing question, which is why an outline is available at once.
  set_selection(s, {road});
  type("LONGSECTION");
  ASSERT_TRUE(running());
  EXPECT_EQ(last_echo(), "Settings: H 1:1000, V 1:100, a station every 20 m, datum Auto");
  EXPECT_EQ(s.running->command->highlighted(s), std::vector<doc::Handle>{road});
  const auto first = outline({5, 7});
  ASSERT_TRUE(first);
  // The first corner is exactly the cursor position, so the section is placed by that corner.
  EXPECT_EQ(first->first, (geom::Vec2{5, 7}));

  // A bare number is no answer while the command waits for a place or a keyword. It is refused,
  // and the command carries on.
  type("25");
  EXPECT_EQ(last_echo(), "Point or option keyword required.");
  type("Hscale");
  EXPECT_FALSE(outline({0, 0}));  // no outline while an option is asked
  type("1:0.5");
  EXPECT_EQ(last_echo(), "Enter a scale 1:n with n from 1 to 100000.");
  // The refused 1:0.5 left the scale question open, so this line answers it without typing Hscale
  // again.
  type("1:500");
  const auto wider = outline({0, 0});
  ASSERT_TRUE(wider);
  // The first outline was taken with the cursor at x = 5, so subtracting 5 turns its far corner
  // into a width from the cursor. The 1:500 outline, taken at x = 0, must have the smaller width
  // in drawing units.
  EXPECT_LT(wider->second.x, first->second.x - 5);  // twice the scale: a wider sheet
  type("Datum");
  type("12.5");
  type("Datum");
  type("Auto");
  EXPECT_EQ(outline({0, 0}), wider);  // back to the datum below the ground
  type("Datum");
  type("abc");
  EXPECT_EQ(last_echo(), "Enter a datum level, such as 20, or Auto.");
  // The datum question survived the refusal of "abc", so 12.5 is taken as its answer.
  type("12.5");
  const auto shown = outline({0, 0});
  ASSERT_TRUE(shown);
  // The two objects are the ground face and the road.
  EXPECT_EQ(model_count(), 2u);  // nothing drawn before the place is picked

  click(0, -100);
  EXPECT_FALSE(running());
  // With the default interval of 20 m over a 100 m road, the stations are 0, 20, 40, 60, 80 and
  // 100, which makes six.
  EXPECT_EQ(last_echo(), "Long section drawn: 0+000.000 to 0+100.000, 6 stations, datum 12.500");
  // All the lines and texts of the section must go into one undo step, so that a single undo
  // removes the whole sheet.
  EXPECT_EQ(undo_steps(), 1u);
  // The outline was the size of the sheet drawn.
  auto call_result = call("longsection", Json{{"alignment", hex(road)}, {"at", {0, -300}}, {"hscale", 500}, {"datum", 12.5}});
  // The call repeats the typed scale and datum at another place and leaves the vertical scale at
  // its default. Its width and height can therefore be compared with the outline, because the size
  // does not depend on the position.
  ASSERT_TRUE(call_result);
  EXPECT_DOUBLE_EQ(shown->second.x - shown->first.x, (*call_result)["width"].get<double>());
  EXPECT_DOUBLE_EQ(shown->second.y - shown->first.y, (*call_result)["height"].get<double>());
}

// While an outline shows, a setting whose section cannot be laid out is refused: the old
// value, the outline and the question stay.
TEST_F(TypedSections, ASettingWithoutASectionIsRefusedWhileAnOutlineShows) {
  const doc::Handle road = line(0, 10, 100, 10);
  set_selection(s, {road});
  type("LONGSECTION");
  const auto shown = outline({0, 0});
  ASSERT_TRUE(shown);
  type("Interval");
  // A positive length passes the option reader, but a station every 0.01 m along 100 m would need
  // about 10,000 stations, above the limit of 2000.
  type("0.01");
  ASSERT_TRUE(running());
  EXPECT_TRUE(last_echo().find("a long section with a station every 0.01 m") != std::string::npos) << last_echo();
  EXPECT_EQ(s.running->command->prompt(s).text, "Station interval in metres");
  type("25");
  // Going from 20 m to 25 m changes the stations but not the extent of the sheet, so the outline
  // stays equal to the earlier one.
  EXPECT_EQ(outline({0, 0}), shown);
  click(0, -100);
  // Stations at 0, 25, 50, 75 and 100 make five. The automatic datum is the lowest ground level,
  // 20, rounded down to a metre and lowered by 1 m, giving 19.
  EXPECT_EQ(last_echo(), "Long section drawn: 0+000.000 to 0+100.000, 5 stations, datum 19.000");
}

// A selection of two objects is refused without ending the command, which then asks for the
// alignment. Enter later means "done selecting" at that question and "leave" at the placing
// question.
TEST_F(TypedSections, OneAlignmentOnlyAndEnterLeaves) {
  const doc::Handle a = line(0, 10, 100, 10), b = line(0, 5, 100, 5);
  set_selection(s, {a, b});
  type("LONGSECTION");
  EXPECT_EQ(last_echo(), "2 objects selected: select one alignment");
  ASSERT_TRUE(running());
  pick(a, {50, 10});
  enter();
  ASSERT_TRUE(running());
  // Looks through the history because the settings line need not be the last echo at this point.
  EXPECT_TRUE(echoed("Settings: H 1:1000, V 1:100, a station every 20 m, datum Auto"));
  enter();
  EXPECT_FALSE(running());
  // The ground face and two roads are still the only objects, and no undo step exists, so leaving
  // at the placing question has no trace in the drawing.
  EXPECT_EQ(model_count(), 3u);
  EXPECT_EQ(undo_steps(), 0u);
}

// Checks the preview of several sections at once, then a pair of settings that are valid singly
// but not together.
TEST_F(TypedSections, CrossSectionsShowTheirGridThenDraw) {
  const doc::Handle road = line(0, 10, 100, 10);
  set_selection(s, {road});
  type("CROSSSECTION");
  ASSERT_TRUE(running());
  EXPECT_EQ(last_echo(), "Settings: H 1:200, V 1:100, a section every 20 m, 15 m left and 15 m right, offsets every 5 m");
  const auto shown = s.running->command->preview(s, {1000, 500});
  // Sections at 0, 20, 40, 60, 80 and 100 give one outline each.
  ASSERT_EQ(shown.size(), 6u);  // both ends and every 20 m
  const auto* first = shown[0].get_if<doc::LwPolyline>();
  EXPECT_EQ(first->vertices[0].p.x, 1000);
  EXPECT_LE(first->vertices[2].p.y, 500);  // below the cursor, the first section's top-left corner

  type("Left");
  // Zero on the left is accepted because 15 m still remain on the right. Zero on the right as well
  // would leave a total width of 0, below the 0.01 m needed, so that second answer is the one
  // refused.
  type("0");
  type("Right");
  type("0");
  EXPECT_EQ(last_echo(), "a cross section needs some width: `left` and `right` together must be at least 0.01 m");
  // The question for the right width is still open after the refusal, so 10 answers it and the
  // strip runs from 0 m left to 10 m right.
  type("10");
  EXPECT_EQ(model_count(), 2u);
  click(1000, 500);
  EXPECT_FALSE(running());
  // Only the start of the message is compared, so text after the count may vary.
  EXPECT_TRUE(last_echo().starts_with("6 cross sections drawn")) << last_echo();
  EXPECT_EQ(undo_steps(), 1u);
}

}  // namespace
}  // namespace quodra::engine
