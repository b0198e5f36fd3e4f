// Tests of the dimension, leader and multileader records and of the program's data kept
// with dimensions and array blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "doc/array_params.h"
#include "doc/block_definition.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_store.h"
#include "dxf/pair.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_pair_writer.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/sample_drawings.h"

namespace quodra::io {
namespace annotation_records_test {

using dxf::DxfPair;
using RecordPairs = std::vector<std::pair<std::int32_t, std::string>>;

// The record of the entity with that handle, its type pair first; empty when none.
RecordPairs record_of(const std::vector<DxfPair>& pairs, doc::Handle h) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 0 || i + 1 >= pairs.size() || pairs[i + 1].code != 5 ||
        dxf::pair_value_to_string(pairs[i + 1]) != handle_text(h.value))
      continue;
    RecordPairs out{{0, dxf::pair_value_to_string(pairs[i])}};
    for (std::size_t j = i + 1; j < pairs.size() && pairs[j].code != 0; ++j)
      out.emplace_back(pairs[j].code, dxf::pair_value_to_string(pairs[j]));
    return out;
  }
  return {};
}

std::vector<std::string> values(const RecordPairs& r, std::int32_t code) {
  std::vector<std::string> out;
  for (const auto& [c, v] : r)
    if (c == code) out.push_back(v);
  return out;
}

// The pairs from the one with that code and value up to and including the next with
// the closing code; empty when there is none.
RecordPairs span(const RecordPairs& r, std::int32_t code, std::string_view value, std::int32_t closing) {
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (r[i].first != code || r[i].second != value) continue;
    RecordPairs out;
    for (std::size_t j = i; j < r.size(); ++j) {
      out.push_back(r[j]);
      if (j > i && r[j].first == closing) break;
    }
    return out;
  }
  return {};
}

// The drawing saved as 2018 text and read back; null when either step fails.
std::optional<doc::Drawing> saved_and_read(const doc::Drawing& d) {
  auto bytes = write_dxf(d, DxfWriteOptions{dxf::DrawingVersion::R2018, false});
  if (!bytes) return std::nullopt;
  auto back = read_dxf_document(*bytes);
  if (!back) return std::nullopt;
  return std::move(*back);
}

// The geometry of one kind of the entity with that handle; null when none.
template <class T>
const T* kind_of(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  return e && *e ? (*e)->kind.get_if<T>() : nullptr;
}

doc::Dimension linear_dimension() {
  doc::Dimension d;
  d.kind.v = doc::DimKind::Linear{0.0};
  d.defpt = {0, 5, 0};
  d.p13 = {0, 0, 0};
  d.p14 = {10, 0, 0};
  d.text_mid = {5, 5, 0};
  return d;
}

// Group 42 is what the graphics measure and 11 where they put the text (in the plane),
// whether the dimension's block is made for the file or is one of the drawing's; only a
// text the user placed keeps its stored point.
TEST(DxfDimensionRecord, MeasuresAndPlacesItsTextFromItsGraphics) {
  struct Case {
    const char* what;
    bool own_block;
    bool user_text_pos;
    RecordPairs position;
  };
  const RecordPairs computed{{11, "5.0"}, {21, "5.0"}, {31, "0.0"}};
  const RecordPairs stored{{11, "1.0"}, {21, "2.0"}, {31, "3.0"}};
  const Case cases[] = {{"made block", false, false, computed},
                        {"own block", true, false, computed},
                        {"made block, placed text", false, true, stored},
                        {"own block, placed text", true, true, stored}};
  for (const Case& c : cases) {
    doc::Drawing d = sample_new_drawing();
    doc::Dimension dim = linear_dimension();
    dim.measurement = 99;
    dim.text_mid = {1, 2, 3};
    dim.user_text_pos = c.user_text_pos;
    if (c.own_block) {
      doc::BlockDefinition b = doc::new_block_definition("*D5");
      doc::store_upsert_entity(b.entities, doc::Entity{doc::Handle{d.handle_seed++}, doc::Common{},
                                                       doc::Line{{0, 5, 0}, {10, 5, 0}}});
      d.blocks["*D5"] = std::make_shared<const doc::BlockDefinition>(std::move(b));
      dim.block = "*D5";
    }
    const doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), dim);
    const RecordPairs r = record_of(document_to_dxf_pairs(d, 5), h);
    ASSERT_FALSE(r.empty()) << c.what;
    if (c.own_block) {
      EXPECT_EQ(values(r, 2), std::vector<std::string>{"*D5"}) << c.what;
    }
    EXPECT_EQ(values(r, 42), std::vector<std::string>{"10.0"}) << c.what;
    const RecordPairs position{{11, values(r, 11).at(0)}, {21, values(r, 21).at(0)}, {31, values(r, 31).at(0)}};
    EXPECT_EQ(position, c.position) << c.what;
  }
}

