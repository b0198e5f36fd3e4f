/*
 * Checks the long section call from its JSON arguments to the reply, the layers drawn on and the
 * undo steps, and checks the station and label helpers on plain numbers. The fixture lays one
 * sloping face as ground, so expected levels can be worked out from x alone. Refused calls are
 * compared by their full message, which makes the wording part of what is tested.
 */
#include "engine/cmd/survey/long_section.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

struct LongSection : testing::SessionFixture {
  void SetUp() override {
    SessionFixture::SetUp();
    // Ground rising with x over (0, 0)–(100, 20): level 20 + x / 10.
    add(doc::Face3d{{{{0, 0, 20}, {100, 0, 30}, {100, 20, 30}, {0, 20, 20}}}}, "SURVEY-TIN");
  }
  // The comparison yields a bool, so each entity adds 1 or 0 to the count.
  std::size_t on_layer(std::string_view layer) {
    std::size_t n = 0;
    drawing().model.for_each([&](const doc::Entity& e) { n += e.common.layer == layer; });
    return n;
  }
};

TEST_F(LongSection, DrawnAlongALine) {
  const doc::Handle road = line(0, 10, 100, 10);
  auto r = call("longsection", Json{{"alignment", hex(road)}, {"at", {0, -100}}});
  ASSERT_TRUE(r) << r.error().text();
  // Over 100 m the stations are 0, 20, 40, 60, 80 and 100. The ground along the line rises from 20
  // to 30, so the expected datum of 19 lies below its lowest point.
  EXPECT_EQ((*r)["stations"], 6);
  EXPECT_EQ((*r)["datum"], 19);
  EXPECT_EQ((*r)["partly_off"], false);
  EXPECT_EQ((*r)["message"], "Long section drawn: 0+000.000 to 0+100.000, 6 stations, datum 19.000");
  EXPECT_EQ(on_layer("SECTION-GROUND"), 1u);
  EXPECT_GT(on_layer("SECTION-TEXT"), 12u);
  // The whole sheet, lines and texts together, must be undone in one step.
  EXPECT_EQ(undo_steps(), 1u);

  // Beyond the surface on the right: partly off, still drawn.
  const doc::Handle longer = line(0, 10, 150, 10);
  // The start value shifts the chainages only: a 150 m line from 1000 ends at 1150, shown as
  // 1+150.000. The last 50 m have no ground below them.
  auto p = call("longsection", Json{{"alignment", hex(longer)}, {"at", {0, -200}}, {"start", 1000}});
  ASSERT_TRUE(p) << p.error().text();
  EXPECT_EQ((*p)["partly_off"], true);
  EXPECT_TRUE((*p)["message"].get<std::string>().starts_with("Long section drawn: 1+000.000 to 1+150.000"));

  // Multiples inside the 3 m margin of an end are left out (start 98: 98, 120 … 180, 198);
  // a bend 5 m from its nearest station gets one, a bend 3 m from it none.
  struct Stations {
    std::vector<geom::Vec2> points;
    double start;
    std::string span;
    int count;
  };
  // With start 98, the multiple 100 is 2 m from the end and drops out, leaving 98, 120, 140, 160,
  // 180 and 198. The bend at 45 is added to the six regular stations, which makes seven; the bend
  // at 43 is 3 m from station 40 and adds none.
  for (const Stations& c : {Stations{{{0, 10}, {100, 10}}, 98, "0+098.000 to 0+198.000", 6},
                            Stations{{{0, 10}, {45, 10}, {100, 10}}, 0, "0+000.000 to 0+100.000", 7},
                            Stations{{{0, 10}, {43, 10}, {100, 10}}, 0, "0+000.000 to 0+100.000", 6}}) {
    doc::LwPolyline pl;
    for (geom::Vec2 v : c.points) pl.vertices.push_back(geom::PolyVertex{v});
    const doc::Handle h = add(std::move(pl));
    auto s = call("longsection", Json{{"alignment", hex(h)}, {"at", {0, -400}}, {"start", c.start}});
    ASSERT_TRUE(s) << s.error().text();
    EXPECT_EQ((*s)["stations"], c.count) << c.start << " " << c.points.size();
    EXPECT_TRUE((*s)["message"].get<std::string>().starts_with("Long section drawn: " + c.span)) << (*s)["message"];
  }
}

