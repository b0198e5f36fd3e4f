// Dimension spacing, break lines and tolerance frames.
#include "engine/cmd/dimedit/dimension_tool_calls.h"

#include "doc/block_definition.h"
#include "engine/cmd/dimedit/dimedit_test_support.h"
#include "engine/dimensions/datum_args.h"

namespace quodra::engine::testing {
namespace {

// Runs DIMSPACE, BREAKLINE and TOLERANCE mostly through `call`, the structured entry, and checks
// what they leave in the drawing. A typical test builds its dimensions or block with the fixture,
// makes the call, then reads the new or moved entity back by its handle. Refused calls go through
// `error_of`, which is compared with the whole message, so rewording a message breaks a row here.
// One test types a TOLERANCE dialogue line by line instead, and the last one calls the datum
// parsers directly, without a drawing.
struct DimensionTools : DimeditFixture {
  // Works only on a result whose handle names a light polyline. Just the vertex positions are
  // kept, so nothing else a vertex holds is compared.
  std::vector<geom::Vec2> points_of(const Json& result) {
    const doc::Entity* e = entity(handle_of(result.at("handle")));
    std::vector<geom::Vec2> out;
    for (const geom::PolyVertex& v : e->kind.get_if<doc::LwPolyline>()->vertices) out.push_back(v.p);
    return out;
  }
};

// The size check comes first because a failed ASSERT leaves this helper, which keeps the loop from
// indexing past the shorter list. The calling test carries on after such a failure.
void expect_points(const std::vector<geom::Vec2>& got, const std::vector<geom::Vec2>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

TEST_F(DimensionTools, DimspaceLinesUpDimensionsFromTheBaseInOrderOfTheirOffsets) {
  const doc::Handle base = linear({0, 0}, {10, 0}, 10);
  // The offsets 12, 20 and 15 are out of order on purpose. Sorted by offset the dimensions run a,
  // c, b, so with the base at 10 and a spacing of 5 they land at 15, 20 and 25.
  const doc::Handle a = linear({0, 0}, {10, 0}, 12), b = linear({0, 0}, {10, 0}, 20), c = linear({0, 0}, {10, 0}, 15);
  const doc::Handle r = radius_dim({30, 0}, 4);
  {
    // Marks the text as moved by hand, so that the later check on b proves the spacing cleared the
    // flag.
    doc::Dimension& d = edit_dim(b);
    d.user_text_pos = true;
  }
  // The list also holds the base and a radius dimension. Neither is spaced nor makes the call
  // fail, so the count is 3 and not 5.
  EXPECT_EQ(*call("dimspace", {{"base", hex(base)}, {"handles", hexes({base, a, b, c, r})}, {"spacing", 5}}),
            Json({{"spaced", 3}}));
  EXPECT_NEAR(dim(a).defpt.y, 15, 1e-9);
  EXPECT_NEAR(dim(c).defpt.y, 20, 1e-9);
  EXPECT_NEAR(dim(b).defpt.y, 25, 1e-9);
  EXPECT_FALSE(dim(b).user_text_pos) << "the text goes back to its default place";
  EXPECT_NEAR(dim(base).defpt.y, 10, 1e-9);
  // Without a spacing: twice the style's baseline spacing.
  ASSERT_TRUE(call("dimspace", {{"base", base.value}, {"handles", hexes({a})}}));
  // The step is 2 x 0.38 = 0.76, measured from the base at 10 and not from where the first call
  // left this dimension (15). The base is passed here as a plain number, where the first call used
  // hex text.
  EXPECT_NEAR(dim(a).defpt.y, 10.76, 1e-9);

  EXPECT_EQ(error_of("dimspace", {{"handles", hexes({a})}}), "invalid parameters for `dimspace`: `base` dimension is required");
  EXPECT_EQ(error_of("dimspace", {{"base", hex(r)}, {"handles", hexes({a})}}),
            "invalid parameters for `dimspace`: base must be a linear or aligned dimension");
  // An entity that is no dimension gets another message than a dimension of an unsuitable kind,
  // such as the radius dimension above.
  EXPECT_EQ(error_of("dimspace", {{"base", hex(line({0, 0}, {1, 0}))}, {"handles", hexes({a})}}),
            "invalid parameters for `dimspace`: `base` is not a dimension");
}

TEST_F(DimensionTools, BreaklinePlacesTheSymbolAndKeepsItClearOfTheEnds) {
  // Without `at` the symbol sits on the midpoint: 10 long with a symbol 1 wide gives 4.5 to 5.5,
  // with the peaks at a quarter and three quarters of its width.
  expect_points(points_of(*call("breakline", {{"p1", {0, 0}}, {"p2", {10, 0}}})),
                {{0, 0}, {4.5, 0}, {4.75, 0.5}, {5.25, -0.5}, {5.5, 0}, {10, 0}});
  // The extension lengthens the line outwards at both ends, to -1 and 11, and leaves the symbol
  // where it was.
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
  // Adds one entity to the block under a handle chosen by the test, with common properties at
  // their defaults except for the layer.
  auto put = [&](doc::EntityKind k, std::string layer, std::uint64_t h) {
    doc::Entity e;
    e.handle = doc::Handle{h};
    e.common = doc::default_common();
    e.common.layer = std::move(layer);
    e.kind = std::move(k);
    block->entities.upsert(std::move(e));
  };
  // Both spellings of the layer name must count as definition points. The joined path has to start
  // at (0,0), take the second line as drawn, then run the first line backwards from (1,1) to
  // (2,0).
  put(doc::Line{{2, 0, 0}, {1, 1, 0}}, "0", 0x9001);
  put(doc::Point{{0, 0, 0}}, "DEFPOINTS", 0x9002);
  put(doc::Line{{0, 0, 0}, {1, 1, 0}}, "0", 0x9003);
  put(doc::Point{{2, 0, 0}}, "Defpoints", 0x9004);
  doc::drawing_make_mut(doc().drawing).blocks["ZIG"] = block;
  // The block is stored as "ZIG" and asked for as "zig", so the lookup has to ignore case.
  std::expected<std::vector<geom::PolyVertex>, CommandError> symbol = breakline_symbol(s, "zig");
  ASSERT_TRUE(symbol) << symbol.error().text();
  std::vector<geom::Vec2> points;
  for (const geom::PolyVertex& v : *symbol) points.push_back(v.p);
  expect_points(points, {{0, 0}, {1, 1}, {2, 0}});
  // The block's symbol is 2 wide, so around the midpoint 5 it spans 4 to 6 with its peak at (5,1).
  expect_points(points_of(*call("breakline", {{"p1", {0, 0}}, {"p2", {10, 0}}, {"block", "ZIG"}})),
                {{0, 0}, {4, 0}, {5, 1}, {6, 0}, {10, 0}});
}

TEST_F(DimensionTools, ToleranceFramesFromTheirFieldsOrText) {
  HandlerResult r = call("tolerance", {{"at", {5, 5}}, {"symbol", "position"}, {"tol1", {{"value", "0.05"}, {"diameter", true}}},
                                       {"datums", {"A", "B"}}, {"rotation", 90}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::Tolerance& t = *entity(handle_of(r->at("handle")))->kind.get_if<doc::Tolerance>();
  // Each `%%v` opens the next cell: the symbol, then the diameter sign with 0.05, then an empty
  // second tolerance, then A and B. The empty cell keeps its separator, since without it A would
  // move into the second tolerance's place.
  EXPECT_EQ(t.text, "{\\Fgdt;j}%%v{\\Fgdt;n}0.05%%v%%vA%%vB");
  EXPECT_EQ(r->at("text"), t.text);
  // A rotation of 90 degrees is stored as the direction (cos, sin) = (0, 1), compared with a
  // tolerance because the cosine is not exactly zero in floating point.
  EXPECT_NEAR(t.dir.x, 0, 1e-12);
  EXPECT_NEAR(t.dir.y, 1, 1e-12);

  // The frame text each form of the fields gives.
  struct Case {
    Json args;
    std::string text;
  };
  // A characteristic may be given by name in any case or by its letter, and empty cells at the end
  // of a row are dropped. A leading `%%C` or `ø` turns into the diameter sign, while `dia` stays
  // plain text. A second row or the height follows after `^J`, but only when something stands
  // before it. Values of an unusable type are passed over, as with `tol1` true or a `line2` that
  // is a string. A given `text` wins over the fields, so the unknown symbol beside it is not even
  // refused.
  const Case cases[] = {
      {{{"symbol", "position"}}, "{\\Fgdt;j}"},
      {{{"symbol", "PERPENDICULARITY"}, {"tol1", 0.05}}, "{\\Fgdt;b}%%v0.05"},
      {{{"symbol", "b"}, {"tol1", 1.0}}, "{\\Fgdt;b}%%v1.0"},
      {{{"symbol", "None"}, {"tol1", "%%C0.05(s)"}}, "%%v{\\Fgdt;n}0.05{\\Fgdt;s}"},
      {{{"tol1", {{"value", 0.1}, {"diameter", true}, {"material", "M"}}}}, "%%v{\\Fgdt;n}0.1{\\Fgdt;m}"},
      // The names older scripts use.
      {{{"tolerance1", {{"value", "0.1"}, {"modifier", "mmc"}}}, {"tolerance2", "0.2"}}, "%%v0.1{\\Fgdt;m}%%v0.2"},
      {{{"tol1", "dia0.1"}}, "%%vdia0.1"},
      {{{"tol1", "ø 0.2"}, {"tol2", "0.05 (l)"}}, "%%v{\\Fgdt;n}0.2%%v0.05{\\Fgdt;l}"},
      {{{"tol1", "50%"}}, "%%v50%%%"},
      {{{"symbol", "flatness"}, {"tol1", "0.1"}, {"line2", {{"symbol", "u"}, {"tol1", "0.2"}}}},
       "{\\Fgdt;c}%%v0.1^J{\\Fgdt;u}%%v0.2"},
      {{{"symbol", "flatness"}, {"line2", "straightness"}}, "{\\Fgdt;c}"},
      {{{"height", 2}, {"projected", true}}, "2{\\Fgdt;p}"},
      {{{"tol1", "0.1"}, {"height", "2.5"}}, "%%v0.1^J2.5"},
      {{{"tol1", "0.1"}, {"height", "2.5"}, {"projected", false}}, "%%v0.1^J2.5"},
      {{{"tol1", "0.1"}, {"datumId", "A"}}, "%%v0.1^JA"},
      {{{"tol1", true}, {"symbol", "flatness"}}, "{\\Fgdt;c}"},
      {{{"text", "{\\Fgdt;j}%%v0.1"}, {"symbol", "wobble"}}, "{\\Fgdt;j}%%v0.1"},
      {{{"tol1", "0.1"}, {"rotation", "ninety"}}, "%%v0.1"},
  };
  for (const Case& c : cases) {
    Json args = c.args;
    // The location is added here so that the rows list only the fields that shape the text.
    args["at"] = {0, 0};
    HandlerResult placed = call("tolerance", args);
    ASSERT_TRUE(placed) << args.dump() << ": " << placed.error().text();
    const doc::Tolerance& f = *entity(handle_of(placed->at("handle")))->kind.get_if<doc::Tolerance>();
    EXPECT_EQ(f.text, c.text) << args.dump();
    // None of the rows gives a usable rotation, "ninety" included, so the direction must be
    // exactly the x axis.
    EXPECT_EQ(f.dir.x, 1) << args.dump();
  }

  // `mmc` and `n` do mean something elsewhere in a frame, as a material condition and the diameter
  // sign, but are refused as a characteristic. A text made only of cell and row separators counts
  // as empty.
  const std::vector<std::pair<Json, std::string>> refusals = {
      {{{"symbol", "position"}}, "invalid parameters for `tolerance`: `at` ([x, y]) is required"},
      {{{"at", {0, 0}}, {"symbol", "wobble"}}, "invalid parameters for `tolerance`: unknown geometric characteristic `wobble`"},
      {{{"at", {0, 0}}, {"symbol", "mmc"}}, "invalid parameters for `tolerance`: unknown geometric characteristic `mmc`"},
      {{{"at", {0, 0}}, {"symbol", "n"}}, "invalid parameters for `tolerance`: unknown geometric characteristic `n`"},
      {{{"at", {0, 0}}, {"tol1", "0.1"}, {"line2", {{"symbol", "Wobble"}}}},
       "invalid parameters for `tolerance`: unknown geometric characteristic `Wobble`"},
      {{{"at", {0, 0}}}, "invalid parameters for `tolerance`: the feature control frame is empty"},
      {{{"at", {0, 0}}, {"text", "%%v%%v^J%%v"}}, "invalid parameters for `tolerance`: the feature control frame is empty"},
      {{{"at", {0, 0}}, {"tol1", "1"}, {"style", "Nope"}}, "invalid parameters for `tolerance`: no dimension style `Nope`"},
  };
  // Counted before the refusals and again after them, to show that a refused call adds no entity.
  const std::size_t placed = all_of<doc::Tolerance>().size();
  for (const auto& [args, message] : refusals) EXPECT_EQ(error_of("tolerance", args), message) << args.dump();
  EXPECT_EQ(all_of<doc::Tolerance>().size(), placed);
}

// A style is found whatever its case and kept as typed; a current style that the drawing
// does not have is refused like a named one, not replaced by another.
TEST_F(DimensionTools, ToleranceStyleIsKeptAsTypedAndMustExist) {
  HandlerResult r = call("tolerance", {{"at", {0, 0}}, {"tol1", "0.1"}, {"style", "STANDARD"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(entity(handle_of(r->at("handle")))->kind.get_if<doc::Tolerance>()->style, "STANDARD");
  // The next call names no style, so the style comes from DIMSTYLE, which now holds a name the
  // drawing lacks.
  doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, "DIMSTYLE", doc::HeaderValue{std::string("Gone")});
  EXPECT_EQ(error_of("tolerance", {{"at", {0, 0}}, {"tol1", "0.1"}}),
            "invalid parameters for `tolerance`: no dimension style `Gone`");
}

// The first three elements fill the datum cells; one that is no datum leaves its cell
// out, and a material condition written after the letter becomes its symbol.
TEST_F(DimensionTools, ToleranceDatumsWithMaterialConditions) {
  struct Case { Json datums; std::string cells; };
  // In the first row null uses up one of the three places, so only A and B are written and C is
  // never reached. A suffix other than a known condition, as in `B(X)`, stays part of the letter.
  // A plain string instead of an array gives no datums, so there the text ends with the tolerance.
  const Case cases[] = {
      {Json::array({nullptr, "A", "B", "C"}), "%%vA%%vB"},
      {Json::array({"A", "B", "C", "D", "E"}), "%%vA%%vB%%vC"},
      {Json::array({" a (m) ", "B(X)"}), "%%va{\\Fgdt;m}%%vB(X)"},
      {Json::array({"(M)"}), "%%v{\\Fgdt;m}"},
      {Json::array({Json{{"letter", "C"}, {"material", "L"}}, Json{{"letter", 3}}}), "%%vC{\\Fgdt;l}"},  // an empty last cell is not written
      {"A", "%%v0.1"},
  };
  for (const Case& c : cases) {
    HandlerResult r = call("tolerance", {{"at", {0, 0}}, {"tol1", "0.1"}, {"datums", c.datums}});
    ASSERT_TRUE(r) << r.error().text();
    const std::string& text = entity(handle_of(r->at("handle")))->kind.get_if<doc::Tolerance>()->text;
    EXPECT_TRUE(text.ends_with(c.cells)) << text;
  }
}

// Typed coordinates are no answer to the value prompts: they are passed over, and the
// next value fills the cell, as a picked point is.
TEST_F(DimensionTools, TypedPointsAreIgnoredAtTheValuePrompts) {
  // "Flatness" answers the characteristic, 0.05 the first tolerance and "A" the second one, not a
  // datum. The three typed points are skipped, the empty line ends the datums, and only then is
  // 20,20 taken as the location.
  for (const char* line : {"tolerance", "Flatness", "5,5", "0.05", "@1,2", "A", "7<45", "", "20,20"}) type(line);
  ASSERT_EQ(all_of<doc::Tolerance>().size(), 1u);
  const doc::Tolerance& t = *all_of<doc::Tolerance>()[0];
  EXPECT_EQ(t.text, "{\\Fgdt;c}%%v0.05%%vA");
  EXPECT_EQ(t.insert.x, 20);
}

TEST(DatumText, LettersAndMaterialConditions) {
  struct Case { const char* text; std::string letter; std::optional<std::string> material; };
  // Blanks around the text are trimmed, the letter keeps its case and the condition is raised to
  // upper case. "(S)" is a condition with an empty letter.
  const Case cases[] = {
      {"A(M)", "A", "M"}, {" a (m) ", "a", "M"}, {"B", "B", std::nullopt}, {"(S)", "", "S"}, {"C(X)", "C(X)", std::nullopt},
  };
  for (const Case& c : cases) {
    doc::Datum d = parse_datum_text(c.text);
    EXPECT_EQ(d.letter, c.letter) << c.text;
    EXPECT_EQ(d.material, c.material) << c.text;
  }
  // A material given as a JSON field is kept as written, not shortened to one letter as in the
  // text form.
  EXPECT_EQ(datum_from_json(Json{{"letter", "A"}, {"material", "MMC"}})->material, "MMC");
  // An empty object is still a datum, with an empty letter. The values in the next check give no
  // datum at all.
  EXPECT_EQ(datum_from_json(Json::object())->letter, "");
  for (const Json& none : {Json(nullptr), Json(true), Json(1), Json::array({"A"})}) EXPECT_FALSE(datum_from_json(none));
}

}  // namespace
}  // namespace quodra::engine::testing
