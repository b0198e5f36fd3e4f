/*
 * Checks the lot commands on two levels. The fixture tests draw their own lots, run `lotarea` and
 * `areatable` with the handles in hex, and compare the JSON result and the drawn text; the
 * numbering test calls the row and label functions directly and needs no session. Expected
 * messages are written out in full, so a change in wording, rounding or digit grouping fails here.
 */
#include "engine/cmd/survey/lot_commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

struct LotCommands : testing::SessionFixture {
  // Corners run counter-clockwise from (x, y) and the closed flag supplies the last side, so the
  // area is side * side and the centre lies at x + side / 2, y + side / 2.
  doc::Handle square(double x, double y, double side) {
    doc::LwPolyline pl;
    for (geom::Vec2 p : {geom::Vec2{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}) pl.vertices.push_back({p});
    pl.closed = true;
    return add(pl);
  }
  Json hexes(const std::vector<doc::Handle>& hs) {
    Json a = Json::array();
    for (doc::Handle h : hs) a.push_back(hex(h));
    return a;
  }
};

TEST_F(LotCommands, LabelsInsideEachLot) {
  const doc::Handle lot = square(0, 0, 40);
  // The same handle is given twice and must count once: one lot, three labels and a total of 1600
  // instead of 3200.
  auto r = call("lotarea", Json{{"handles", hexes({lot, lot})}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["handles"].size(), 3u);
  EXPECT_EQ((*r)["total"], 1600);
  EXPECT_EQ((*r)["message"], "Labelled 1 lot, 1,600.00 sq m (0.1600 ha, 0.3954 ac) in all; text for 1:500");
  const doc::Entity* top = entity(handle_of((*r)["handles"][0]));
  EXPECT_EQ(top->common.layer, "SURVEY-AREA");
  EXPECT_EQ(top->kind.get_if<doc::Text>()->value, "1,600.00 sq m");
  // The lot's centre is at y 20 and the text height at 1:500 is 1.25, so the top line is inserted
  // at 20 + 2 - 0.625 = 21.375.
  EXPECT_DOUBLE_EQ(top->kind.get_if<doc::Text>()->insert.y, 20 + 1.6 * 1.25 - 0.5 * 1.25);

  // Text height follows the scale: half of 500 gives half of 1.25.
  auto small = call("lotarea", Json{{"handles", hexes({lot})}, {"scale", "1:250"}});
  EXPECT_EQ(entity(handle_of((*small)["handles"][0]))->kind.get_if<doc::Text>()->height, 0.625);
  // A circle is measured as a circle, not as its chords.
  const doc::Handle circle = add(doc::Circle{{100, 100, 0}, 10});
  EXPECT_DOUBLE_EQ((*call("lotarea", Json{{"handles", hexes({circle})}}))["total"].get<double>(), M_PI * 100);
}

TEST_F(LotCommands, TableInReadingOrder) {
  // At 1:500 rows are 5 apart: the lots at y 100, 98 and 95 share a row; 94.9 starts the next.
  const doc::Handle a = square(20, 95, 10), b = square(0, 90, 10), c = square(40, 93, 10), d = square(-20, 89.9, 10);
  auto r = call("areatable", Json{{"handles", hexes({a, b, c, d})}, {"at", {200, 200}}});
  ASSERT_TRUE(r) << r.error().text();
  std::vector<std::string> order;
  for (const Json& lot : (*r)["lots"]) order.push_back(lot["handle"]);
  // The centres of b, a and c lie at x 5, 25 and 45, so their shared row reads left to right; d is
  // leftmost of the four but comes last because its row is lower.
  EXPECT_EQ(order, (std::vector<std::string>{hex(b), hex(a), hex(c), hex(d)}));
  EXPECT_EQ((*r)["lots"][0]["number"], 1);
  EXPECT_EQ((*r)["message"], "Lot area table: 4 lots, 400.00 sq m (0.0400 ha, 0.0988 ac) in all");
  const std::size_t with_tags = (*r)["handles"].size();
  auto plain = call("areatable", Json{{"handles", hexes({a, b, c, d})}, {"at", {200, 200}}, {"tags", false}});
  // Tags add one entity per lot, so leaving them out removes exactly four.
  EXPECT_EQ((*plain)["handles"].size(), with_tags - 4);
}

TEST(LotNumbering, CountsUpFromTheFirstNumber) {
  const std::vector<Lot> lots{{{0, 0}, doc::Handle{0x2A}, 100}, {{10, 5}, doc::Handle{0x2B}, 20000},
                              {{-3, 8}, doc::Handle{0x2C}, 1}};
  const Json rows = numbered_lot_rows(lots, 7);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["number"], 7);
  EXPECT_EQ(rows[2]["number"], 9);
  EXPECT_EQ(rows[1]["handle"], "2B");
  EXPECT_EQ(rows[1]["hectares"], 2.0);
  const auto labels = lot_number_labels(lots, 7, 2);
  ASSERT_EQ(labels.size(), 3u);
  // At height 2 the number sits 2.7 * 2 = 5.4 above the label point: y 0, 5 and 8 become 5.4, 10.4
  // and 13.4.
  const std::vector<std::pair<geom::Vec2, std::string>> want{{{0, 5.4}, "(7)"}, {{10, 10.4}, "(8)"}, {{-3, 13.4}, "(9)"}};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const auto& t = std::get<survey::SurveyText>(labels[i].geometry);
    EXPECT_EQ(t.contents, want[i].second);
    EXPECT_DOUBLE_EQ(t.position.x, want[i].first.x);
    EXPECT_DOUBLE_EQ(t.position.y, want[i].first.y);
    EXPECT_EQ(t.height, 2);
    EXPECT_EQ(labels[i].layer, survey::SurveyLayer::SurveyArea);
  }
}

TEST_F(LotCommands, Refusals) {
  const doc::Handle lot = square(0, 0, 10);
  // Three points on one line: closed and with enough vertices, yet the area is zero.
  doc::LwPolyline flat;
  for (geom::Vec2 p : {geom::Vec2{0, 0}, {1, 1}, {2, 2}}) flat.vertices.push_back({p});
  flat.closed = true;
  const doc::Handle none = add(flat);
  struct Case {
    std::string id;
    Json args;
    std::string text;
  };
  for (const Case& c : {
           Case{"lotarea", Json::object(), "invalid parameters for `lotarea`: select the lots: closed polylines or circles"},
           Case{"lotarea", {{"handles", hexes({lot})}, {"height", 0}}, "invalid parameters for `lotarea`: `height` must be positive"},
           Case{"lotarea", {{"handles", hexes({lot})}, {"height", 1000001}},
                "invalid parameters for `lotarea`: `height` must be at most 1000000"},
           Case{"lotarea", {{"handles", hexes({none})}}, "invalid parameters for `lotarea`: object " + hex(none) + " encloses no area"},
           Case{"areatable", {{"handles", hexes({lot})}}, "invalid parameters for `areatable`: `at` ([x, y]) is required"},
       }) {
    auto r = call(c.id, c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().text(), c.text) << c.args.dump();
  }
  // Copies of one lot still exceed the limit, so the count is taken before duplicates are merged.
  std::vector<doc::Handle> many(MAX_LOT_OBJECTS + 1, lot);
  EXPECT_EQ(call("lotarea", Json{{"handles", hexes(many)}}).error().text(),
            "invalid parameters for `lotarea`: 5001 objects given; the limit is 5000 lots");
  // Refused calls must leave nothing to undo.
  EXPECT_EQ(undo_steps(), 0u);
}

}  // namespace
}  // namespace quodra::engine
