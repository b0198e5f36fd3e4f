// Dimension spacing, break lines and tolerance frames.
#include "engine/cmd/dimedit/dimension_tool_calls.h"

#include "doc/block_definition.h"
#include "engine/cmd/dimedit/dimedit_test_support.h"
#include "engine/dimensions/datum_args.h"

namespace quodra::engine::testing {
namespace {

struct DimensionTools : DimeditFixture {
  std::vector<geom::Vec2> points_of(const Json& result) {
    const doc::Entity* e = entity(handle_of(result.at("handle")));
    std::vector<geom::Vec2> out;
    for (const geom::PolyVertex& v : e->kind.get_if<doc::LwPolyline>()->vertices) out.push_back(v.p);
    return out;
  }
};

void expect_points(const std::vector<geom::Vec2>& got, const std::vector<geom::Vec2>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

TEST_F(DimensionTools, DimspaceLinesUpDimensionsFromTheBaseInOrderOfTheirOffsets) {
  const doc::Handle base = linear({0, 0}, {10, 0}, 10);
  const doc::Handle a = linear({0, 0}, {10, 0}, 12), b = linear({0, 0}, {10, 0}, 20), c = linear({0, 0}, {10, 0}, 15);
  const doc::Handle r = radius_dim({30, 0}, 4);
  {
    doc::Dimension& d = edit_dim(b);
    d.user_text_pos = true;
  }
  EXPECT_EQ(*call("dimspace", {{"base", hex(base)}, {"handles", hexes({base, a, b, c, r})}, {"spacing", 5}}),
            Json({{"spaced", 3}}));
  EXPECT_NEAR(dim(a).defpt.y, 15, 1e-9);
  EXPECT_NEAR(dim(c).defpt.y, 20, 1e-9);
  EXPECT_NEAR(dim(b).defpt.y, 25, 1e-9);
  EXPECT_FALSE(dim(b).user_text_pos) << "the text goes back to its default place";
  EXPECT_NEAR(dim(base).defpt.y, 10, 1e-9);
  // Without a spacing: twice the style's baseline spacing.
  ASSERT_TRUE(call("dimspace", {{"base", base.value}, {"handles", hexes({a})}}));
  EXPECT_NEAR(dim(a).defpt.y, 10.76, 1e-9);

  EXPECT_EQ(error_of("dimspace", {{"handles", hexes({a})}}), "invalid parameters for `dimspace`: `base` dimension is required");
  EXPECT_EQ(error_of("dimspace", {{"base", hex(r)}, {"handles", hexes({a})}}),
            "invalid parameters for `dimspace`: base must be a linear or aligned dimension");
  EXPECT_EQ(error_of("dimspace", {{"base", hex(line({0, 0}, {1, 0}))}, {"handles", hexes({a})}}),
            "invalid parameters for `dimspace`: `base` is not a dimension");
}

TEST_F(DimensionTools, BreaklinePlacesTheSymbolAndKeepsItClearOfTheEnds) {
  expect_points(points_of(*call("breakline", {{"p1", {0, 0}}, {"p2", {10, 0}}})),
                {{0, 0}, {4.5, 0}, {4.75, 0.5}, {5.25, -0.5}, {5.5, 0}, {10, 0}});
  expect_points(points_of(*call("breakline", {{"p1", {0, 0}}, {"p2", {10, 0}}, {"extension", 1}})),
                {{-1, 0}, {4.5, 0}, {4.75, 0.5}, {5.25, -0.5}, {5.5, 0}, {11, 0}});
  // Beyond p2 the symbol stops at the end, its last vertex merged with p2.
  expect_points(points_of(*call("breakline", {{"p1", {0, 0}}, {"p2", {10, 0}}, {"at", {20, 0}}})),
                {{0, 0}, {9, 0}, {9.25, 0.5}, {9.75, -0.5}, {10, 0}});
  doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, "DIMSCALE", doc::HeaderValue{10.0});
  const std::vector<std::pair<Json, std::string>> cases = {
      {{{"p1", {0, 0}}, {"p2", {15, 0}}, {"size", 2}}, "The breakline must be at least as long as the symbol (20.0000)."},
      {{{"p1", {0, 0}}, {"p2", {0, 0}}}, "The two points of the breakline must differ."},
      {{{"p1", {0, 0}}, {"p2", {30, 0}}, {"size", 0}}, "invalid parameters for `breakline`: `size` must be positive"},
      {{{"p1", {0, 0}}, {"p2", {30, 0}}, {"extension", -1}},
       "invalid parameters for `breakline`: `extension` must be zero or positive"},
      {{{"p1", {0, 0}}, {"p2", {30, 0}}, {"block", "NOPE"}}, "Block \"NOPE\" not found."},
      {{{"p2", {30, 0}}}, "invalid parameters for `breakline`: `p1` ([x, y]) is required"},
  };
  for (const auto& [args, message] : cases) EXPECT_EQ(error_of("breakline", args), message) << args.dump();
}

TEST_F(DimensionTools, ABlockSymbolIsJoinedFromOneDefpointToTheOther) {
  // Two pieces drawn in the wrong order and direction: (2,0)-(1,1) and (0,0)-(1,1).
  auto block = std::make_shared<doc::BlockDefinition>();
  block->name = "ZIG";
  auto put = [&](doc::EntityKind k, std::string layer, std::uint64_t h) {
    doc::Entity e;
    e.handle = doc::Handle{h};
    e.common = doc::default_common();
    e.common.layer = std::move(layer);
    e.kind = std::move(k);
    block->entities.upsert(std::move(e));
  };
  put(doc::Line{{2, 0, 0}, {1, 1, 0}}, "0", 0x9001);
  put(doc::Point{{0, 0, 0}}, "DEFPOINTS", 0x9002);
  put(doc::Line{{0, 0, 0}, {1, 1, 0}}, "0", 0x9003);
  put(doc::Point{{2, 0, 0}}, "Defpoints", 0x9004);
  doc::drawing_make_mut(doc().drawing).blocks["ZIG"] = block;
  std::expected<std::vector<geom::PolyVertex>, CommandError> symbol = breakline_symbol(s, "zig");
  ASSERT_TRUE(symbol) << symbol.error().text();
  std::vector<geom::Vec2> points;
  for (const geom::PolyVertex& v : *symbol) points.push_back(v.p);
  expect_points(points, {{0, 0}, {1, 1}, {2, 0}});
  expect_points(points_of(*call("breakline", {{"p1", {0, 0}}, {"p2", {10, 0}}, {"block", "ZIG"}})),
                {{0, 0}, {4, 0}, {5, 1}, {6, 0}, {10, 0}});
}

TEST_F(DimensionTools, ToleranceFramesFromTheirFieldsOrText) {
  HandlerResult r = call("tolerance", {{"at", {5, 5}}, {"symbol", "position"}, {"tolerance1", {{"value", "0.05"}, {"diameter", true}}},
                                       {"datums", {"A", "B"}}, {"rotation", 90}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::Tolerance& t = *entity(handle_of(r->at("handle")))->kind.get_if<doc::Tolerance>();
  EXPECT_NE(t.text.find("0.05"), std::string::npos);
  EXPECT_NE(t.text.find("%%vA%%vB"), std::string::npos) << t.text;
  EXPECT_NEAR(t.dir.y, 1, 1e-12);
  ASSERT_TRUE(call("tolerance", {{"at", {0, 0}}, {"text", "{\\Fgdt;j}%%v0.1"}}));
  const std::vector<std::pair<Json, std::string>> cases = {
      {{{"symbol", "position"}}, "invalid parameters for `tolerance`: `at` ([x, y]) is required"},
      {{{"at", {0, 0}}, {"symbol", "wobble"}}, "invalid parameters for `tolerance`: unknown symbol `wobble`"},
      {{{"at", {0, 0}}}, "invalid parameters for `tolerance`: the frame is empty: give `text`, `symbol` or `tolerance1`"},
      {{{"at", {0, 0}}, {"tolerance1", "1"}, {"style", "Nope"}}, "invalid parameters for `tolerance`: no dimension style `Nope`"},
  };
  for (const auto& [args, message] : cases) EXPECT_EQ(error_of("tolerance", args), message) << args.dump();
  EXPECT_EQ(all_of<doc::Tolerance>().size(), 2u);
}

// The first three elements fill the datum cells; one that is no datum leaves its cell
// out, and a material condition written after the letter becomes its symbol.
TEST_F(DimensionTools, ToleranceDatumsWithMaterialConditions) {
  struct Case { Json datums; std::string cells; };
  const Case cases[] = {
      {Json::array({nullptr, "A", "B", "C"}), "%%vA%%vB"},
      {Json::array({" a (m) ", "B(X)"}), "%%va{\\Fgdt;m}%%vB(X)"},
      {Json::array({Json{{"letter", "C"}, {"material", "L"}}, Json{{"letter", 3}}}), "%%vC{\\Fgdt;l}"},  // an empty last cell is not written
  };
  for (const Case& c : cases) {
    HandlerResult r = call("tolerance", {{"at", {0, 0}}, {"tolerance1", "0.1"}, {"datums", c.datums}});
    ASSERT_TRUE(r) << r.error().text();
    const std::string& text = entity(handle_of(r->at("handle")))->kind.get_if<doc::Tolerance>()->text;
    EXPECT_TRUE(text.ends_with(c.cells)) << text;
  }
  EXPECT_EQ(error_of("tolerance", {{"at", {0, 0}}, {"tolerance1", "0.1"}, {"datums", "A"}}),
            "invalid parameters for `tolerance`: `datums` must be an array");
}

TEST(DatumText, LettersAndMaterialConditions) {
  struct Case { const char* text; std::string letter; std::optional<std::string> material; };
  const Case cases[] = {
      {"A(M)", "A", "M"}, {" a (m) ", "a", "M"}, {"B", "B", std::nullopt}, {"(S)", "", "S"}, {"C(X)", "C(X)", std::nullopt},
  };
  for (const Case& c : cases) {
    doc::DatumRef d = parse_datum_text(c.text);
    EXPECT_EQ(d.value, c.letter) << c.text;
    EXPECT_EQ(d.modifier, c.material) << c.text;
  }
  EXPECT_EQ(datum_from_json(Json{{"letter", "A"}, {"material", "MMC"}})->modifier, "MMC");
  EXPECT_EQ(datum_from_json(Json::object())->value, "");
  for (const Json& none : {Json(nullptr), Json(true), Json(1), Json::array({"A"})}) EXPECT_FALSE(datum_from_json(none));
}

}  // namespace
}  // namespace quodra::engine::testing
