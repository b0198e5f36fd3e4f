// Property rows: value comparison and display, the JSON forms, and the rows of a
// selection (census, filter, General group, text and multiline text groups).
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/properties/property_row.h"
#include "engine/properties/selection_rows.h"
#include "engine/properties/text_rows.h"

namespace quodra::engine {
namespace {

using nlohmann::json;
// Runs the property row code on small drawings built in memory and checks the results as display
// strings, JSON text and row counts. The first tests call the comparison, display and JSON
// functions directly, with V wrapping a literal as a row value. The later ones add entities
// through RowsFixture, pass their handles to property_rows and look up groups and rows by name or
// key. The last test needs no drawing and hands entity pointers straight to annotative_row.
// Pointers found in a result stay usable only until that result is assigned again.
base::JsonValue V(json j) { return base::JsonValue(std::move(j)); }

// Numbers count as equal when they agree at 12 significant digits: 1 + 1e-12 rounds to
// 1.00000000000 and matches 1, while 1 + 1e-10 still shows in the tenth decimal. 1e-13 matches 0
// because tiny magnitudes count as zero. The tolerance does not reach into arrays, so [2] and
// [2.0] differ although 2 and 2.0 match, and true is not the number 1.
TEST(ValuesEqual, TwelveSignificantDigitsForNumbersPlainEqualityOtherwise) {
  struct Case {
    json a, b;
    bool equal;
  } cases[] = {
      {0.30000000000000004, 0.3, true},   {1.0, 1.000000000001, true},      {1.0, 1.0000000001, false},
      {1234567.8912344, 1234567.8912346, true}, {1e-13, 0, true},        {2, 2.0, true},
      {"a", "a", true},                    {"a", "A", false},              {json::array({2}), json::array({2.0}), false},
      {nullptr, nullptr, true},            {true, 1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(values_equal(V(c.a), V(c.b)), c.equal) << c.a << " " << c.b;
}

// A null value gives an empty string for Number and Layer, but "No" for Bool.
TEST(DisplayValue, ByRowKind) {
  UnitContext u;
  std::vector<PropertyChoice> opts = {{"Top left", V("TL")}};
  EXPECT_EQ(display_value(u, RowKind::Number, V(1), {}), "1.0000");
  EXPECT_EQ(display_value(u, RowKind::Number, V(nullptr), {}), "");
  EXPECT_EQ(display_value(u, RowKind::Distance, V(2.5), {}), "2.5000");
  EXPECT_EQ(display_value(u, RowKind::Angle, V(90.0), {}), "90");
  EXPECT_EQ(display_value(u, RowKind::Direction, V(90.0), {}), "90");
  // Only directions are expected to follow the clockwise setting: 90 is then shown as 360 - 90 =
  // 270. The setting stays on for the checks below, whose kinds do not depend on it.
  u.clockwise = true;
  EXPECT_EQ(display_value(u, RowKind::Direction, V(90.0), {}), "270");
  EXPECT_EQ(display_value(u, RowKind::Bool, V(true), {}), "Yes");
  EXPECT_EQ(display_value(u, RowKind::Bool, V(nullptr), {}), "No");
  EXPECT_EQ(display_value(u, RowKind::Choice, V("TL"), opts), "Top left");
  // A value that matches no option is shown as it is, so an unlisted code stays visible to the
  // user.
  EXPECT_EQ(display_value(u, RowKind::Choice, V("XX"), opts), "XX");
  EXPECT_EQ(display_value(u, RowKind::Transparency, V(30), {}), "30");
  EXPECT_EQ(display_value(u, RowKind::Layer, V(nullptr), {}), "");
}

// The text is compared whole, so a new member that is written unconditionally breaks this test.
// Members come out in alphabetical order, not in the order the row declares them.
TEST(PropertyRowJson, SevenMembersWhenNothingOptionalIsSet) {
  PropertyRow row;
  row.key = "layer";
  row.label = "Layer";
  row.kind = RowKind::Layer;
  row.display = "0";
  row.value = V("0");
  row.editable = true;
  EXPECT_EQ(base::json_text(property_row_to_json(row).get()),
            R"({"display":"0","editable":true,"key":"layer","kind":"layer","label":"Layer","value":"0","varies":false})");
  // quick and note appear once they are set, and take their alphabetical place between label and
  // value.
  row.quick = true;
  row.note = "n";
  EXPECT_EQ(base::json_text(property_row_to_json(row).get()),
            R"({"display":"0","editable":true,"key":"layer","kind":"layer","label":"Layer","note":"n","quick":true,)"
            R"("value":"0","varies":false})");
}

// Holds one new drawing per test, with helpers to fill it and to find things in a result.
struct RowsFixture {
  doc::Drawing d = doc::new_drawing();
  // Gives back the new entity's handle as a plain number, the form in which property_rows takes a
  // selection. Layer "0" and model space are used unless the test names others.
  std::uint64_t add(doc::EntityKind k, std::string layer = "0", doc::Space space = doc::Space::model()) {
    doc::Common c;
    c.layer = std::move(layer);
    auto h = doc::add_entity(d, space, c, std::move(k));
    EXPECT_TRUE(h.has_value());
    return h->value;
  }
  // Points into r.groups, so the pointer must be fetched again after r is assigned a new result.
  // Null when no group has the name.
  const PropertyGroup* group(const PropertyRows& r, std::string_view name) {
    for (const auto& g : r.groups)
      if (g.name == name) return &g;
    return nullptr;
  }
  static const PropertyRow* row(const PropertyGroup& g, std::string_view key) {
    for (const auto& r : g.rows)
      if (r.key == key) return &r;
    return nullptr;
  }
};

TEST(PropertyRows, EmptyAndUnknownSelections) {
  RowsFixture f;
  // No entity of the new drawing has this handle. It is skipped without an error, which leaves the
  // same result as an empty selection.
  std::vector<std::uint64_t> none = {0xFFFFFF};
  auto r = property_rows(f.d, none);
  EXPECT_TRUE(r.types.empty());
  EXPECT_EQ(r.count, 0u);
  EXPECT_TRUE(r.groups.empty());
  EXPECT_EQ(base::json_text(property_report_json(r).get()), R"({"count":0,"groups":[],"types":[]})");
}

TEST(PropertyRows, CensusFilterAndGeneralGroup) {
  RowsFixture f;
  auto l1 = f.add(doc::Line{{0, 0, 0}, {1, 0, 0}}, "A");
  auto l2 = f.add(doc::Line{{0, 0, 0}, {2, 0, 0}}, "A");
  auto t = f.add(doc::Text{}, "B");
  // l1 is listed twice but counts once: four handles give a count of 3, with two lines and one
  // text.
  std::vector<std::uint64_t> sel = {l1, t, l2, l1};
  auto r = property_rows(f.d, sel);
  EXPECT_EQ(r.types, (std::vector<TypeCount>{{"Line", 2}, {"Text", 1}}));
  EXPECT_EQ(r.count, 3u);
  // Lines and a text have only the General group in common, so a mixed selection shows no
  // kind-specific groups.
  ASSERT_EQ(r.groups.size(), 1u);
  const auto& g = r.groups[0];
  EXPECT_EQ(g.name, "General");
  ASSERT_EQ(g.rows.size(), 6u);
  // Layers "A" and "B" differ, so the row carries the marker text and a null value instead of the
  // first object's layer.
  EXPECT_TRUE(RowsFixture::row(g, "layer")->varies);
  EXPECT_EQ(RowsFixture::row(g, "layer")->display, "*VARIES*");
  EXPECT_TRUE(RowsFixture::row(g, "layer")->value.get().is_null());
  EXPECT_EQ(RowsFixture::row(g, "color")->display, "ByLayer");
  EXPECT_EQ(RowsFixture::row(g, "ltscale")->display, "1.0000");
  EXPECT_EQ(RowsFixture::row(g, "transparency")->display, "ByLayer");

  // The filter is matched without regard to case or surrounding blanks and is reported in the
  // census spelling, "Text".
  auto filtered = property_rows(f.d, sel, std::string_view("  TEXT "));
  ASSERT_TRUE(filtered.filter);
  EXPECT_EQ(*filtered.filter, "Text");
  EXPECT_EQ(filtered.count, 1u);
  // The census still lists both kinds of the whole selection, while count and groups cover just
  // the filtered text.
  EXPECT_EQ(filtered.types.size(), 2u);
  ASSERT_EQ(filtered.groups.size(), 3u);
  EXPECT_EQ(filtered.groups[1].name, "Text");
  EXPECT_EQ(filtered.groups[2].name, "Geometry");

  // Any Unicode white space around the filter goes: thin, narrow no-break and line
  // separator spaces as much as blanks.
  for (std::string_view padded : {"\u2009text\u202f", "\u2028Text\t", "\u3000TeXt\u00a0"}) {
    auto spaced = property_rows(f.d, sel, padded);
    ASSERT_TRUE(spaced.filter) << padded;
    EXPECT_EQ(*spaced.filter, "Text");
  }

  // No circle is selected, so the filter is dropped, not applied: filter stays unset and all three
  // objects are counted.
  auto ignored = property_rows(f.d, sel, std::string_view("Circle"));
  EXPECT_FALSE(ignored.filter);
  EXPECT_EQ(ignored.count, 3u);
}

// Puts one line in a paper space layout and one in model space; a count of 2 shows that handles
// are looked up in both.
TEST(PropertyRows, PaperSpaceIsSearchedAndLtscaleNoiseDoesNotVary) {
  RowsFixture f;
  ASSERT_FALSE(f.d.layouts.empty());
  auto a = f.add(doc::Line{}, "0", doc::Space::paper(f.d.layouts[0].name));
  auto b = f.add(doc::Line{});
  // The lookup gives a const pointer, so the cast is needed to change the line in place after it
  // has been added.
  doc::Entity& eb = doc::entity_make_mut(*const_cast<doc::SharedEntity*>(doc::store_entity_by_handle(f.d.model, doc::Handle{b})));
  // 1 + 1e-13 rounds to 1 at 12 significant digits, so it agrees with the other line's default of
  // 1 and the row must not vary.
  eb.common.set_ltscale(1.0000000000001);
  std::vector<std::uint64_t> sel = {a, b};
  auto r = property_rows(f.d, sel);
  EXPECT_EQ(r.count, 2u);
  EXPECT_FALSE(RowsFixture::row(r.groups[0], "ltscale")->varies);
}

TEST(TextRows, JustificationPositionAndAlignmentRows) {
  RowsFixture f;
  doc::Text mc;
  mc.halign = doc::TextHAlign::Center;
  mc.valign = doc::TextVAlign::Middle;
  // A middle-center text is positioned by its alignment point, so positionX must show 5 and not
  // the insertion point's x.
  mc.align_pt = doc::Vec3{5, 5, 0};
  // Rotation is stored in radians; π/2 must be shown as 90 degrees.
  mc.rotation = 1.5707963267948966;
  std::vector<std::uint64_t> sel = {f.add(mc)};
  auto r = property_rows(f.d, sel);
  const auto* text = f.group(r, "Text");
  const auto* geo = f.group(r, "Geometry");
  ASSERT_TRUE(text && geo);
  EXPECT_EQ(RowsFixture::row(*text, "justify")->display, "Middle center");
  EXPECT_EQ(RowsFixture::row(*text, "justify")->value.get(), "MC");
  EXPECT_EQ(RowsFixture::row(*text, "rotation")->display, "90");
  EXPECT_EQ(RowsFixture::row(*geo, "positionX")->display, "5.0000");
  EXPECT_EQ(text->rows.size(), 8u);
  EXPECT_EQ(RowsFixture::row(*text, "style")->options.size(), f.d.text_styles.size());

  doc::Text aligned;
  aligned.halign = doc::TextHAlign::Aligned;
  aligned.align_pt = doc::Vec3{1, 0, 0};
  // fit copies aligned and changes just the horizontal alignment and the contents, so the text row
  // varies while the height row agrees.
  doc::Text fit = aligned;
  fit.halign = doc::TextHAlign::Fit;
  fit.value = "other";
  std::vector<std::uint64_t> two = {f.add(aligned), f.add(fit)};
  // Assigning r discards the groups that text and geo pointed into, so text is looked up again
  // before use.
  r = property_rows(f.d, two);
  text = f.group(r, "Text");
  // Aligned and fit texts have two more rows in the Text group than the eight of the middle-center
  // text above.
  EXPECT_EQ(text->rows.size(), 10u);
  EXPECT_TRUE(RowsFixture::row(*text, "text")->varies);
  EXPECT_FALSE(RowsFixture::row(*text, "height")->varies);
  EXPECT_EQ(RowsFixture::row(*text, "annotative")->display, "No");
}

TEST(MTextRows, AttachmentColumnsAndVaryingHeights) {
  RowsFixture f;
  doc::MText a;
  // 0 is outside the attachment range 1 to 9 and is read as top left. It therefore agrees with b's
  // attachment of 1, and the justify row does not vary.
  a.attach = 0;
  a.height = 2.5;
  // A static column count of 0 is shown as 1. b has no columns at all, so the columns row varies
  // once both are selected.
  a.columns = doc::MTextColumns{doc::MTextColumnKind::Static, 0};
  doc::MText b;
  b.attach = 1;
  b.height = 3;
  std::vector<std::uint64_t> one = {f.add(a)};
  auto r = property_rows(f.d, one);
  const auto* text = f.group(r, "Text");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->rows.size(), 11u);
  EXPECT_EQ(RowsFixture::row(*text, "columns")->display, "Static (1)");
  EXPECT_FALSE(RowsFixture::row(*text, "columns")->editable);
  std::vector<std::uint64_t> two = {one[0], f.add(b)};
  r = property_rows(f.d, two);
  text = f.group(r, "Text");
  EXPECT_EQ(RowsFixture::row(*text, "justify")->display, "Top left");
  EXPECT_FALSE(RowsFixture::row(*text, "justify")->varies);
  EXPECT_TRUE(RowsFixture::row(*text, "height")->varies);
  EXPECT_TRUE(RowsFixture::row(*text, "lineSpacingDistance")->varies);
  EXPECT_TRUE(RowsFixture::row(*text, "columns")->varies);
  doc::MText bad;
  // A height that is not finite becomes a null value with an empty display. With one object there
  // is nothing to differ from, so the row does not vary either.
  bad.height = NAN;
  std::vector<std::uint64_t> nan = {f.add(bad)};
  r = property_rows(f.d, nan);
  const auto* h = RowsFixture::row(*f.group(r, "Text"), "height");
  EXPECT_TRUE(h->value.get().is_null());
  EXPECT_EQ(h->display, "");
  EXPECT_FALSE(h->varies);
}

// The line has a scale but is not an annotative kind, and the plain text is of such a kind but has
// no scale, so both give "No". Selecting a scaled and an unscaled text together must give the
// varying marker.
TEST(AnnotativeRow, OnlyAnnotativeKindsWithScales) {
  doc::Entity line, text, scaled_text;
  line.kind = doc::Line{};
  line.common.anno_scales_mut().push_back({"1:1", 1, 1});
  text.kind = doc::Text{};
  scaled_text.kind = doc::Text{};
  scaled_text.common.anno_scales_mut().push_back({"1:1", 1, 1});
  std::vector<const doc::Entity*> l = {&line}, t = {&text}, both = {&scaled_text, &text};
  EXPECT_EQ(annotative_row(l).display, "No");
  EXPECT_EQ(annotative_row(t).display, "No");
  EXPECT_EQ(annotative_row(both).display, "*VARIES*");
}

}  // namespace
}  // namespace quodra::engine
