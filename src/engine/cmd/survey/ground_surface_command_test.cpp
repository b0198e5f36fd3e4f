/*
 * Runs the `tincreate` call through a session and checks its JSON results, refusal texts, undo
 * steps and the faces left in model space. The helpers add entities and return their handles,
 * which become hex strings for the call's `handles` argument. Steps inside a test share one
 * drawing, so a surface, a locked layer or a units setting made by one step holds for the steps
 * after it. The last test also calls collect_levelled_points directly, to see how each selected
 * entity is sorted before a surface is made.
 */
#include "engine/cmd/survey/ground_surface_command.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/survey/levelled_points.h"
#include "engine/cmd/survey/survey_output.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

struct GroundSurfaceCommand : testing::SessionFixture {
  doc::Handle point(double x, double y, double z) { return add(doc::Point{{x, y, z}}); }
  doc::Handle text(double x, double y, std::string value, std::string layer = "0") {
    doc::Text t;
    t.insert = {x, y, 0};
    t.height = 0.5;
    t.value = std::move(value);
    return add(t, std::move(layer));
  }
  Json hexes(const std::vector<doc::Handle>& hs) {
    Json a = Json::array();
    for (doc::Handle h : hs) a.push_back(hex(h));
    return a;
  }
  // The layer name is compared exactly, case included, so faces stored as "survey-tin" would not
  // count under "SURVEY-TIN".
  std::size_t faces_on(std::string_view layer) {
    std::size_t n = 0;
    drawing().model.for_each([&](const doc::Entity& e) { n += e.kind.is<doc::Face3d>() && e.common.layer == layer; });
    return n;
  }
};

TEST_F(GroundSurfaceCommand, ThreePointsThenAReplacingRun) {
  const std::vector<doc::Handle> pts = {point(0, 0, 10), point(10, 0, 11), point(0, 10, 12)};
  // This face lies on another layer and must survive the second run, which replaces only the
  // surface layer's faces.
  const doc::Handle other = add(doc::Face3d{{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}}}}, "OTHER");
  auto r = call("tincreate", Json{{"handles", hexes(pts)}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["triangles"], 1);
  EXPECT_EQ((*r)["points"], 3);
  EXPECT_EQ((*r)["message"], "Ground surface on layer SURVEY-TIN: 1 triangle from 3 points");
  EXPECT_EQ(faces_on("SURVEY-TIN"), 1u);
  for (const doc::Layer& l : drawing().layers)
    if (l.name == "SURVEY-TIN") { EXPECT_EQ(l.color, doc::Color::index(8)); }

  // The layer is found without regard to case: the message repeats the name as typed, while the
  // new face goes under the stored name.
  auto again = call("tincreate", Json{{"handles", hexes(pts)}, {"layer", "survey-tin"}});
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)["replaced"], 1);
  EXPECT_EQ((*again)["message"], "Ground surface on layer survey-tin: 1 triangle from 3 points; replaced 1 face");
  EXPECT_EQ(faces_on("SURVEY-TIN"), 1u);  // under the layer's stored name
  EXPECT_NE(entity(other), nullptr);
  // Each successful run makes one undo step; the entities added by the helpers make none.
  EXPECT_EQ(undo_steps(), 2u);

  lock_layer("SURVEY-TIN");
  EXPECT_EQ(call("tincreate", Json{{"handles", hexes(pts)}}).error().text(),
            "Layer SURVEY-TIN is locked: unlock it to replace its ground surface.");
}

