/*
 * Checks the wording of the export messages, then runs SURVEYEXPORT as typed input, looking at the
 * current prompt, the echoed history and the file written. Every typed line answers the prompt
 * left by the one before, so the order of the steps matters. Files go to a directory that the
 * fixture creates before a typed test and removes after it.
 */
#include "engine/cmd/survey/survey_export_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

struct TypedSurveyExport : testing::SessionFixture {
  std::filesystem::path dir;
  void SetUp() override {
    SessionFixture::SetUp();
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir = std::filesystem::temp_directory_path() / ("typed_survey_export_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // An empty string means that no command is running, since there is then no prompt to ask for.
  std::string prompt_text() { return s.running ? s.running->command->prompt(s).text : ""; }
  // `from` is a history size taken earlier, so the result holds just the lines echoed after that
  // moment.
  std::vector<std::string> echoes_since(std::size_t from) {
    return {s.history.begin() + std::ptrdiff_t(from), s.history.end()};
  }
  std::string read(const std::filesystem::path& p) {
    std::stringstream text;
    text << std::ifstream(p).rdbuf();
    return text.str();
  }
};

TEST(SurveyExportPhrases, CountsAndLeftOut) {
  EXPECT_EQ(survey_point_count_phrase(0), "0 points");
  EXPECT_EQ(survey_point_count_phrase(1), "1 point");
  EXPECT_EQ(survey_point_count_phrase(2), "2 points");
  EXPECT_EQ(survey_left_out_message(3),
            "3 points left out: a coordinate or level isn't a number within ±1e9, which SURVEYIMPORT couldn't read back.");
}

TEST_F(TypedSurveyExport, PreviewOrderAndFile) {
  std::vector<doc::Handle> points;
  for (int i = 0; i < 12; ++i) points.push_back(add(doc::Point{{double(i), 0, 10.0 + i}}));
  points.push_back(line(0, 0, 1, 1));  // no level
  set_selection(s, points);
  type("SURVEYEXPORT");
  EXPECT_EQ(last_echo(), "1 object had no level and was left out.");
  EXPECT_EQ(prompt_text(), "Column order?");
  type("XYZ");
  EXPECT_EQ(last_echo(), "Enter one of PENZD, PNEZD, ENZ, NEZ, PENZ, PNEZ, ENZD, NEZD.");
  const std::size_t from = s.history.size();
  type("nezd");
  const std::vector<std::string> preview = echoes_since(from);
  // Ten lines for twelve points: the heading, eight rows and the line that counts the other four.
  ASSERT_EQ(preview.size(), 10u);
  EXPECT_EQ(preview.front(), "12 points to write:");
  // NEZD puts the northing before the easting. The description is empty, so the row ends in a
  // comma.
  EXPECT_EQ(preview[1], "0.000,0.000,10.000,");
  EXPECT_EQ(preview.back(), "… and 4 more");
  EXPECT_EQ(prompt_text(), "Enter file name");
  const auto path = dir / "pts.txt";
  // The name is typed without an extension, and the file is expected under `path`, with .txt
  // added.
  type((dir / "pts").string());
  EXPECT_FALSE(s.running.has_value());
  EXPECT_EQ(last_echo(), "Wrote 12 points to " + path.string());
  EXPECT_EQ(read(path).substr(0, 21), "0.000,0.000,10.000,\r\n");

  // An existing file is replaced only after Yes.
  set_selection(s, {points[0]});
  type("SURVEYEXPORT");
  // Enter alone takes the default order, whose first column is the number 1 seen in the file
  // below.
  enter();  // PENZD
  type(path.string());
  EXPECT_EQ(prompt_text(), "Replace it?");
  type("y");
  EXPECT_EQ(last_echo(), "Wrote 1 point to " + path.string());
  EXPECT_EQ(read(path), "1,0.000,0.000,10.000,\r\n");
}

TEST_F(TypedSurveyExport, NoLevelledPointSelectsAgain) {
  const doc::Handle plain = line(0, 0, 1, 1);
  const doc::Handle levelled = add(doc::Point{{0, 0, 5}});
  set_var("INSUNITS", std::int64_t{4});  // millimetres: the units note applies
  // Taken before the first run, so `notes` counts over both runs: 0 after the refused selection, 1
  // once points are gathered.
  const std::size_t from = s.history.size();
  auto notes = [&] {
    std::size_t n = 0;
    for (const std::string& line : echoes_since(from)) n += line.starts_with("This drawing's");
    return n;
  };
  type("SURVEYEXPORT");
  EXPECT_EQ(prompt_text(), "Select objects");
  input(CommandInput::handles({plain}));
  enter();
  EXPECT_TRUE(last_echo().find("none of the selected objects is a levelled point") != std::string::npos) << last_echo();
  EXPECT_EQ(prompt_text(), "Select objects");
  EXPECT_EQ(notes(), 0u) << "the note goes with gathered points";
  // Enter with nothing selected ends the command instead of asking again.
  enter();
  EXPECT_FALSE(s.running.has_value());
  type("SURVEYEXPORT");
  input(CommandInput::handles({plain, levelled}));
  enter();
  EXPECT_EQ(notes(), 1u);
  EXPECT_EQ(last_echo(), "1 object had no level and was left out.");
  EXPECT_EQ(prompt_text(), "Column order?");
}

}  // namespace
}  // namespace quodra::engine
