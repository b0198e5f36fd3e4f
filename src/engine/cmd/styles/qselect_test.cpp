// Quick select: the type, layer, colour and property tests, the selection modes, the
// refusals that keep the selection, and the description of what can be filtered.
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <array>
#include <utility>
#include <vector>

#include "engine/args/loose_key.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

// Drives `qselect` and `qselect.info` through the session's call entry, over three lines and a
// circle drawn before each test, and compares the handles that come back in order. `picked` runs
// one call, checks that the message agrees with the number of handles, and returns them. A
// selection lives in the session between calls, so the append and apply-to-selection checks depend
// on the call made just before. The last tests need no session: they take the key normalising, the
// argument scan and the property lookup directly.
struct QuickSelect : testing::SessionFixture {
  doc::Handle a, b, c, circle;
  void SetUp() override {
    testing::SessionFixture::SetUp();
    a = line(0, 0, 10, 0, "Walls");
    b = line(0, 0, 3, 4, "Doors");
    c = line(0, 0, 1, 0, "walls");
    circle = add(doc::Circle{{5, 5, 0}, 2.5}, "Walls");
    doc::Drawing& d = edit();
    // Only `b` gets a colour of its own, so colour 1, `red` and "not ByLayer" each have exactly
    // one match to find.
    doc::store_edit_entity(d.model, b, [](doc::Entity& e) { e.common.color = doc::Color::index(1); });
  }
  // A refused call yields an empty list but also fails the test, so a case that wants `{}` proves
  // that the call succeeded and matched nothing.
  std::vector<std::string> picked(const Json& args) {
    auto r = call("qselect", args);
    EXPECT_TRUE(r) << args.dump() << ": " << (r ? "" : r.error().text());
    if (!r) return {};
    EXPECT_EQ((*r)["message"], fmt::format("{} item(s) selected", (*r)["handles"].size()));
    return (*r)["handles"];
  }
};

TEST_F(QuickSelect, FiltersAndModes) {
  using V = std::vector<std::string>;
  struct Case {
    Json args;
    V want;
  };
  // Exclusion works inside the chosen type: `Line` with layer `Doors` drops `b` from the three
  // lines and leaves `a` and `c`, without bringing in the circle. Lines `a`, `b` and `c` are 10, 5
  // and 1 long, so a length above 4 leaves two; the circle is not picked there.
  const Case cases[] = {
      {{{"type", "line"}}, {hex(a), hex(b), hex(c)}},
      {{{"type", "CIRCLE"}}, {hex(circle)}},
      {{{"type", "all"}, {"layer", "WALLS"}}, {hex(a), hex(c), hex(circle)}},
      {{{"color", 1}}, {hex(b)}},
      {{{"color", "red"}}, {hex(b)}},
      {{{"property", "Object Type"}, {"value", "circle"}}, {hex(circle)}},
      {{{"type", "Circle"}, {"property", "radius"}, {"operator", ">"}, {"value", "2"}}, {hex(circle)}},
      {{{"property", "Layer"}, {"operator", "like"}, {"value", "wa*"}}, {hex(a), hex(c), hex(circle)}},
      {{{"property", "nosuch"}, {"value", 1}}, {}},
      // the measures of the object's description: line b is 5 long, the circle's area ~19.6
      {{{"property", "length"}, {"operator", ">"}, {"value", 4}}, {hex(a), hex(b)}},
      {{{"property", "Area"}, {"operator", "<"}, {"value", "20"}}, {hex(circle)}},
      {{{"property", "transparency"}, {"value", "ByLayer"}}, {hex(a), hex(b), hex(c), hex(circle)}},
      {{{"type", "Line"}, {"layer", "Doors"}, {"mode", "exclude"}}, {hex(a), hex(c)}},
      // type names and text values forgive ASCII case and blanks around them, nothing else
      {{{"type", " LINE "}}, {hex(a), hex(b), hex(c)}},
      {{{"type", "li-ne"}}, {}},
      {{{"type", "L I N E"}}, {}},
      {{{"type", "lines"}}, {}},
      {{{"property", "Layer"}, {"value", " walls "}}, {hex(a), hex(c), hex(circle)}},
      {{{"property", "Layer"}, {"value", "wal-ls"}}, {}},
      {{{"property", "Layer"}, {"value", "WAL_LS"}}, {}},
      {{{"type", "Line"}, {"property", "Color"}, {"operator", "!="}, {"value", " bylayer "}}, {hex(b)}},
  };
  // With no mode given a call replaces the selection, so a case does not build on the result of
  // the one before it.
  for (const Case& k : cases) EXPECT_EQ(picked(k.args), k.want) << k.args.dump();

  // Leaves the circle selected as the starting point for the next two calls.
  picked({{"type", "Circle"}});
  // Appended objects follow those already selected, so the circle comes first although `b` was
  // drawn earlier.
  EXPECT_EQ(picked({{"layer", "Doors"}, {"mode", "APPEND"}}), (V{hex(circle), hex(b)}));
  // The candidates are now the circle and `b` alone; `a` and `c` are lines too but stay out.
  EXPECT_EQ(picked({{"applyTo", "selection"}, {"type", "Line"}}), (V{hex(b)}));
}

TEST_F(QuickSelect, ANumberMatchesTheLayerNamedByIt) {
  const doc::Handle zero = line(0, 0, 1, 1, "0"), twelve = line(0, 0, 2, 2, "12");
  // The number has to become the text `0`, not `0.0`, to equal the layer name; 12 and 12.0
  // likewise both become `12`.
  EXPECT_EQ(picked({{"property", "Layer"}, {"value", 0.0}}), std::vector<std::string>{hex(zero)});
  EXPECT_EQ(picked({{"property", "Layer"}, {"value", 12}}), std::vector<std::string>{hex(twelve)});
  EXPECT_EQ(picked({{"property", "Layer"}, {"value", 12.0}}), std::vector<std::string>{hex(twelve)});
}

