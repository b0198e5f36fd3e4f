/*
 * Calls the `surveyexport` handler with JSON arguments and checks the text, counts, warnings and
 * refusals it returns. The main test imports a numbered point first, so that the export has to
 * number new points around it, then parses the exported text again. It ends with an export to a
 * file, whose warnings are also expected in the session history.
 */
#include "engine/cmd/survey/survey_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

struct SurveyExport : testing::SessionFixture {
  // The call takes objects as hex strings, so the handles are converted in the order given, which
  // is also the order of the rows expected below.
  Json hexes(const std::vector<doc::Handle>& hs) {
    Json a = Json::array();
    for (doc::Handle h : hs) a.push_back(hex(h));
    return a;
  }
};

TEST_F(SurveyExport, NumbersAroundImportedPointsAndReadsBack) {
  // Without a label the import adds a single entity, so the loop that follows ends with the handle
  // of that point.
  ASSERT_TRUE(call("surveyimport", Json{{"data", "2,5,5,7,KERB"}, {"label", false}}));
  doc::Handle imported{};
  drawing().model.for_each([&](const doc::Entity& e) { imported = e.handle; });
  const doc::Handle a = add(doc::Point{{0, 0, 10}}), b = add(doc::Point{{1, 0, 11}});
  doc::Text label;
  // The text stands 0.2 to the right of `b`, which already has level 11. It is therefore counted
  // as ignored and gives no fourth row.
  label.insert = {1.2, 0, 0};
  label.height = 0.5;
  label.value = "11.500";  // labels b, which has a level of its own
  const doc::Handle t = add(label);
  auto r = call("surveyexport", Json{{"handles", hexes({imported, a, b, t})}});
  ASSERT_TRUE(r) << r.error().text();
  // The imported point keeps its number 2, so the two unnumbered points get 1 and 3.
  EXPECT_EQ((*r)["text"], "2,5.000,5.000,7.000,KERB\r\n1,0.000,0.000,10.000,\r\n3,1.000,0.000,11.000,\r\n");
  EXPECT_EQ((*r)["ignored"], 1);
  EXPECT_EQ((*r)["message"], "3 points to write");
  EXPECT_EQ((*r)["preview"].size(), 3u);
  auto back = survey::parse_survey_points((*r)["text"].get<std::string>(), survey::SurveyPointOrder::PENZD);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->points.size(), 3u);
  // The export leaves the drawing as it was and so adds no undo step.
  EXPECT_EQ(undo_steps(), 1u);  // only the import

  const auto path = std::filesystem::temp_directory_path() / ("survey_export_" + std::to_string(::getpid()) + ".txt");
  const doc::Handle zero = add(doc::Point{{9, 9, 0}});
  auto w = call("surveyexport", Json{{"handles", hexes({zero})}, {"path", path.string()}, {"order", "NEZ"}});
  ASSERT_TRUE(w) << w.error().text();
  std::stringstream written;
  written << std::ifstream(path).rdbuf();
  std::filesystem::remove(path);
  // NEZ has no number or description column, so the row ends at the level without a trailing
  // comma.
  EXPECT_EQ(written.str(), "9.000,9.000,0.000\r\n");
  EXPECT_EQ((*w)["zero_levels"], 1);
  // Written to a file, the warnings are echoed too: the level-0 one, then the units note.
  const std::string zero_warning =
      "1 point at level 0.000 was used as a ground level: if it is a 2D spot mark, select its level text too.";
  EXPECT_TRUE((*w)["warning"].get<std::string>().starts_with(zero_warning + "\nThis drawing's units are Inches"));
  // The last history line is the units note, which puts the level warning one before it.
  EXPECT_EQ(s.history.at(s.history.size() - 2), zero_warning);
}

// The same unlevelled line is passed each time. A bad `path` or `order` is reported in place of
// the missing levels, so those arguments are expected to be checked before the objects.
TEST_F(SurveyExport, Refusals) {
  const doc::Handle l = line(0, 0, 1, 1);
  EXPECT_EQ(call("surveyexport", Json{{"handles", hexes({l})}}).error().text(),
            "invalid parameters for `surveyexport`: none of the selected objects is a levelled point (a POINT or block "
            "with a level) or level text with a decimal point, such as 25.340 or RL 25.340");
  EXPECT_EQ(call("surveyexport", Json{{"handles", hexes({l})}, {"path", "  "}}).error().text(),
            "invalid parameters for `surveyexport`: `path` must be the name of the file to write, as text");
  EXPECT_EQ(call("surveyexport", Json{{"handles", hexes({l})}, {"order", "XYZ"}}).error().text(),
            "invalid parameters for `surveyexport`: `order` must be one of PENZD, PNEZD, ENZ, NEZ, PENZ, PNEZ, ENZD, NEZD");
}

}  // namespace
}  // namespace quodra::engine