TEST(SectionStations, InteriorStationsKeepOnlyWhatLiesInsideBothEnds) {
  // 0 and 100 are the ends themselves; 99.9995 lies within 1 mm of the end. The two
  // close extras both stay here: dropping near-duplicates is the caller's step.
  EXPECT_EQ(interior_stations({0, 100, 20, 0, 5}, {35, 35.0005, 99.9995}),
            (std::vector<double>{20, 40, 60, 80, 35, 35.0005}));
  // The full list adds both ends, sorts the extras in and merges 35.0005 into 35, as they lie half
  // a millimetre apart.
  auto st = station_chainages(0, 100, 20, 0, 5, {35, 35.0005}, 100);
  ASSERT_TRUE(st);
  EXPECT_EQ(*st, (std::vector<double>{0, 20, 35, 40, 60, 80, 100}));
}

TEST(SectionStations, ChainageLabelsForTheFirstStationsOnly) {
  // The last two values are edge cases: -0.0004 rounds to zero and must show no minus sign, and
  // NaN gets a dash instead of digits. A count above the list's length, such as 10, stops at its
  // end.
  const std::vector<double> chainages{0, 20, 1234.5, -0.0004, NAN};
  EXPECT_EQ(chainage_labels(chainages, 3), (std::vector<std::string>{"CH 0+000.000", "CH 0+020.000", "CH 1+234.500"}));
  EXPECT_EQ(chainage_labels(chainages, 10).back(), "CH -");
  EXPECT_EQ(chainage_labels(chainages, 10)[3], "CH 0+000.000");
  EXPECT_TRUE(chainage_labels(chainages, 0).empty());
}

TEST_F(LongSection, Refusals) {
  const doc::Handle road = line(0, 10, 100, 10);
  const doc::Handle away = line(500, 500, 600, 500);
  const doc::Handle ring = add(doc::Circle{{0, 0, 0}, 5});
  // Both ends coincide, so this line has no length to run a section along.
  const doc::Handle dot = line(5, 5, 5, 5);
  struct Case {
    Json args;
    std::string text;
  };
  // The 9403 stations follow from the 3 m end margins: multiples of 0.01 from 3.00 to 97.00 make
  // 9401, and the two ends are added. The datum of 25 is refused because the ground starts at 20.
  for (const Case& c : {
           Case{Json::object(), "invalid parameters for `longsection`: `alignment` (the handle of a line or polyline) is required"},
           Case{{{"alignment", -1}}, "invalid parameters for `longsection`: `alignment`: -1 is not an object handle (a hex string such as \"1A2\")"},
           Case{{{"alignment", hex(road)}}, "invalid parameters for `longsection`: `at` ([x, y]) is required"},
           Case{{{"alignment", hex(road)}, {"at", {0, 0}}, {"hscale", 100001}},
                "invalid parameters for `longsection`: `hscale` must be a scale 1:n with n from 1 to 100000"},
           Case{{{"alignment", hex(road)}, {"at", {0, 0}}, {"interval", 0}}, "invalid parameters for `longsection`: `interval` must be positive"},
           Case{{{"alignment", hex(ring)}, {"at", {0, 0}}}, "object " + hex(ring) + " (Circle) is not a line or a polyline: select the alignment"},
           Case{{{"alignment", hex(dot)}, {"at", {0, 0}}}, "object " + hex(dot) + " (Line) has no length in plan to run a section along"},
           Case{{{"alignment", hex(away)}, {"at", {0, 0}}},
                "the alignment doesn't cross the ground surface: give a datum level to draw its long section anyway"},
           Case{{{"alignment", hex(road)}, {"at", {0, 0}}, {"datum", 25}},
                "the datum must not be above the lowest ground level (20.000)"},
           Case{{{"alignment", hex(road)}, {"at", {0, 0}}, {"interval", 0.01}},
                "a long section with a station every 0.01 m over 100.000 m would have 9403 stations; a section has at "
                "most 2000"},
       }) {
    auto r = call("longsection", c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().text(), c.text) << c.args.dump();
  }
  // None of the refused calls may leave anything to undo.
  EXPECT_EQ(undo_steps(), 0u);
  // With a datum, an alignment off the surface is drawn as the table alone.
  auto off = call("longsection", Json{{"alignment", hex(away)}, {"at", {0, 0}}, {"datum", 0}});
  ASSERT_TRUE(off) << off.error().text();
  EXPECT_EQ((*off)["off_surface"], true);
}

}  // namespace
}  // namespace quodra::engine
