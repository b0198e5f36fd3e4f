/*
 * Pins down the describe texts, partly by exact strings and partly by comparing two texts. Single
 * reals and strings go through small helpers that hand each call an empty sink. Whole entities are
 * then described: another handle must leave the text the same, while an edited field must change
 * it. After that come the written forms of variants, optionals, lists, maps and the editor triple.
 * The tests share no state, so they can run in any order.
 */
#include "ui/look/describe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace quodra::ui {
namespace {

std::string real(double v) {
  std::string s;
  describe_real(v, s);
  return s;
}
std::string text(std::string_view t) {
  std::string s;
  describe_string(t, s);
  return s;
}

TEST(Describe, RealsPrintShortestWithTheirForm) {
  // The plain form reaches down to 0.0001 and up to 9999999999999998.0; 0.00001 and 1e16 already
  // take the exponent form. Whole numbers in plain form keep a trailing .0, and -0.0 keeps its
  // sign, so the two zeros give different texts.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0.0"},        {-0.0, "-0.0"},       {1.0, "1.0"},      {0.25, "0.25"},
      {12345.678, "12345.678"}, {1e16, "1e16"},   {2.5e16, "2.5e16"}, {9999999999999998.0, "9999999999999998.0"},
      {0.0001, "0.0001"},  {0.00001, "1e-5"},    {2.5e-5, "2.5e-5"}, {0.1 + 0.2, "0.30000000000000004"},
      {-3.5, "-3.5"},      {1e300, "1e300"},     {100.0, "100.0"},  {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {INFINITY, "inf"},   {-INFINITY, "-inf"},  {5e-324, "5e-324"}, {-1.5e-7, "-1.5e-7"},
  };
  for (auto [v, expected] : cases) EXPECT_EQ(real(v), expected);
}

TEST(Describe, TextsEscapeWhatIsNotPrintable) {
  // The inputs are string views because one holds a zero byte, where a plain C string would end. A
  // precomposed é prints as it is, but a combining accent, a no-break space and a zero-width space
  // are escaped by code point. The invalid byte ff has a form of its own, so it can't be mistaken
  // for a real U+FFFD, which prints unchanged.
  const std::pair<std::string_view, const char*> cases[] = {
      {"a\"b\\c\nd", R"("a\"b\\c\nd")"},
      {"it's é", "\"it's é\""},
      {"e\u0301", R"("e\u{301}")"},
      {"\t\r", R"("\t\r")"},
      {std::string_view("\0x", 2), R"("\0x")"},
      {"a\u00a0b\u200bc", R"("a\u{a0}b\u{200b}c")"},
      {"\x01", R"("\u{1}")"},
      {"\xff", R"("\x{ff}")"},
      {"\uFFFD", "\"\uFFFD\""},
      {"中 文", "\"中 文\""},
  };
  for (auto [t, expected] : cases) EXPECT_EQ(text(t), expected);
}

doc::Entity text_entity() {
  doc::Text t;
  t.value = "Hi";
  return doc::Entity{doc::Handle{4096}, doc::Common{}, t};
}

TEST(Describe, EntityTextNamesEveryFieldAndNotTheHandle) {
  const std::string d = describe_entity(text_entity());
  EXPECT_TRUE(d.starts_with(
      "(Common { layer: \"0\", color: ByLayer, linetype: \"ByLayer\", lineweight: ByLayer, ltscale: 1.0, "
      "transparency: ByLayer, visible: true, thickness: 0.0, extrusion: Vec3 { x: 0.0, y: 0.0, z: 1.0 }, "
      "plot_style: \"ByLayer\", anno_scales: [], xdata: [] }, Text(Text { insert: Vec3 { x: 0.0, y: 0.0, z: 0.0 }, "
      "align_pt: None, height: 1.0, value: \"Hi\","))
      << d;
  EXPECT_TRUE(d.ends_with("halign: Left, valign: Baseline }))")) << d;
  // No field of this entity prints the digits 4096, so finding them would mean that the handle had
  // got in.
  EXPECT_EQ(d.find("4096"), std::string::npos);

  doc::Entity moved = text_entity();
  moved.handle = doc::Handle{7};
  EXPECT_EQ(describe_entity(moved), d);
  doc::Entity aligned = text_entity();
  aligned.kind.get_if<doc::Text>()->align_pt = doc::Vec3{1, 2, 0};
  EXPECT_NE(describe_entity(aligned).find("align_pt: Some(Vec3 { x: 1.0, y: 2.0, z: 0.0 })"), std::string::npos);
}

TEST(Describe, AnyChangedFieldChangesTheText) {
  const std::string base = describe_entity(text_entity());
  // Each edit runs on a fresh entity, so a text equal to base points at that one edit, whose index
  // is printed. The edits reach common fields, fields of the text record and, last, the kind
  // itself.
  std::vector<std::function<void(doc::Entity&)>> edits{
      [](doc::Entity& e) { e.common.visible = false; },
      [](doc::Entity& e) { e.common.color = doc::Color::index(1); },
      [](doc::Entity& e) { e.common.lineweight = doc::Lineweight::mm100(25); },
      [](doc::Entity& e) { e.common.xdata_mut().push_back({1000, "x"}); },
      [](doc::Entity& e) { e.common.set_extrusion(doc::Vec3{0.0, 0.0, -1.0}); },
      [](doc::Entity& e) { e.kind.get_if<doc::Text>()->value = "Ho"; },
      [](doc::Entity& e) { e.kind.get_if<doc::Text>()->halign = doc::TextHAlign::Fit; },
      [](doc::Entity& e) { e.kind = doc::AttDef{}; },
  };
  for (std::size_t i = 0; i < edits.size(); ++i) {
    doc::Entity e = text_entity();
    edits[i](e);
    EXPECT_NE(describe_entity(e), base) << i;
  }
}

TEST(Describe, VariantsListsAndMapsPrintByTheirForms) {
  auto kind = [](const doc::EntityKind& k) {
    std::string s;
    describe_kind(k, s);
    return s;
  };
  doc::Common c;
  c.color = doc::Color::rgb(255, 0, 0);
  c.lineweight = doc::Lineweight::mm100(25);
  c.transparency = doc::Transparency::percent(50);
  const std::string common = describe_entity(doc::Entity{{}, c, doc::Line{}});
  EXPECT_NE(common.find("color: True(Rgb(255, 0, 0))"), std::string::npos) << common;
  EXPECT_NE(common.find("lineweight: Mm100(25), ltscale: 1.0, transparency: Percent(50)"), std::string::npos);

  EXPECT_EQ(kind(doc::Line{{0, 0, 0}, {1, 2, 3}}),
            "Line(Line { a: Vec3 { x: 0.0, y: 0.0, z: 0.0 }, b: Vec3 { x: 1.0, y: 2.0, z: 3.0 } })");
  // The variant and its record can have different names: the kind prints as Ray, the record inside
  // it as RayLine.
  EXPECT_EQ(kind(doc::Ray{}), "Ray(RayLine { base: Vec3 { x: 0.0, y: 0.0, z: 0.0 }, dir: Vec3 { x: 1.0, y: 0.0, z: 0.0 } })");

  doc::Dimension dim;
  // The keys go in as z, a, m and must come out as a, m, z, whatever order they were given in. A
  // JSON integer prints as Number(1), without the .0 that real fields carry.
  dim.overrides = doc::DimOverrides{{"z", base::JsonValue(nlohmann::json("t"))},
                                    {"a", base::JsonValue(nlohmann::json(2.5))},
                                    {"m", base::JsonValue(nlohmann::json::array({1, true, nullptr}))}};
  dim.assoc.push_back({"p13", doc::Handle{4096}, {doc::DimSnap::Vertex{2}}});
  const std::string d = kind(dim);
  EXPECT_NE(d.find("kind: Linear { rotation: 0.0 }"), std::string::npos) << d;
  EXPECT_NE(d.find("overrides: {\"a\": Number(2.5), \"m\": Array [Number(1), Bool(true), Null], \"z\": String(\"t\")}"),
            std::string::npos)
      << d;
  EXPECT_NE(d.find("handle: Handle(4096), snap: Vertex { index: 2 }"), std::string::npos) << d;
  EXPECT_NE(kind(doc::Dimension{}).find("block: None, overrides: {}, assoc: []"), std::string::npos);

  doc::Hatch hatch;
  EXPECT_NE(kind(hatch).find("style: 0,"), std::string::npos);
  EXPECT_NE(kind(doc::MText{}).find("attach: 1,"), std::string::npos);
  doc::HatchLoop loop;
  loop.edges.push_back({doc::HatchEdge::Line{{0, 0}, {1, 0}}});
  hatch.loops.push_back(loop);
  const std::string with_edge = kind(hatch);
  hatch.loops[0].edges[0] = {doc::HatchEdge::Line{{0, 0}, {2, 0}}};
  EXPECT_NE(kind(hatch), with_edge);

  doc::Table table;
  // One row with one cell: the outer brackets hold the rows, the inner ones the cells of a row.
  // The double parentheses in the expected text are Some around a pair.
  table.cells = {{doc::TableCell{"x", std::pair<std::uint32_t, std::uint32_t>{1, 2}, "Data", std::nullopt, 0.5}}};
  EXPECT_NE(kind(table).find("cells: [[TableCell { text: \"x\", merged: Some((1, 2)), style: \"Data\", formula: None, "
                             "text_height: Some(0.5) }]]"),
            std::string::npos)
      << kind(table);
  doc::Viewport vp;
  vp.layer_colors = {{"A", doc::Color::by_block()}};
  EXPECT_NE(kind(vp).find("layer_colors: [(\"A\", ByBlock)]"), std::string::npos);
  doc::Solid solid;
  EXPECT_EQ(kind(doc::Trace{solid}).substr(0, 25), "Trace(Solid { corners: [V");
}

TEST(Describe, EditorTripleHoldsKindBoxAndValue) {
  EXPECT_EQ(describe_editor_triple(doc::Point{}, FitBox{2, 1}, std::nullopt),
            "(Point(Point { p: Vec3 { x: 0.0, y: 0.0, z: 0.0 }, angle: 0.0 }), Some(FitBox { width: 2.0, height: 1.0 }), "
            "None)");
  // Kind and box are equal here, so the float alone must tell the two texts apart.
  EXPECT_NE(describe_editor_triple(doc::Point{}, std::nullopt, 1.5), describe_editor_triple(doc::Point{}, std::nullopt, 2.0));
}

}  // namespace
}  // namespace quodra::ui