// A dimension read from another program keeps the block that program drew, wherever
// that block puts the text; the record written again still names it.
TEST(DxfDimensionRecord, ForeignDimensionKeepsItsDrawnBlockThroughASave) {
  for (const bool placed : {false, true}) {
    doc::Drawing d = sample_new_drawing();
    doc::BlockDefinition b = doc::new_block_definition("*D7");
    doc::MText t;
    t.insert = {7, 8, 0};
    t.contents = "10";
    doc::store_upsert_entity(b.entities, doc::Entity{doc::Handle{d.handle_seed++}, doc::Common{}, t});
    doc::store_upsert_entity(b.entities, doc::Entity{doc::Handle{d.handle_seed++}, doc::Common{},
                                                     doc::Line{{0, 5, 0}, {10, 5, 0}}});
    d.blocks["*D7"] = std::make_shared<const doc::BlockDefinition>(std::move(b));
    doc::Dimension dim = linear_dimension();
    dim.block = "*D7";
    dim.text_mid = {7, 8, 0};
    dim.user_text_pos = placed;
    const doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), dim);
    const std::optional<doc::Drawing> back = saved_and_read(d);
    ASSERT_TRUE(back) << placed;
    const auto* got = kind_of<doc::Dimension>(*back, h);
    ASSERT_TRUE(got && got->block) << placed;
    const doc::SharedBlock drawn = doc::block_by_name(*back, *got->block);
    ASSERT_TRUE(drawn) << placed;
    std::vector<geom::Vec3> texts;
    drawn->entities.for_each([&](const doc::Entity& p) {
      if (const auto* m = p.kind.get_if<doc::MText>()) texts.push_back(m->insert);
    });
    const std::vector<geom::Vec3> drawn_text{geom::Vec3{7, 8, 0}};
    EXPECT_EQ(texts, drawn_text) << placed;
    if (placed) {
      EXPECT_EQ(got->text_mid, (geom::Vec3{7, 8, 0}));
    }
  }
}

// The arc-length data holds the arc's centre alone, in the aligned record of old files and
// in the arc-length record of newer ones alike.
TEST(DxfDimensionRecord, ArcLengthDataHoldsTheCentre) {
  for (const int content_version : {0, 5}) {
    doc::Drawing d = sample_new_drawing();
    doc::Dimension dim;
    dim.kind.v = doc::DimKind::ArcLength{};
    dim.p13 = {10, 0, 0};
    dim.p14 = {0, 10, 0};
    dim.p15 = {0, 0, 0};
    dim.p16 = {7, 7, 0};
    dim.defpt = {8, 8, 0};
    const doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), dim);
    const RecordPairs r = record_of(document_to_dxf_pairs(d, content_version), h);
    const RecordPairs group = [&] {
      for (std::size_t i = 0; i < r.size(); ++i)
        if (r[i].first == 1000 && r[i].second == "ARCLEN") return RecordPairs(r.begin() + i, r.begin() + std::min(r.size(), i + 6));
      return RecordPairs{};
    }();
    EXPECT_EQ(group, (RecordPairs{{1000, "ARCLEN"}, {1002, "{"}, {1010, "0.0"}, {1020, "0.0"}, {1030, "0.0"}, {1002, "}"}}))
        << content_version;
  }
}

// The text rotation is saved in degrees as it stands, below zero or past a turn, and
// reads back the same.
TEST(DxfDimensionRecord, TextRotationKeepsItsSignAndTurns) {
  for (const double degrees : {-30.0, 390.0}) {
    doc::Drawing d = sample_new_drawing();
    doc::Dimension dim = linear_dimension();
    dim.text_rotation = degrees * std::numbers::pi / 180;
    const doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), dim);
    const std::vector<std::string> written = values(record_of(document_to_dxf_pairs(d, 0), h), 53);
    ASSERT_EQ(written.size(), 1u) << degrees;
    EXPECT_NEAR(std::stod(written[0]), degrees, 1e-9) << degrees;
    const std::optional<doc::Drawing> back = saved_and_read(d);
    ASSERT_TRUE(back) << degrees;
    const auto* got = kind_of<doc::Dimension>(*back, h);
    ASSERT_TRUE(got) << degrees;
    EXPECT_DOUBLE_EQ(got->text_rotation, dim.text_rotation) << degrees;
  }
}

