// Drawing comparison: matching by handle and by content, changes of geometry and of
// properties, regions and stepping, and the handler's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/compare/drawing_compare.h"
#include "engine/session/operations.h"
#include "engine/testing/test_entities.h"

namespace quodra::engine {
namespace {

using testing::lines;

// The handle must exist in model space, as the result is dereferenced without a test.
doc::Entity& model_entity(doc::Drawing& d, std::uint64_t h) { return *d.model.edit(doc::Handle{h}); }

// A session with the active drawing at index 0 and the other at index 1.
struct Pair {
  Session s = new_session();
  Pair(doc::Drawing active, doc::Drawing other) {
    add_document(s, std::make_shared<doc::Drawing>(std::move(other)), "Other", std::nullopt);
    add_document(s, std::make_shared<doc::Drawing>(std::move(active)), "Active", std::nullopt);
    // The other drawing is added first, so the swap is what puts the active one at index 0; the
    // current index is then set to match.
    std::swap(s.documents[0], s.documents[1]);
    s.current = 0;
  }
  // The literal 1 is a signed JSON integer, so this goes through the signed branch of the document
  // lookup.
  HandlerResult compare() { return compare_handler(s, Json{{"document", 1}}); }
};

TEST(DrawingCompare, IdenticalDrawingsHaveNoDifferences) {
  Pair p(lines(3), lines(3));
  auto r = p.compare();
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["counts"], (Json{{"added", 0}, {"removed", 0}, {"changed", 0}, {"common", 3}}));
  // Pins the full sentence, including that no note about truncation follows when the limit is not
  // reached.
  EXPECT_EQ((*r)["message"], "Compared with Other: 0 only in this drawing, 0 only in Other, 0 changed, 3 the same.");
  EXPECT_EQ((*r)["regions"], Json::array());
  auto next = step_compare_region(p.s, +1);
  EXPECT_EQ(*next, (Json{{"region", nullptr}, {"of", 0}, {"message", "No differences."}}));
}

// Six lines with handles 256 to 261 each take a different path through the matching, so the counts
// show which pass handled which entity.
TEST(DrawingCompare, KindsOfChange) {
  doc::Drawing active = lines(6), other = lines(6);
  model_entity(active, 256).kind = doc::Line{{0, 0, 0}, {20, 20, 0}};  // moved
  model_entity(active, 257).common.color = doc::Color::index(1);       // recoloured
  model_entity(active, 258).common.layer = "0";                        // same layer name
  model_entity(other, 258).common.layer = "0";
  model_entity(active, 259).common.transparency = doc::Transparency::by_block();  // not compared
  // 260 erased and drawn again under a new handle: the same content.
  doc::Entity again = *doc::remove_entity_by_handle(active, doc::Handle{260});
  (void)doc::add_entity(active, doc::Space::model(), again.common, again.kind);
  // 261 reused for a circle where the other drawing has a line.
  model_entity(active, 261).kind = doc::Circle{{500, 5, 0}, 3};
  Pair p(std::move(active), std::move(other));
  auto r = p.compare();
  ASSERT_TRUE(r) << r.error().text();
  // Common are 258 and 259 by handle and 260 by content; changed are 256 and 257; 261 counts once
  // as added and once as removed.
  EXPECT_EQ((*r)["counts"], (Json{{"added", 1}, {"removed", 1}, {"changed", 2}, {"common", 3}}));
  // Handles are reported in hexadecimal: 256 is "100" and 261 is "105".
  EXPECT_EQ((*r)["changed"][0], (Json{{"handle", "100"}, {"other", "100"}, {"type", "Line"}, {"what", "geometry"}}));
  EXPECT_EQ((*r)["changed"][1]["what"], "properties");
  EXPECT_EQ((*r)["added"], (Json::array({{{"handle", "105"}, {"type", "Circle"}}})));
  EXPECT_EQ((*r)["removed"], (Json::array({{{"handle", "105"}, {"type", "Line"}}})));
}

TEST(DrawingCompare, RegionsStepBothWays) {
  doc::Drawing active = lines(5), other = lines(5);
  // Recolouring leaves the boxes alone, so the two boxes of each changed pair coincide and merge,
  // giving five regions and not ten.
  for (std::uint64_t h = 256; h < 261; ++h) model_entity(active, h).common.color = doc::Color::index(3);
  Pair p(std::move(active), std::move(other));
  auto r = p.compare();
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["regions"].size(), 5u);
  // With no region visited yet, a step back starts at the last one, index 4.
  EXPECT_EQ((*step_compare_region(p.s, -1))["region"], 4);
  auto prev = step_compare_region(p.s, -1);
  EXPECT_EQ((*prev)["region"], 3);
  EXPECT_EQ((*prev)["message"], "Change area 4 of 5.");
  EXPECT_EQ((*step_compare_region(p.s, +1))["region"], 4);
  // Forward from the last region wraps around to the first.
  EXPECT_EQ((*step_compare_region(p.s, +1))["region"], 0);
}

TEST(DrawingCompare, RefusalsAndClosing) {
  Pair p(lines(1), lines(1));
  struct Case {
    Json args;
    const char* text;
  };
  // Document 0 is the active drawing itself. A null text means that only the refusal is checked,
  // not its wording.
  for (const Case& c : {Case{{{"document", 0}}, "invalid parameters for `compare`: a drawing can't be compared with itself"},
                        {{{"document", 1.5}}, "invalid parameters for `compare`: no open drawing 1.5"},
                        {{{"document", "nope"}}, "invalid parameters for `compare`: no open drawing \"nope\""},
                        {{{"data", "!!"}}, nullptr}}) {
    auto r = compare_handler(p.s, c.args);
    ASSERT_FALSE(r);
    if (c.text) { EXPECT_EQ(r.error().text(), c.text); }
  }
  // Also shows that none of the refused calls above stored a comparison.
  EXPECT_EQ(step_compare_region(p.s, +1).error().text(), "invalid parameters for `compare`: no comparison: run COMPARE first");
  ASSERT_TRUE(compare_handler(p.s, Json{{"document", " other "}}));
  // A no-break space and an em space are trimmed like plain blanks, and the title matches without
  // regard to case.
  ASSERT_TRUE(compare_handler(p.s, Json{{"document", "\u00a0other\u2003"}}));
  EXPECT_EQ(close_comparison(p.s), (Json{{"closed", true}}));
  EXPECT_EQ(close_comparison(p.s), (Json{{"closed", false}}));
}

TEST(RoundJsonFloats, SixDecimalsAndSpecialValues) {
  // 1.23456749 scales to 1234567.49 and rounds down, while 0.5e-6 scales to a half and rounds away
  // from zero. The two huge values must come back unchanged, and the integer 2 and the string are
  // not touched.
  Json v = {1.23456749, -0.0000001, 2, Json::array({0.5e-6}), "x", 1e303, -1.7e308};
  round_json_floats(v, 0);
  EXPECT_EQ(v, (Json{1.234567, 0.0, 2, Json::array({1e-6}), "x", 1e303, -1.7e308}));
  Json not_finite = {std::numeric_limits<double>::infinity(), std::nan("")};
  round_json_floats(not_finite, 0);
  EXPECT_EQ(not_finite, (Json{nullptr, nullptr}));
  // Needed besides the equality check, because -0.0 compares equal to 0.0 and would pass there.
  EXPECT_FALSE(std::signbit(v[1].get<double>()));
}

}  // namespace
}  // namespace quodra::engine
