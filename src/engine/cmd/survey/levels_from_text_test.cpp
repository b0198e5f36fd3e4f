/*
 * Runs the levelpoints call on small drawings and checks both its message and the POINTs it leaves
 * on SURVEY-LEVELS. The fixture adds texts of height 0.5, so without a radius argument a mark is
 * sought within 1.0 of each text. One test covers placement at marks and at the texts, the other
 * the exact refusal messages and that a refused call draws nothing.
 */
#include "engine/cmd/survey/levels_from_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

struct LevelsFromText : testing::SessionFixture {
  doc::Handle text(double x, double y, std::string value) {
    doc::Text t;
    t.insert = {x, y, 0};
    t.height = 0.5;
    t.value = std::move(value);
    return add(t);
  }
  Json hexes(std::initializer_list<doc::Handle> hs) {
    Json a = Json::array();
    for (doc::Handle h : hs) a.push_back(hex(h));
    return a;
  }
  // Returns the positions in the order the model store visits them, which the expected lists
  // depend on. The layer may hold nothing but POINTs here, because the result of get_if is
  // dereferenced directly.
  std::vector<doc::Vec3> levels() {
    std::vector<doc::Vec3> out;
    drawing().model.for_each([&](const doc::Entity& e) {
      if (e.common.layer == "SURVEY-LEVELS") out.push_back(e.kind.get_if<doc::Point>()->p);
    });
    return out;
  }
};

TEST_F(LevelsFromText, TextsAtTheirMarksOrThemselves) {
  const doc::Handle m1 = add(doc::Point{{0, 0, 0}}), m2 = add(doc::Point{{10, 0, 0}});
  // t1 and t2 lie 0.5 from their POINTs, inside the radius of 1.0, while t3 has no mark near it
  // and keeps its own position.
  const doc::Handle t1 = text(0.5, 0, "25.340"), t2 = text(10.5, 0, "RL 25.120"), t3 = text(50, 50, "24.980");
  auto r = call("levelpoints", Json{{"handles", hexes({m1, m2, t1, t2, t3})}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["message"],
            "Placed 3 levelled points on layer SURVEY-LEVELS (2 at a mark beside the text, 1 at the text); 2 other "
            "objects left as they are");
  EXPECT_EQ(levels(), (std::vector<doc::Vec3>{{0, 0, 25.34}, {10, 0, 25.12}, {50, 50, 24.98}}));
  // A second run places a second set; the POINT placed at the text is now its mark.
  auto one = call("levelpoints", Json{{"handles", hexes({t3})}});
  // Only t3 is passed, yet the POINT from the first run is found, so marks need not be selected.
  // With nothing else in the selection the "other objects" part is absent.
  EXPECT_EQ((*one)["message"], "Placed 1 levelled point on layer SURVEY-LEVELS (1 at a mark beside the text)");
  // Each call makes one undo step, however many points it places.
  EXPECT_EQ(undo_steps(), 2u);
}

TEST_F(LevelsFromText, Refusals) {
  const doc::Handle whole = text(0, 0, "25");
  const doc::Handle l = line(0, 0, 1, 1);
  struct Case {
    Json args;
    std::string text;
  };
  for (const Case& c : {
           Case{{{"handles", hexes({l})}},
                "invalid parameters for `levelpoints`: none of the selected objects is level text: a number with a "
                "decimal point, such as 25.340 or RL 25.340"},
           Case{{{"handles", hexes({whole})}, {"radius", -1}}, "invalid parameters for `levelpoints`: `radius` must be zero or positive"},
           Case{{{"handles", hexes({whole})}, {"radius", "5"}}, "invalid parameters for `levelpoints`: `radius` must be zero or positive"},
           Case{{{"handles", hexes({whole})}, {"integers", 1}}, "invalid parameters for `levelpoints`: `integers` must be true or false"},
       }) {
    auto r = call("levelpoints", c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().text(), c.text) << c.args.dump();
  }
  EXPECT_TRUE(levels().empty());
  // The same "25" that has no decimal point becomes a level once integers is true. The line
  // starting at the same spot is no mark, so the POINT goes at the text.
  ASSERT_TRUE(call("levelpoints", Json{{"handles", hexes({whole})}, {"integers", true}}));
  EXPECT_EQ(levels(), (std::vector<doc::Vec3>{{0, 0, 25}}));
}

}  // namespace
}  // namespace quodra::engine