TEST_F(QuickSelect, ALayoutsOwnSheetViewportIsNotACandidate) {
  doc::Drawing& d = edit();
  std::vector<doc::Handle> made;
  // The two viewports differ only in their id: the one with id 1 is passed over and the one with
  // id 2 is found.
  for (std::uint32_t id : {1u, 2u}) {
    doc::Viewport vp;
    vp.width = vp.height = vp.view_height = 10;
    vp.id = id;
    made.push_back(*doc::add_entity(d, doc::Space::paper("Layout1"), doc::default_common(), vp));
  }
  d.current_layout = "Layout1";
  EXPECT_EQ(picked({{"type", "viewport"}}), std::vector<std::string>{hex(made[1])});
  // The count follows the current layout: the four model objects and the viewport with id 1 are
  // left out, which leaves one.
  EXPECT_EQ((*call("qselect.info", Json::object()))["count"], 1);
}

TEST_F(QuickSelect, RefusalsKeepTheSelection) {
  // A known selection must be in place first, since an empty one could not show that a refusal
  // left it alone.
  set_selection(s, {a});
  struct Case {
    Json args;
    std::string_view text;
  };
  // The texts are compared whole: a bad operator is quoted as given, blanks included, while a bad
  // mode is quoted in lower case.
  const Case cases[] = {
      {{{"operator", " ~ "}}, "invalid parameters for `qselect`: unknown operator ` ~ ` (use =, !=, >, <, *)"},
      {{{"property", "layer"}}, "invalid parameters for `qselect`: `value` is required with `property`"},
      {{{"mode", "Replace"}}, "invalid parameters for `qselect`: unknown mode `replace` (use new, append or exclude)"},
  };
  for (const Case& k : cases) {
    auto r = call("qselect", k.args);
    ASSERT_FALSE(r) << k.args.dump();
    EXPECT_EQ(r.error().text(), k.text);
    EXPECT_EQ(selection_handles(s), std::vector<doc::Handle>{a});
  }
  EXPECT_EQ(picked({{"property", "layer"}, {"operator", "*"}}).size(), 4u);  // a wildcard needs no value
}

TEST_F(QuickSelect, InfoCountsTypesAndListsProperties) {
  Json r = *call("qselect.info", {{"type", "Circle"}});
  // The type argument narrows the property list, not the counts: all four objects are still
  // counted.
  EXPECT_EQ(r["count"], 4);
  // Types come ordered by name rather than by drawing order, as the lines were drawn before the
  // circle.
  EXPECT_EQ(r["types"], Json::parse(R"([{"count":1,"type":"Circle"},{"count":3,"type":"Line"}])"));
  std::vector<std::string> names = r["properties"];
  EXPECT_EQ(names.front(), "type");
  EXPECT_NE(std::find(names.begin(), names.end(), "radius"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "handle"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "circumference"), names.end());
  EXPECT_EQ(r["operators"].size(), 5u);
}

TEST(LooseKey, DropsBlanksDashesAndUnderscoresAndLowersEachCharacterAlone) {
  // The blanks include the no-break space, the ideographic space, the line separator and the
  // next-line control, so dropping ASCII blanks alone would fail here.
  for (std::string_view name :
       {"Line Weight", "line_weight", "LINE-WEIGHT", "line\u00a0weight", "\u3000Line\u2028Weight\u0085"})
    EXPECT_EQ(loose_key(name), "lineweight") << name;
  struct Case {
    std::string_view text, key;
  };
  const Case cases[] = {
      {"\u00c9", "\u00e9"},
      {"\u0130", "i\u0307"},                              // one character becomes two
      {"\u03a3\u03a3", "\u03c3\u03c3"},                    // no final sigma: the key ignores context
      {"\u039f\u0394\u039f\u03a3", "\u03bf\u03b4\u03bf\u03c3"},
      {"\u00b5\u00aa\u00bf", "\u00b5\u00aa\u00bf"},           // below U+00C0: copied
      {"\U00010400", "\U00010428"},                      // beyond the basic plane
  };
  for (const Case& k : cases) EXPECT_EQ(loose_key(k.text), k.key) << k.text;
}

TEST(ExtraArgumentKey, SkipsHandleSelectorsAndKnownKeysExactly) {
  const std::vector<std::string_view> keys{"color", "handle", "handles", "layer", "Handle"};
  const std::array<std::string_view, 1> known{"color"};
  // The position carries over between calls. The first passes `color`, `handle` and `handles` and
  // stops at `layer`, the second resumes after it, and once the list is used up further calls keep
  // answering nothing.
  std::size_t next = 0;
  EXPECT_EQ(extra_argument_key(keys, next, known), "layer");
  EXPECT_EQ(extra_argument_key(keys, next, known), "Handle");  // exact: not a selector
  EXPECT_EQ(extra_argument_key(keys, next, known), std::nullopt);
  EXPECT_EQ(extra_argument_key(keys, next, known), std::nullopt);
}

TEST(LooseKey, PropertyLookupTakesTheFirstPairWhoseNameNormalisesToTheKey) {
  // Entries 1, 2 and 3 all normalise to `lineweight`, so the value tells which one was taken. The
  // key `weight` finds nothing because whole keys are compared, not parts.
  const std::vector<std::pair<std::string, int>> pairs{{"Color", 0}, {"line_weight", 1}, {"Line-Weight", 2}, {"line weight", 3}};
  const auto* found = find_property_by_key(pairs, "lineweight");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->second, 1);
  EXPECT_EQ(find_property_by_key(pairs, "weight"), nullptr);
}

}  // namespace
}  // namespace quodra::engine