// An array definition is kept as escaped payload text: no stored string holds two
// backslashes in a row, and the array reads back.
TEST(DxfArrayBlockData, DefinitionTextIsEscapedAndReadsBack) {
  doc::Drawing d = sample_new_drawing();
  doc::BlockDefinition bolt = doc::new_block_definition("Bolt");
  doc::store_upsert_entity(bolt.entities, doc::Entity{doc::Handle{d.handle_seed++}, doc::Common{},
                                                      doc::Line{{0, 0, 0}, {1, 0, 0}}});
  d.blocks["Bolt"] = std::make_shared<const doc::BlockDefinition>(std::move(bolt));
  doc::BlockDefinition arr = doc::new_block_definition("*U1");
  for (double x : {0.0, 2.0, 4.0})
    doc::store_upsert_entity(arr.entities, doc::Entity{doc::Handle{d.handle_seed++}, doc::Common{},
                                                       doc::Insert{"Bolt", {x, 0, 0}}});
  doc::ArrayParams p;
  p.source = "SRC\\X";
  p.kind = doc::RectArray{3, 1, 2.0, 1.0};
  arr.array = p;
  d.blocks["*U1"] = std::make_shared<const doc::BlockDefinition>(std::move(arr));
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Insert{"*U1"});
  std::string text;
  const auto pairs = document_to_dxf_pairs(d, 5);
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    if (pairs[i].code == 1000 && dxf::pair_value_to_string(pairs[i]) == "ARRAY")
      for (std::size_t j = i + 2; j < pairs.size() && pairs[j].code == 1000; ++j) text += dxf::pair_value_to_string(pairs[j]);
  EXPECT_NE(text.find("\"SRC\\u005cX\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\\\\"), std::string::npos) << text;
  const std::optional<doc::Drawing> back = saved_and_read(d);
  ASSERT_TRUE(back);
  const doc::SharedBlock got = doc::block_by_name(*back, "*U1");
  ASSERT_TRUE(got && got->array);
  EXPECT_EQ(got->array->kind, p.kind);
}

doc::MLeader two_line_mleader() {
  doc::MLeader m;
  m.leaders = {{{0, 0, 0}, {1, 1, 0}, {2, 1, 0}}, {{0, 5, 0}, {2, 2, 0}}};
  m.landing = {3, 1, 0};
  m.dogleg = 0.5;
  m.arrow_size = 0.2;
  m.text = doc::MText{};
  m.text->insert = {4, 1, 0};
  m.text->contents = "NOTE";
  return m;
}

// The content base point is the dogleg's end on the content's side; the text style is
// named with the text; the properties hold no linetype of their own.
TEST(DxfMultileaderRecord, ContentPointLeaderBlockAndTextStyle) {
  struct Case {
    const char* what;
    doc::MLeader m;
    std::string base_x;
    bool text_style;
  };
  doc::MLeader right = two_line_mleader();
  right.landing = {6, 1, 0};
  doc::MLeader bare;
  bare.landing = {1, 2, 3};
  bare.dogleg = std::nan("");
  const Case cases[] = {{"landing left of the text", two_line_mleader(), "3.5", true},
                        {"landing right of the text", right, "5.5", true},
                        {"no content, no lines", bare, "0.0", false}};
  for (const Case& c : cases) {
    doc::Drawing d = sample_new_drawing();
    const doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), c.m);
    const RecordPairs r = record_of(document_to_dxf_pairs(d, 5), h);
    ASSERT_FALSE(r.empty()) << c.what;
    EXPECT_EQ(values(r, 10).at(0), c.base_x) << c.what;
    EXPECT_EQ(values(r, 170).back(), c.m.leaders.empty() ? "0" : "1") << c.what;
    EXPECT_EQ(values(r, 343).size(), c.text_style ? 1u : 0u) << c.what;
    EXPECT_EQ(values(r, 340).size(), c.text_style ? 2u : 1u) << c.what;  // the style's own 340 always
    EXPECT_TRUE(values(r, 341).empty()) << c.what;                       // no block content
    // The properties run 91, 171 with nothing between.
    const RecordPairs after = span(r, 90, "593617", 171);
    ASSERT_GE(after.size(), 2u) << c.what;
    EXPECT_EQ(after[after.size() - 2].first, 91) << c.what;
  }
}

