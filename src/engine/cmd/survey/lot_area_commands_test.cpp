/*
 * Plays the two lot dialogues as a user would type them and checks prompts, echoed messages and
 * the number of entities drawn. The scale reader and the keyword test are also called directly, on
 * a session of their own. Since the scale belongs to the session, steps within a test build on
 * each other and their order matters.
 */
#include "engine/cmd/survey/lot_area_commands.h"

#include <gtest/gtest.h>

#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

struct TypedLots : testing::SessionFixture {
  doc::Handle square(double x, double y, double side) {
    doc::LwPolyline pl;
    for (geom::Vec2 p : {geom::Vec2{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}) pl.vertices.push_back({p});
    pl.closed = true;
    return add(pl);
  }
  std::size_t texts_on_area_layer() {
    std::size_t n = 0;
    drawing().model.for_each([&](const doc::Entity& e) { n += e.common.layer == "SURVEY-AREA"; });
    return n;
  }
  // Gives an empty text when no command is running, so a test can ask at any time.
  std::string prompt_text() { return s.running ? s.running->command->prompt(s).text : ""; }
  bool running() { return s.running.has_value(); }
};

TEST(SurveyScaleAnswers, TypedScalesAndKeywords) {
  Session session = new_session();
  EXPECT_EQ(current_survey_scale(session), 500);
  struct Case {
    const char* typed;
    bool ok;
    double scale_after;
  };
  // The cases share one session and run in order: after a refusal the expected scale is the one
  // the last good answer left, which is 1250.5 for four cases in a row.
  for (const Case& c : {Case{" 1: 250 ", true, 250}, Case{"1250.5", true, 1250.5}, Case{"0", false, 1250.5},
                        Case{"abc", false, 1250.5}, Case{"1000001", false, 1250.5}, Case{"1:nan", false, 1250.5},
                        Case{"1000000", true, 1000000}}) {
    auto r = read_scale_answer(session, CommandInput::text(c.typed));
    EXPECT_EQ(r.has_value(), c.ok) << c.typed;
    if (!r) {
      EXPECT_EQ(r.error().text(), "Enter a scale 1:n with n from 1 to 1000000.");
    }
    EXPECT_EQ(session.survey_scale, c.scale_after) << c.typed;
  }
  // Enter is a valid answer that changes nothing.
  EXPECT_TRUE(read_scale_answer(session, CommandInput::enter()));
  EXPECT_EQ(session.survey_scale, 1000000);
  for (const char* word : {"s", " Scale ", "SCALE"}) EXPECT_TRUE(is_scale_keyword(CommandInput::text(word))) << word;
  for (const char* word : {"sc", "x", ""}) EXPECT_FALSE(is_scale_keyword(CommandInput::text(word))) << word;
  // Zero is no usable scale, so the prompt must fall back to 500.
  Prompt p = with_scale_option(new_prompt("Select objects", false, false, false, true, true), 0);
  EXPECT_EQ(p.text, "Select objects (scale 1:500)");
  EXPECT_EQ(p.keywords, std::vector<std::string>{"Scale"});
}

TEST_F(TypedLots, LotAreaWithScaleOptionAndPreselection) {
  const doc::Handle lot = square(0, 0, 40);
  type("LOTAREA");
  EXPECT_EQ(prompt_text(), "Select objects (scale 1:500)");
  type("S");
  EXPECT_EQ(prompt_text(), "Specify the drawing scale 1:n");
  type("abc");
  EXPECT_EQ(last_echo(), "Enter a scale 1:n with n from 1 to 1000000.");
  type("1:250");
  EXPECT_EQ(prompt_text(), "Select objects (scale 1:250)");
  input(CommandInput::handles({lot}));
  enter();
  EXPECT_FALSE(running());
  // The 40 by 40 square is 1600 sq m, and 1600 / 10000 gives 0.16 ha.
  EXPECT_EQ(last_echo(), "Labelled 1 lot, 1,600.00 sq m (0.1600 ha, 0.3954 ac) in all; text for 1:250");
  // Each lot gets three texts: square metres, hectares and acres. The second lot below brings the
  // count to six.
  EXPECT_EQ(texts_on_area_layer(), 3u);
  EXPECT_TRUE(doc().selection.empty());

  // Chosen before the command starts: labelled without a prompt, at the kept scale.
  set_selection(s, {square(100, 0, 10)});
  type("LOTAREA");
  EXPECT_FALSE(running());
  EXPECT_EQ(last_echo(), "Labelled 1 lot, 100.00 sq m (0.0100 ha, 0.0247 ac) in all; text for 1:250");
  EXPECT_EQ(texts_on_area_layer(), 6u);
}

TEST_F(TypedLots, AreaTableAsksForItsCornerAndKeepsLotsAfterText) {
  const doc::Handle a = square(0, 0, 40), b = square(50, 0, 10);
  const std::size_t before = model_count();
  type("AREATABLE");
  input(CommandInput::handles({a, b}));
  enter();
  // The lots are 40 * 40 and 10 * 10, hence the total of 1,700 further down.
  EXPECT_EQ(prompt_text(), "Specify table location (scale 1:500)");
  type("here");
  EXPECT_EQ(last_echo(), "Point or option keyword required.");
  EXPECT_TRUE(running());
  click(100, 100);
  EXPECT_FALSE(running());
  EXPECT_EQ(last_echo(), "Lot area table: 2 lots, 1,700.00 sq m (0.1700 ha, 0.4201 ac) in all");
  EXPECT_GT(model_count(), before + 2);  // the table's lines and texts and two tags

  // Enter at the corner prompt ends without a table; a refused selection is reported.
  const std::size_t after = model_count();
  type("AREATABLE");
  input(CommandInput::handles({a}));
  // The first Enter closes the selection, the second answers the corner prompt and ends the
  // command.
  enter();
  enter();
  EXPECT_FALSE(running());
  EXPECT_EQ(model_count(), after);
  type("AREATABLE");
  input(CommandInput::handles({line(0, 0, 5, 5)}));
  enter();
  // The one extra entity is the line that the test itself added; the refused selection draws
  // nothing.
  EXPECT_EQ(model_count(), after + 1);
}

}  // namespace
}  // namespace quodra::engine
