// The command-line questions of SURVEYIMPORT and TINCREATE: what each asks, what it
// accepts, and how keywords and typed lengths reach the command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/prompt.h"

namespace quodra::engine {
namespace {

struct SurveyPrompts : testing::SessionFixture {
  bool running() { return s.running.has_value(); }
  Prompt prompt() { return *active_prompt(s); }
  std::vector<const doc::Entity*> of_kind(doc::KindTag tag) {
    std::vector<const doc::Entity*> out;
    drawing().model.for_each([&](const doc::Entity& e) {
      if (e.kind.tag() == tag) out.push_back(&e);
    });
    return out;
  }
};

TEST_F(SurveyPrompts, ImportAsksForTheFileUntilOneIsReadThenForTheOrder) {
  // A name with a blank is one answer: the file question takes the whole line.
  const auto path = std::filesystem::temp_directory_path() / ("survey prompts " + std::to_string(::getpid()) + ".txt");
  std::ofstream(path) << "1,10,20,30\n";
  type("SURVEYIMPORT");
  EXPECT_EQ(prompt_line(s), "SURVEYIMPORT Enter survey file name:");
  const Prompt first = prompt();
  EXPECT_TRUE(first.text_input && first.enter);
  EXPECT_FALSE(first.point || first.number || first.select);
  type((path.string() + ".missing"));
  ASSERT_TRUE(running());
  EXPECT_EQ(prompt().text, "Enter survey file name");  // asked again

  type(path.string());
  std::filesystem::remove(path);
  EXPECT_EQ(prompt_line(s), "SURVEYIMPORT Column order? [PENZD/PNEZD/ENZ/NEZ/PENZ/PNEZ/ENZD/NEZD] <PENZD>:");
  EXPECT_FALSE(prompt().number);
  type("nezd");  // any case, the whole keyword: northing, easting, level, description
  EXPECT_FALSE(running());
  const auto points = of_kind(doc::KindTag::Point);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0]->kind.get_if<doc::Point>()->p, (doc::Vec3{10, 1, 20}));
}

TEST_F(SurveyPrompts, GroundSurfaceFromPickFirstPointsWithATypedLongestEdge) {
  // Three near points and a far one: the far one's two triangles have sides over 30 m.
  std::vector<doc::Handle> points;
  for (doc::Vec3 p : {doc::Vec3{0, 0, 1}, {8, 0, 2}, {0, 8, 3}, {30, 30, 4}}) points.push_back(add(doc::Point{p}));
  s.settings.pickfirst = true;
  set_selection(s, points);
  type("TINCREATE");
  ASSERT_TRUE(running());
  EXPECT_EQ(prompt_line(s), "TINCREATE Maximum edge length <none>:");
  for (const char* refused : {"0", "-3", "abc"}) {
    type(refused);
    EXPECT_EQ(last_echo(), "Enter a length above zero, in metres, or press Enter for none.") << refused;
    ASSERT_TRUE(running()) << refused;
  }
  type("12.5");
  EXPECT_FALSE(running());
  // Only the triangle of the three near points has no side over 12.5 m.
  EXPECT_EQ(of_kind(doc::KindTag::Face3d).size(), 1u);
}

}  // namespace
}  // namespace quodra::engine
