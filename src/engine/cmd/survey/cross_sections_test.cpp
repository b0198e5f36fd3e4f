#include "engine/cmd/survey/cross_sections.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

struct CrossSections : testing::SessionFixture {
  void SetUp() override {
    SessionFixture::SetUp();
    // Ground over (0, 0)–(50, 20), level 20 + y / 2.
    add(doc::Face3d{{{{0, 0, 20}, {50, 0, 20}, {50, 20, 30}, {0, 20, 30}}}}, "SURVEY-TIN");
  }
};

TEST_F(CrossSections, SectionsAlongAnAlignment) {
  // Along y = 10 from x 0 to 80: sections at 0, 20, 40, 60, 80; the last two have no ground.
  const doc::Handle road = line(0, 10, 80, 10);
  auto r = call("crosssection", Json{{"alignment", hex(road)}, {"at", {0, -50}}, {"left", 5}, {"right", 5}, {"columns", 2}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["count"], 3);
  EXPECT_EQ((*r)["chainages"], Json({0, 20, 40}));
  EXPECT_EQ((*r)["skipped"], Json({60, 80}));
  EXPECT_EQ((*r)["message"], "3 cross sections drawn; 2 off the ground surface altogether, not drawn (0+060.000, 0+080.000)");
  std::vector<std::string> titles;
  drawing().model.for_each([&](const doc::Entity& e) {
    if (const auto* t = e.kind.get_if<doc::Text>(); t && t->value.starts_with("CROSS SECTION")) titles.push_back(t->value);
  });
  EXPECT_EQ(titles.front(), "CROSS SECTION CH 0+000.000  H 1:200  V 1:100");
  EXPECT_EQ(undo_steps(), 1u);

  // From chainage 1005 the sections stand at the multiples of 20 of the chainage.
  auto shifted = call("crosssection", Json{{"alignment", hex(road)}, {"at", {0, -500}}, {"start", 1005}, {"interval", 20}});
  ASSERT_TRUE(shifted) << shifted.error().text();
  EXPECT_EQ((*shifted)["chainages"], Json({1005, 1020, 1040}));
}

TEST_F(CrossSections, Refusals) {
  const doc::Handle road = line(0, 10, 40, 10);
  const doc::Handle away = line(200, 200, 240, 200);
  struct Case {
    Json args;
    std::string text;
  };
  for (const Case& c : {
           Case{{{"alignment", hex(road)}, {"at", {0, 0}}, {"left", 0}, {"right", 0.005}},
                "invalid parameters for `crosssection`: a cross section needs some width: `left` and `right` together "
                "must be at least 0.01 m"},
           Case{{{"alignment", hex(road)}, {"at", {0, 0}}, {"columns", 2.5}},
                "invalid parameters for `crosssection`: `columns` must be a whole number from 1 to 100"},
           Case{{{"alignment", hex(road)}, {"at", {0, 0}}, {"columns", "4"}},
                "invalid parameters for `crosssection`: `columns` must be a whole number from 1 to 100"},
           Case{{{"alignment", hex(away)}, {"at", {0, 0}}}, "none of the cross sections reaches the ground surface"},
           Case{{{"alignment", hex(road)}, {"at", {0, 0}}, {"interval", 0.01}},
                "a cross section every 0.01 m over 40.000 m would be 4001 sections; one run draws at most 500"},
           Case{{{"alignment", hex(road)}, {"at", {0, 0}}, {"step", 0.001}},
                "an offset every 0.001 m from 15 m left to 15 m right would be 28803 in each section; a section has at "
                "most 2000"},
           Case{{{"alignment", hex(road)}, {"at", {0, 0}}, {"start", 999999990}},
                "the chainages would run past 1e9 m: give a smaller `start`"},
       }) {
    auto r = call("crosssection", c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().text(), c.text) << c.args.dump();
  }
  EXPECT_TRUE(call("crosssection", Json{{"alignment", hex(road)}, {"at", {0, 0}}, {"left", 0}, {"right", 0.01}, {"columns", 4.0}}));
}

}  // namespace
}  // namespace quodra::engine
