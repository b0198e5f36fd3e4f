/*
 * Plays the typed survey commands the way a user would, feeding words, Enter, picks and clicks
 * into one session and checking the echoes, whether the command still waits, and what the drawing
 * then holds. Each test starts from a three-point file written by the fixture. The steps within a
 * test build on one another: the surface that TINCREATE draws is what SURFACEAREA, LEVELAT and
 * SURVEYVOLUME then measure, so their order matters. Refused answers are checked in the middle of
 * a command, because the question must stay open for the right answer that follows.
 */
#include "engine/cmd/survey/survey_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/script_watch.h"

namespace quodra::engine {
namespace {

// The three file points lie on the plane level = 30 + 0.1(x - 10) + 0.2(y - 20), which the levels
// and areas expected below follow from.
struct TypedSurvey : testing::SessionFixture {
  std::filesystem::path file;
  void SetUp() override {
    SessionFixture::SetUp();
    // The process id keeps test processes that run at the same time from overwriting each other's
    // file.
    file = std::filesystem::temp_directory_path() / ("typed_survey_" + std::to_string(::getpid()) + ".txt");
    // The temporary stream closes at the end of this statement, so the lines are on disk before a
    // command reads them.
    std::ofstream(file) << "1,10,20,30\n2,20,20,31\n3,10,30,32\n";
  }
  void TearDown() override { std::filesystem::remove(file); }
  std::size_t count_kind(doc::KindTag tag) {
    std::size_t n = 0;
    drawing().model.for_each([&](const doc::Entity& e) { n += e.kind.tag() == tag; });
    return n;
  }
  bool running() { return s.running.has_value(); }
};

TEST_F(TypedSurvey, ImportAsksForTheFileThenTheOrder) {
  type("SURVEYIMPORT");
  // The quotes and outer blanks must be stripped for the file to be found; the command still
  // running shows that it went on to the column order.
  type("  \"" + file.string() + "\"  ");
  ASSERT_TRUE(running()) << ::testing::PrintToString(s.history);
  type("XYZ");
  EXPECT_TRUE(running());
  EXPECT_NE(std::find(s.history.begin(), s.history.end(),
                      "Enter one of PENZD, PNEZD, ENZ, NEZ, PENZ, PNEZ, ENZD, NEZD."),
            s.history.end());
  // Order names are accepted in lower case. PENZ fits the file's four columns: number, easting,
  // northing, level.
  type("penz");
  EXPECT_FALSE(running());
  EXPECT_EQ(count_kind(doc::KindTag::Point), 3u);
  EXPECT_EQ(count_kind(doc::KindTag::Text), 3u);
  EXPECT_EQ(last_echo(), "Imported 3 survey points on layer SURVEY-POINTS");
  // The points and their labels together make one undo step.
  EXPECT_EQ(undo_steps(), 1u);

  type("SURVEYIMPORT");
  // Enter at the file question ends the command and adds no undo step.
  enter();
  EXPECT_FALSE(running());
  EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(TypedSurvey, GroundSurfaceThenItsArea) {
  type("SURVEYIMPORT");
  type(file.string());
  enter();
  std::vector<doc::Handle> points;
  drawing().model.for_each([&](const doc::Entity& e) {
    if (e.kind.is<doc::Point>()) points.push_back(e.handle);
  });
  type("TINCREATE");
  // Only two of the three points, one short of a triangle.
  input(CommandInput{CommandInput::Handles{{points[0], points[1]}}});
  enter();
  EXPECT_TRUE(running());  // two points: refused, and the user selects again
  input(CommandInput{CommandInput::Handles{points}});
  enter();
  ASSERT_TRUE(running());
  // Zero is refused as an edge limit, and NONE is the answer that sets no limit.
  type("0");
  EXPECT_EQ(last_echo(), "Enter a length above zero, in metres, or press Enter for none.");
  type("NONE");
  EXPECT_FALSE(running());
  EXPECT_EQ(last_echo(), "Ground surface on layer SURVEY-TIN: 1 triangle from 3 points");
  EXPECT_EQ(count_kind(doc::KindTag::Face3d), 1u);

  doc::LwPolyline square;
  // A unit square inside the triangle, with one corner on the first survey point. Its sloped area
  // is 1 × sqrt(1 + 0.1² + 0.2²) = 1.0247, echoed as 1.02.
  for (geom::Vec2 p : {geom::Vec2{10, 20}, {11, 20}, {11, 21}, {10, 21}}) square.vertices.push_back({p});
  square.closed = true;
  const doc::Handle boundary = add(square);
  // Empties the selection so that the boundary comes from the pick below.
  set_selection(s, {});
  type("SURFACEAREA");
  pick(boundary, {10.5, 20});
  enter();
  EXPECT_FALSE(running());
  EXPECT_EQ(last_echo(), "Plan area 1.00 sq m (0.0001 ha, 0.0002 ac); sloped ground area 1.02 sq m (0.0001 ha, 0.0003 ac)");
  type("LEVELAT");
  type("here");
  EXPECT_EQ(last_echo(), "Point or option keyword required.");
  // The click falls on the first survey point, so the level is exactly 30. Labelling starts on, so
  // this click also leaves a marker and its label.
  click(10, 20);
  EXPECT_EQ(last_echo(), "Level = 30.000");
  // The keyword opens a Yes or No question; a refused answer leaves it open, and "n" turns
  // labelling off for the clicks after it.
  type("Label");
  type("maybe");
  EXPECT_EQ(last_echo(), "Enter Yes or No.");
  type("n");
  click(100, 100);
  EXPECT_EQ(last_echo(), "(100.000, 100.000) is outside the ground surface on layer SURVEY-TIN");
  enter();
  EXPECT_FALSE(running());
  std::size_t markers = 0;
  drawing().model.for_each([&](const doc::Entity& e) { markers += e.common.layer == "SURVEY-LEVELS"; });
  EXPECT_EQ(markers, 2u);  // the first level only, with its label

  type("SURVEYVOLUME");
  input(CommandInput::handles({boundary}));
  enter();
  ASSERT_TRUE(running());
  // Neither an empty answer nor one beyond the range ends the command; both bring the same message
  // and the question stays.
  enter();
  EXPECT_EQ(last_echo(), "Enter the formation level (m), a number within ±1e9.");
  type("2e9");
  EXPECT_EQ(last_echo(), "Enter the formation level (m), a number within ±1e9.");
  // The square's ground runs from 30 to 30.3, all above 29, so there is only cut: a mean depth of
  // 1.15 m over 1 sq m.
  type("29");
  EXPECT_TRUE(last_echo().starts_with("Cut ")) << last_echo();
  type("perhaps");
  EXPECT_EQ(last_echo(), "Enter Yes or No.");
  type("yes");
  const std::filesystem::path csv = file.parent_path() / ("typed_volume_" + std::to_string(::getpid()) + ".csv");
  type(csv.string());
  EXPECT_FALSE(running());
  EXPECT_EQ(last_echo(), "Saved the figures to " + csv.string());
  std::ifstream figures(csv);
  std::string first;
  std::getline(figures, first);
  EXPECT_FALSE(first.empty());
  // TearDown removes only the points file, so the CSV is removed here.
  std::filesystem::remove(csv);

  type("SURFACEAREA");
  enter();
  EXPECT_FALSE(running());
  EXPECT_EQ(last_echo(), "0 objects selected: select one boundary");
  // Not exactly one boundary is refused as a script running it sees, and the command ends.
  const doc::Handle second = add(square);
  // The watch has to exist before the command runs for the refusal to be caught.
  ScriptWatch watch(s, true);
  type("SURFACEAREA");
  input(CommandInput::handles({boundary, second}));
  enter();
  EXPECT_FALSE(running());
  const std::optional<ScriptRefusal> refused = watch.take_refusal();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->message, "2 objects selected: select one boundary");
}

TEST_F(TypedSurvey, LevelInterpFromPointsAndTypedLevels) {
  // The level rises 10 over 10 m, so along this line the level is 10 + x.
  const doc::Handle a = add(doc::Point{{0, 0, 10}}), b = add(doc::Point{{10, 0, 20}});
  doc::Circle c;
  c.center = {10, 0, 0};
  c.radius = 0.2;
  const doc::Handle circle = add(c);
  type("LEVELINTERP");
  EXPECT_EQ(s.running->command->prompt(s).text, "Select first levelled point");
  input(CommandInput{CommandInput::Handles{{a, b}}});
  enter();
  EXPECT_EQ(last_echo(), "2 levelled points selected: select one");
  input(CommandInput{CommandInput::Handles{{a}}});
  enter();
  EXPECT_EQ(last_echo(), "First point (0.000, 0.000) at level 10.000");
  // A circle has no level: its centre is taken and its level asked for.
  input(CommandInput{CommandInput::Handles{{circle}}});
  enter();
  EXPECT_EQ(s.running->command->prompt(s).text, "Level of second point");
  type("high");
  EXPECT_EQ(last_echo(), "Enter a level, such as 25.340.");
  // "RL 20" is one answer: its blank does not split it into a refused "RL" and a "20".
  const auto refusals = [&] { return std::ranges::count(s.history, std::string("Enter a level, such as 25.340.")); };
  // The refusal of "high" is already in the history, so the count is compared with this one and
  // not with zero.
  const auto refused_before = refusals();
  type("RL 20");
  EXPECT_EQ(last_echo(), "Second point (10.000, 0.000) at level 20.000");
  EXPECT_EQ(refusals(), refused_before);
  type("0");
  EXPECT_EQ(last_echo(), "Enter a spacing above zero, in metres, or Pick.");
  // A 10 m line at 2.5 m gets marks at 2.5, 5 and 7.5; the two ends already have levels and are
  // not marked again.
  type("2.5");
  EXPECT_FALSE(running());
  EXPECT_EQ(last_echo(), "Placed 3 levelled points on layer SURVEY-LEVELS between levels 10.000 and 20.000, every 2.5 m");

  type("LEVELINTERP");
  input(CommandInput{CommandInput::Handles{{a}}});
  enter();
  input(CommandInput{CommandInput::Handles{{b}}});
  enter();
  input(CommandInput::keyword("Pick"));
  click(20, 0);
  EXPECT_EQ(last_echo(), "That point is beyond the ends of the line between the two levelled points.");
  // The point is projected square onto the line, to (5, 0), halfway between levels 10 and 20.
  click(5, 3);
  EXPECT_EQ(last_echo(), "Level = 15.000");
  type("x");
  EXPECT_EQ(last_echo(), "Point required.");
  enter();
  EXPECT_FALSE(running());
}

}  // namespace
}  // namespace quodra::engine