// Multileader texts and table cells carry no caret notation: a caret before a letter is
// written and read as that caret, so other readers see the text the drawing holds.
TEST(DxfMultileaderRecord, CaretsInMultileaderAndTableTextsStandAsTheyAre) {
  doc::Drawing d = sample_new_drawing();
  doc::MLeader m = two_line_mleader();
  m.text->contents = "a^Jb^ c";
  const doc::Handle ml = *doc::add_entity(d, doc::Space::model(), doc::default_common(), m);
  doc::Table t;
  t.col_widths = {1};
  t.row_heights = {1};
  t.cells.assign(1, std::vector<doc::TableCell>(1));
  t.cells[0][0].text = "x^Iy^";
  const doc::Handle tb = *doc::add_entity(d, doc::Space::model(), doc::default_common(), t);
  const std::vector<DxfPair> pairs = document_to_dxf_pairs(d, 5);
  EXPECT_EQ(values(record_of(pairs, ml), 304).at(0), "a^Jb^ c");
  EXPECT_EQ(values(record_of(pairs, tb), 1).back(), "x^Iy^");
  const std::optional<doc::Drawing> back = saved_and_read(d);
  ASSERT_TRUE(back);
  const auto* got_ml = kind_of<doc::MLeader>(*back, ml);
  const auto* got_tb = kind_of<doc::Table>(*back, tb);
  ASSERT_TRUE(got_ml && got_ml->text && got_tb);
  EXPECT_EQ(got_ml->text->contents, "a^Jb^ c");
  EXPECT_EQ(got_tb->cells.at(0).at(0).text, "x^Iy^");
}

// The leader block is written once for all leader lines, and not at all without them;
// a multileader without lines reads back with none, its text where it was.
TEST(DxfMultileaderRecord, LeaderBlockOnlyWithLeaderLines) {
  doc::Drawing d = sample_new_drawing();
  doc::MLeader bare = two_line_mleader();
  bare.leaders.clear();
  const doc::Handle lines = *doc::add_entity(d, doc::Space::model(), doc::default_common(), two_line_mleader());
  const doc::Handle none = *doc::add_entity(d, doc::Space::model(), doc::default_common(), bare);
  const std::vector<DxfPair> pairs = document_to_dxf_pairs(d, 5);
  auto blocks = [&](doc::Handle h) {
    const std::vector<std::string> v = values(record_of(pairs, h), 302);
    return std::count(v.begin(), v.end(), "LEADER{");
  };
  EXPECT_EQ(blocks(lines), 1);
  EXPECT_EQ(blocks(none), 0);
  const std::optional<doc::Drawing> back = saved_and_read(d);
  ASSERT_TRUE(back);
  const auto* got = kind_of<doc::MLeader>(*back, none);
  ASSERT_TRUE(got && got->text);
  EXPECT_TRUE(got->leaders.empty());
  EXPECT_EQ(got->text->insert, bare.text->insert);
}

// A leader record holds its style, arrow, path type and vertices, nothing more.
TEST(DxfLeaderRecord, HoldsItsStyleArrowPathAndVertices) {
  doc::Drawing d = sample_new_drawing();
  doc::Leader l;
  l.vertices = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}};
  l.arrow = false;
  l.spline = true;
  const doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), l);
  const RecordPairs r = record_of(document_to_dxf_pairs(d, 5), h);
  const RecordPairs body = span(r, 100, "AcDbLeader", 0);
  EXPECT_EQ(body, (RecordPairs{{100, "AcDbLeader"}, {3, "Standard"}, {71, "0"}, {72, "1"}, {76, "3"},
                               {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {10, "1.0"}, {20, "1.0"}, {30, "0.0"},
                               {10, "2.0"}, {20, "1.0"}, {30, "0.0"}}));
}

}  // namespace annotation_records_test
}  // namespace quodra::io