TEST_F(GroundSurfaceCommand, Refusals) {
  // Two points are one short of a surface, yet the layer and `max_edge` cases below expect their
  // own texts, so those arguments must be refused before the points are counted.
  const std::vector<doc::Handle> two = {point(0, 0, 10), point(10, 0, 11)};
  struct Case {
    Json args;
    std::string text;
  };
  for (const Case& c : {
           Case{{{"handles", hexes(two)}},
                "invalid parameters for `tincreate`: a ground surface needs at least 3 levelled points; the selection "
                "gives 2 (POINTs and blocks at their levels, or level text such as 25.340)"},
           Case{{{"handles", hexes(two)}, {"layer", "DefPoints"}},
                "invalid parameters for `tincreate`: Pick a layer of its own for the ground surface, not 0 or DEFPOINTS."},
           Case{{{"handles", hexes(two)}, {"layer", " 0 "}},
                "invalid parameters for `tincreate`: Pick a layer of its own for the ground surface, not 0 or DEFPOINTS."},
           Case{{{"handles", hexes(two)}, {"max_edge", 0}}, "invalid parameters for `tincreate`: `max_edge` must be positive"},
           Case{{{"handles", hexes(two)}, {"max_edge", "5"}}, "invalid parameters for `tincreate`: `max_edge` must be positive"},
           Case{Json::object(), "invalid parameters for `tincreate`: select the levelled points (POINTs, blocks) and the level text"},
       }) {
    auto r = call("tincreate", c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().text(), c.text) << c.args.dump();
  }
  // Three points pass the minimum count, but all have y = 0, so no triangle can be formed.
  const doc::Handle third = point(20, 0, 12);  // collinear
  std::vector<doc::Handle> line = two;
  line.push_back(third);
  EXPECT_EQ(call("tincreate", Json{{"handles", hexes(line)}}).error().text(),
            "invalid parameters for `tincreate`: the points all lie on one line");
  EXPECT_EQ(undo_steps(), 0u);
}

TEST_F(GroundSurfaceCommand, LevelTextsAndZeroLevels) {
  // The text's level goes to the POINT 0.8 away rather than the circle 0.9 away.
  const doc::Handle mark = point(0, 0, 0);
  // From the text at (0.8, 0) the squared distances are 0.64 to the POINT and 0.65 to the circle's
  // centre, both within the default radius of 2 × 0.5 = 1. The circle is not selected but still
  // competes as a mark.
  add(doc::Circle{{0.9, 0.8, 0}, 0.1});
  const doc::Handle label = text(0.8, 0, "RL 25.340");
  const doc::Handle own = point(10, 0, 30);
  const doc::Handle flat = point(0, 10, 0);
  // A survey output layer's name in lower case: its text must not come back as a ground level.
  const doc::Handle ours = text(5, 5, "12.500", "section-text");
  const doc::Handle whole = text(6, 6, "25");

  // The last handle belongs to no entity, and whole-number texts are turned off by the final
  // argument.
  const LevelledPoints lp = collect_levelled_points(s, {mark, label, own, flat, ours, whole, doc::Handle{0xFFFFF}}, std::nullopt, false);
  ASSERT_EQ(lp.text_levels.size(), 1u);
  EXPECT_EQ(lp.text_levels[0], (geom::Vec3{0, 0, 25.34}));
  EXPECT_EQ(lp.texts_at_mark, 1u);
  EXPECT_EQ(lp.own_levels.size(), 1u);
  EXPECT_EQ(lp.zero_levels.size(), 1u);  // the marked POINT gave way to its text
  EXPECT_EQ(lp.zero_level_plain, 1u);
  EXPECT_EQ(lp.ignored, 4u);  // the marked POINT, the survey text, the whole number, the unknown handle
  // With a radius of 0.5 the POINT 0.8 away is out of reach, so the level stays at the text's own
  // position.
  EXPECT_EQ(collect_levelled_points(s, {label}, 0.5, false).texts_at_text, 1u);

  // The units warning and the level-0 warning must both appear in one string, units first, parted
  // by a line break.
  set_var("INSUNITS", doc::HeaderValue{std::int64_t{2}});
  auto r = call("tincreate", Json{{"handles", hexes({mark, label, own, flat})}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["from_text"], 1);
  EXPECT_EQ((*r)["zero_levels"], 1);
  EXPECT_EQ((*r)["warning"],
            "This drawing's units are Feet; the survey tools assume 1 unit = 1 m. Set the drawing units to Meters "
            "(UNITS command) if this survey is in metres.\n1 point at level 0.000 was used as a ground level: if it "
            "is a 2D spot mark, select its level text too.");
}

}  // namespace
}  // namespace quodra::engine
