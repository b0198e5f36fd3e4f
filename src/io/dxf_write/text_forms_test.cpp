// The text forms that depend on the version written: columns of multiline texts,
// multiline attributes, the attributes of a multileader's block content and the
// dimension-style values of extended data, each written and read back equal.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/sample_drawings.h"
#include "render/text_boxes.h"
#include "text/mtext_layout.h"
#include "text/text_codes.h"

namespace quodra::io {
namespace {

// Copies every entity of kind K out of the store, in the order for_each visits them. They have to
// be copies: callers pass the model of a temporary drawing, which is gone once the full expression
// ends.
template <class K>
std::vector<K> kinds(const doc::EntityStore& store) {
  std::vector<K> out;
  store.for_each([&](const doc::Entity& e) {
    if (const auto* k = e.kind.get_if<K>()) out.push_back(*k);
  });
  return out;
}

// Field by field, so that a failure names the field.
void expect_same_attrib(const doc::Attrib& got, const doc::Attrib& sent) {
  EXPECT_EQ(got.tag, sent.tag);
  EXPECT_EQ(got.text.value, sent.text.value);
  EXPECT_EQ(got.text.insert, sent.text.insert);
  EXPECT_EQ(got.text.align_pt, sent.text.align_pt);
  EXPECT_EQ(got.text.halign, sent.text.halign);
  EXPECT_EQ(got.text.valign, sent.text.valign);
  EXPECT_EQ(got.text.height, sent.text.height);
  EXPECT_EQ(got.text.style, sent.text.style);
  EXPECT_EQ(got.invisible, sent.invisible);
  EXPECT_EQ(got.constant, sent.constant);
  EXPECT_EQ(got.modes, sent.modes);
  EXPECT_EQ(got.props, sent.props);
  // Stops before the dereferences below if only one side has a multiline text. A failed ASSERT
  // leaves this helper only, and the calling test goes on.
  ASSERT_EQ(got.multiline.has_value(), sent.multiline.has_value());
  // A single-line attribute is compared by the fields above alone; the comparison of the whole
  // value at the end is reached only with a multiline text.
  if (!sent.multiline) return;
  EXPECT_EQ(got.multiline->read_as, sent.multiline->read_as);
  EXPECT_EQ(got.multiline->mtext.contents, sent.multiline->mtext.contents);
  EXPECT_EQ(got.multiline->mtext.insert, sent.multiline->mtext.insert);
  EXPECT_EQ(got.multiline->mtext.width, sent.multiline->mtext.width);
  EXPECT_EQ(got.multiline->mtext.height, sent.multiline->mtext.height);
  EXPECT_EQ(got.multiline->mtext.attach, sent.multiline->mtext.attach);
  // Catches a difference in any field of the text not listed one by one above.
  EXPECT_EQ(got.multiline->mtext, sent.multiline->mtext);
  EXPECT_EQ(got, sent);
}

// Angles pass through degrees or direction vectors in the file.
constexpr double kAngleEps = 1e-12;

// One way of writing a drawing: the version, and whether the file is binary or text. The members
// go into the writer's options in the same order.
struct Written {
  dxf::DrawingVersion version;
  bool binary;
};
// The table has versions on both sides of 2007, where multiline attributes and multileaders change
// form, and has both text and binary files. Tests branch on w.version with < and >=, so they rely
// on the enumerators being in order of age.
constexpr Written kWritten[] = {{dxf::DrawingVersion::R2000, false}, {dxf::DrawingVersion::R2004, true},
                                {dxf::DrawingVersion::R2007, false}, {dxf::DrawingVersion::R2013, false},
                                {dxf::DrawingVersion::R2018, false}, {dxf::DrawingVersion::R2018, true}};

doc::Drawing write_and_read(const doc::Drawing& d, const Written& w) {
  auto bytes = write_dxf(d, {w.version, w.binary});
  EXPECT_TRUE(bytes) << bytes.error();
  auto back = read_dxf_document(bytes ? *bytes : std::string());
  EXPECT_TRUE(back) << back.error().message;
  return back ? *back : doc::new_drawing();
}

TEST(TextForms, MTextColumnsReadBackEqual) {
  const doc::Drawing d = sample_text_forms_drawing();
  const auto sent = kinds<doc::MText>(d.model);
  // Pins the number of texts in the sample, so that the loops below cannot pass by comparing
  // nothing.
  ASSERT_EQ(sent.size(), 3u);
  for (const Written& w : kWritten) {
    const auto got = kinds<doc::MText>(write_and_read(d, w).model);
    // Must come before the loop, which indexes got by the positions of sent.
    ASSERT_EQ(got.size(), sent.size()) << int(w.version);
    for (std::size_t i = 0; i < sent.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "version " << int(w.version) << (w.binary ? " binary" : "")
                                        << ", text " << i);
      EXPECT_EQ(got[i].columns, sent[i].columns);
      EXPECT_EQ(got[i].width, sent[i].width);
      EXPECT_EQ(got[i].contents, sent[i].contents);
      EXPECT_NEAR(got[i].rotation, sent[i].rotation, kAngleEps);
    }
  }
}

// Turns the column groups into plain code and string pairs, which compare exactly and print
// readably when a case fails. As the cases below show, mode 1 is column data with the count before
// the heights, mode 2 the same without it, and mode 0 the embedded object.
std::vector<std::pair<int, std::string>> column_pairs(const doc::MText& m, std::uint8_t mode) {
  std::vector<std::pair<int, std::string>> out;
  for (const dxf::DxfPair& p : mtext_column_pairs(m, mode)) out.emplace_back(p.code, dxf::pair_value_to_string(p));
  return out;
}

// The two layouts pair by pair; the column data of mode 1 leads its heights with their
// count, which tells a reader the heights from a rotation under the same code.
TEST(TextForms, MTextColumnLayoutsByMode) {
  using Pairs = std::vector<std::pair<int, std::string>>;
  // Builds a text whose column width of 20 and gutter of 1.5 are the same in each case, so only
  // the kind, the count and the heights vary.
  auto text = [](doc::MTextColumnKind kind, std::uint16_t count, double height, bool auto_height,
                 std::vector<double> heights) {
    doc::MText m;
    m.width = 20;
    m.columns = doc::MTextColumns{kind, count, 1.5, height, auto_height, std::move(heights), false};
    return m;
  };
  // The inputs differ in where the count and heights come from: a fixed count of 3, a count of 0,
  // three manual heights beside a stored count of 1, and the same with no heights at all.
  const doc::MText fixed = text(doc::MTextColumnKind::Static, 3, 10, false, {});
  const doc::MText none = text(doc::MTextColumnKind::Static, 0, 10, false, {});
  const doc::MText manual = text(doc::MTextColumnKind::Dynamic, 1, 0, false, {3, 5, 4});
  const doc::MText empty = text(doc::MTextColumnKind::Dynamic, 1, 0, false, {});
  // The table holds pointers to the texts above, so those must stay alive as long as the cases do.
  struct Case {
    const char* what;
    const doc::MText* m;
    std::uint8_t mode;
    Pairs want;
  };
  // A static text repeats its height for each column: the 50 with "3" is the count, followed by
  // three times 10. For manual heights the list decides the number of columns, so group 72 is 3
  // although the stored count is 1. Group 42 is the total width, 3 * 20 + 2 * 1.5 = 63, and group
  // 43 the tallest column, the largest of 3, 5 and 4. With no manual heights, neither a 46 nor any
  // 50 is written.
  const Case cases[] = {
      {"static, column data with the count", &fixed, 1,
       {{46, "10.0"}, {75, "1"}, {76, "3"}, {78, "0"}, {79, "0"}, {48, "20.0"}, {49, "1.5"}, {50, "3"},
        {50, "10.0"}, {50, "10.0"}, {50, "10.0"}}},
      {"static, column data without the count", &fixed, 2,
       {{46, "10.0"}, {75, "1"}, {76, "3"}, {78, "0"}, {79, "0"}, {48, "20.0"}, {49, "1.5"}, {50, "10.0"},
        {50, "10.0"}, {50, "10.0"}}},
      {"no columns counted as one", &none, 1,
       {{46, "10.0"}, {75, "1"}, {76, "1"}, {78, "0"}, {79, "0"}, {48, "20.0"}, {49, "1.5"}, {50, "1"}, {50, "10.0"}}},
      {"manual heights, embedded object", &manual, 0,
       {{46, "5.0"}, {101, "Embedded Object"}, {70, "1"}, {10, "1.0"}, {20, "0.0"}, {30, "0.0"}, {11, "0.0"},
        {21, "0.0"}, {31, "0.0"}, {40, "20.0"}, {41, "5.0"}, {42, "63.0"}, {43, "5.0"}, {71, "2"}, {72, "3"},
        {44, "20.0"}, {45, "1.5"}, {73, "0"}, {74, "0"}, {46, "3.0"}, {46, "5.0"}, {46, "4.0"}}},
      {"manual heights, none given, column data", &empty, 1,
       {{75, "2"}, {76, "1"}, {78, "0"}, {79, "0"}, {48, "20.0"}, {49, "1.5"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(column_pairs(*c.m, c.mode), c.want) << c.what;
  // A text without columns must add no group at all, not even an empty embedded object.
  EXPECT_TRUE(column_pairs(doc::MText{}, 0).empty());
}

// Files of other programs: the embedded object without a column count takes it from
// the extents; column data whose count matches its heights has no leading count.
TEST(TextForms, MTextColumnsReadFromEitherForm) {
  // Reads a minimal MTEXT record with the given groups appended. Group 41 is 50 in all of them, so
  // a width of 10 or 20 can only have come from the tail. If the record cannot be read, the result
  // is a default text.
  auto mtext = [](std::vector<std::pair<int, std::string>> tail) {
    std::vector<dxf::DxfPair> pairs = {dxf::DxfPair::text(100, "AcDbMText"), dxf::DxfPair::text(10, "0"),
                                       dxf::DxfPair::text(40, "1"), dxf::DxfPair::text(41, "50"),
                                       dxf::DxfPair::text(1, "text")};
    // The order of the tail matters, because the same codes mean other things once group 101 has
    // opened the embedded object.
    for (const auto& [code, value] : tail) pairs.push_back(dxf::DxfPair::text(code, value));
    auto e = entity_from_dxf_pairs("MTEXT", pairs);
    return e ? *e->second.get_if<doc::MText>() : doc::MText{};
  };
  // Group 72 gives a count of 0, so the count comes from the extents: a total width of 34 with
  // columns of 10 and gutters of 2 gives (34 + 2) / (10 + 2) = 3. The height of 6 is the group 46
  // that stands before the embedded object.
  const doc::MText b = mtext({{46, "6"}, {101, "Embedded Object"}, {70, "1"}, {71, "1"}, {72, "0"}, {44, "10"},
                              {45, "2"}, {42, "34"}});
  ASSERT_TRUE(b.columns);
  EXPECT_EQ(b.columns->count, 3);
  EXPECT_EQ(b.columns->height, 6.0);
  EXPECT_EQ(b.width, 10.0) << "the column width wins over 41";
  // Group 76 announces three columns and exactly three values follow under code 50, so the first 3
  // is a height and not a count. The text's column height is then the largest of them, 4.
  const doc::MText a = mtext({{75, "2"}, {76, "3"}, {79, "0"}, {48, "20"}, {50, "3"}, {50, "4"}, {50, "2"}});
  ASSERT_TRUE(a.columns);
  EXPECT_EQ(a.columns->heights, (std::vector<double>{3, 4, 2}));
  EXPECT_EQ(a.columns->height, 4.0);
  // The embedded object asks for column type 1, but group 75 with type 0 has already said that
  // there are none.
  EXPECT_FALSE(mtext({{75, "0"}, {101, "Embedded Object"}, {71, "1"}}).columns) << "column type 0 wins";
}

// From 2007 on an attribute keeps its multiline text; before, it is a single-line one.
TEST(TextForms, MultilineAttributesReadBackEqual) {
  const doc::Drawing d = sample_text_forms_drawing();
  const doc::SharedBlock room = doc::block_by_name(d, "ROOM");
  ASSERT_TRUE(room);
  const auto sent_defs = kinds<doc::AttDef>(room->entities);
  // The reference's own attribute is tested as well as the definitions in the block; at() throws
  // if the sample has no insert or no attribute.
  const doc::Attrib sent_ref = kinds<doc::Insert>(d.model).at(0).attribs.at(0);
  for (const Written& w : kWritten) {
    SCOPED_TRACE(::testing::Message() << "version " << int(w.version) << (w.binary ? " binary" : ""));
    const doc::Drawing back = write_and_read(d, w);
    const doc::SharedBlock got_room = doc::block_by_name(back, "ROOM");
    ASSERT_TRUE(got_room);
    const auto got_defs = kinds<doc::AttDef>(got_room->entities);
    auto inserts = kinds<doc::Insert>(back.model);
    // Before 2007 the multileader is written as its parts, one of them a reference too.
    std::erase_if(inserts, [](const doc::Insert& i) { return i.insert != doc::Vec3{40, 0, 0}; });
    ASSERT_EQ(got_defs.size(), sent_defs.size());
    // Exactly one insert may be left after the filter by position, so the attribute compared is
    // sure to belong to the room reference.
    ASSERT_EQ(inserts.size(), 1u);
    ASSERT_EQ(inserts[0].attribs.size(), 1u);
    const bool multiline = w.version >= dxf::DrawingVersion::R2007;
    // The reference's attribute and the block's definitions go into one list, so the same checks
    // run on both. Definitions are matched by position, so their order in the block must survive
    // too.
    std::vector<std::pair<doc::Attrib, doc::Attrib>> pairs = {{sent_ref, inserts[0].attribs[0]}};
    for (std::size_t i = 0; i < sent_defs.size(); ++i) pairs.emplace_back(sent_defs[i], got_defs[i]);
    // The pairs are taken by value, so the expectation can be cut down for older versions without
    // changing what the next round compares against.
    for (auto [sent, got] : pairs) {
      SCOPED_TRACE(sent.tag);
      if (!multiline) {
        // Only the multiline part is expected to be lost; the single-line value, points, style and
        // the other modes must still come back equal.
        sent.multiline.reset();
        sent.modes.lock_position = false;  // no group for it before 2007
      }
      EXPECT_EQ(got.prompt, sent.prompt);
      expect_same_attrib(got, sent);
    }
  }
}

TEST(TextForms, MultileaderContentAttributesPlacedFromTheirDefinitions) {
  const doc::Drawing d = sample_text_forms_drawing();
  // Takes the block content of the sample's first multileader, which must therefore be one with a
  // block. The copy serves as the expectation for every version.
  const doc::Insert sent = *kinds<doc::MLeader>(d.model).at(0).block;
  for (const Written& w : kWritten) {
    if (w.version < dxf::DrawingVersion::R2007) continue;  // written as its parts before 2007
    SCOPED_TRACE(::testing::Message() << "version " << int(w.version) << (w.binary ? " binary" : ""));
    const auto got = kinds<doc::MLeader>(write_and_read(d, w).model);
    ASSERT_EQ(got.size(), 1u);
    // Checked before the dereferences below: a multileader read without its block content would
    // otherwise crash the test instead of failing it.
    ASSERT_TRUE(got[0].block);
    ASSERT_EQ(got[0].block->attribs.size(), sent.attribs.size());
    for (std::size_t i = 0; i < sent.attribs.size(); ++i) expect_same_attrib(got[0].block->attribs[i], sent.attribs[i]);
  }
}

TEST(TextForms, DimensionStyleValuesOfEveryVersionReadBackEqual) {
  const doc::Drawing d = sample_text_forms_drawing();
  // Relies on the style with the values under test being the last one in the sample.
  const doc::DimStyle& sent = d.dim_styles.back();
  for (const Written& w : kWritten) {
    SCOPED_TRACE(::testing::Message() << "version " << int(w.version) << (w.binary ? " binary" : ""));
    const doc::Drawing back = write_and_read(d, w);
    // Looked up by name, so the test does not depend on the position or number of styles in the
    // file read. The pointer leads into back, which has to outlive it.
    const doc::DimStyle* got = nullptr;
    for (const doc::DimStyle& s : back.dim_styles)
      if (s.name == sent.name) got = &s;
    ASSERT_TRUE(got);
    doc::DimStyle expected = sent;
    // The angle alone gets a tolerance. The value read is then copied into the expectation, so
    // that the exact comparison of all the values below does not fail on its rounding.
    EXPECT_NEAR(got->jog_angle, sent.jog_angle, 1e-9);
    expected.jog_angle = got->jog_angle;
    const nlohmann::json a = doc::dim_style_to_value(*got), b = doc::dim_style_to_value(expected);
    // Comparing key by key names the value that differs; at() throws if the style read lacks a
    // key.
    for (const auto& [key, value] : b.items()) EXPECT_EQ(a.at(key), value) << key;
  }
}

}  // namespace
}  // namespace quodra::io

namespace quodra::io {
namespace {

// Files before 2018 keep an MText's columns in its "ACAD" extended data and each further
// column as an MText record of its own: read, they are one text in its columns, and a
// save leaves out the groups that named the joined records.
TEST(MTextColumnsSaved, OlderFilesColumnsInExtendedDataAreRead) {
  auto pairs = [](std::initializer_list<std::pair<int, std::string>> p) { return std::vector(p); };
  // In the extended data each 1070 key is followed by its value. Key 50 gives the number of
  // heights, 2, and then the heights 3 and 8. The list of linked records names only handle 30,
  // since the first column is the record 2F itself. That second record stands at x = 11, the width
  // of 10 plus the gutter of 1. The OTHERAPP data follows the column groups to show that dropping
  // those leaves other applications' data alone.
  std::vector<std::pair<int, std::string>> body = pairs({
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "MTEXT"}, {5, "2F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbMText"}, {10, "0"}, {20, "0"}, {30, "0"},
      {40, "1"}, {41, "10"}, {46, "0"}, {71, "1"}, {1, "a\\Pb"},
      {1001, "ACAD"}, {1000, "ACAD_MTEXT_COLUMN_INFO_BEGIN"}, {1070, "75"}, {1070, "2"}, {1070, "79"}, {1070, "0"},
      {1070, "76"}, {1070, "2"}, {1070, "78"}, {1070, "0"}, {1070, "48"}, {1040, "10"}, {1070, "49"}, {1040, "1"},
      {1070, "50"}, {1070, "2"}, {1040, "3"}, {1040, "8"}, {1000, "ACAD_MTEXT_COLUMN_INFO_END"},
      {1000, "ACAD_MTEXT_COLUMNS_BEGIN"}, {1070, "47"}, {1070, "2"}, {1005, "30"}, {1000, "ACAD_MTEXT_COLUMNS_END"},
      {1001, "OTHERAPP"}, {1000, "kept"},
      {0, "MTEXT"}, {5, "30"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbMText"}, {10, "11"}, {20, "0"}, {30, "0"},
      {40, "1"}, {41, "10"}, {46, "0"}, {71, "1"}, {1, "c\\Pd\\Pe\\Pf"},
      {0, "ENDSEC"}, {0, "EOF"}});
  std::string text;
  for (const auto& [c, v] : body) text += std::to_string(c) + "\n" + v + "\n";
  auto d = read_dxf_document(text);
  ASSERT_TRUE(d) << d.error().message;
  // One entity is left of the two records: the text with handle 30 has been joined into 2F and
  // must not stay as a text of its own.
  ASSERT_EQ(d->model.count(), 1u);
  const doc::SharedEntity* e = d->model.find(doc::Handle{0x2F});
  ASSERT_TRUE(e);
  const doc::MText* m = (*e)->kind.get_if<doc::MText>();
  ASSERT_TRUE(m && m->columns);
  EXPECT_EQ(m->columns->kind, doc::MTextColumnKind::Dynamic);
  EXPECT_FALSE(m->columns->auto_height);
  EXPECT_EQ(m->columns->heights, (std::vector<double>{3, 8}));
  EXPECT_EQ(m->columns->gutter, 1.0);
  EXPECT_EQ(m->width, 10.0);
  // Lays the joined text out, to check that the columns read also break it: the six lines must
  // fill two column boxes.
  const text::MTextLayout l = text::layout_mtext(m->contents, render::mtext_layout_params(*d, *m));
  EXPECT_EQ(l.column_boxes.size(), 2u);

  auto saved = write_dxf(*d, DxfWriteOptions{dxf::DrawingVersion::R2010, false});
  ASSERT_TRUE(saved);
  // The name searched for is the common beginning of the INFO and the COLUMNS group names, so one
  // search covers both.
  EXPECT_EQ(saved->find("ACAD_MTEXT_COLUMN"), std::string::npos);
  EXPECT_NE(saved->find("OTHERAPP"), std::string::npos);
  auto back = read_dxf_document(*saved);
  ASSERT_TRUE(back) << back.error().message;
  const doc::MText* again = (*back->model.find(doc::Handle{0x2F}))->kind.get_if<doc::MText>();
  ASSERT_TRUE(again);
  // The saved file no longer has the extended data, so equal columns here show that the writer
  // carried them in another form.
  EXPECT_EQ(again->columns, m->columns);
  EXPECT_EQ(again->contents, m->contents);
}

// One column with no height to break it is plain text: its groups go back as they were
// read, and the record keeps its rotation as its only group 50.
TEST(MTextColumnsSaved, ASingleUnbrokenColumnStaysInTheExtendedData) {
  // One column (key 76) with one height of 0.0 (key 50): there is nothing to break the text at.
  const std::string xdata =
      "1001\nACAD\n1000\nACAD_MTEXT_COLUMN_INFO_BEGIN\n1070\n75\n1070\n2\n1070\n79\n1070\n0\n1070\n76\n1070\n1\n"
      "1070\n50\n1070\n1\n1040\n0.0\n1000\nACAD_MTEXT_COLUMN_INFO_END\n";
  // The record itself has a rotation of 30 under group 50, the code that column heights use as
  // well.
  const std::string text = "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n5\n2F\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n10\n0\n20\n0\n"
                           "30\n0\n40\n1\n41\n10\n71\n1\n1\nab\n50\n30\n" + xdata + "0\nENDSEC\n0\nEOF\n";
  auto d = read_dxf_document(text);
  ASSERT_TRUE(d) << d.error().message;
  const doc::MText* m = (*d->model.find(doc::Handle{0x2F}))->kind.get_if<doc::MText>();
  ASSERT_TRUE(m);
  // With no columns on the text, the writer has no column groups of its own to add, and the
  // extended data stays the only place that describes them.
  EXPECT_FALSE(m->columns);
  auto saved = write_dxf(*d, DxfWriteOptions{dxf::DrawingVersion::R2000, false});
  ASSERT_TRUE(saved);
  std::string flat = *saved;
  // Turning each CR into LF lets the searches below match whether lines end in LF or CR LF; the
  // empty lines this may add do no harm to them.
  for (char& c : flat)
    if (c == '\r') c = '\n';
  EXPECT_NE(flat.find("ACAD_MTEXT_COLUMN_INFO_BEGIN"), std::string::npos);
  const std::size_t record = flat.find("AcDbMText");
  ASSERT_NE(record, std::string::npos);
  // Cuts out the text's part of the record, up to the next group 0, whose code is padded to three
  // characters. Without this limit a group 50 of a later record would be counted too.
  const std::string body = flat.substr(record, flat.find("\n  0\n", record) - record);
  // The first and the last match are at the same place only if there is no second group 50.
  EXPECT_EQ(body.find("\n 50\n"), body.rfind("\n 50\n")) << body;  // the rotation only
}

}  // namespace
}  // namespace quodra::io

namespace quodra::io {
namespace {

// The first alignment point (10, 20) of every TEXT record, in file order.
std::vector<geom::Vec2> text_first_points(const doc::Drawing& d) {
  // Works on the pairs to be written and not on a drawing read back, because the point under test
  // is what another reader finds in the file.
  const auto pairs = document_to_dxf_pairs(d, 5);
  std::vector<geom::Vec2> out;
  bool in_text = false;
  double x = 0;
  for (const dxf::DxfPair& p : pairs) {
    const std::string v = dxf::pair_value_to_string(p);
    // Every group 0 starts a new record, so this also ends a TEXT record that had no group 20.
    if (p.code == 0) in_text = v == "TEXT";
    else if (in_text && p.code == 10) x = std::stod(v);
    else if (in_text && p.code == 20) {
      out.push_back({x, std::stod(v)});
      // Leaves the record once its point is complete, so that each text gives one point and later
      // groups cannot add another.
      in_text = false;
    }
  }
  return out;
}

// Readers that place text by group 10 must find it where it is drawn: a justified text
// whose stored insertion point is stale writes where it starts when laid out from its
// alignment point, one whose insertion point agrees (within the tolerance) keeps it.
TEST(TextForms, FirstAlignmentPointIsWhereTheTextStarts) {
  doc::Drawing d = sample_new_drawing();
  // The texts use a style with a font of their own choice, and the wanted start below comes from
  // text_width. Both must measure "ABCD" alike, or the centred cases fail.
  doc::TextStyle stroke = doc::standard_text_style();
  stroke.name = "Stroke";
  stroke.font = "Quodra Stroke";
  d.text_styles.push_back(stroke);
  const double h = 2.0, w = text::text_width("ABCD", h, 1.0);
  const geom::Vec2 start{10 - w / 2, 5};  // centred on (10, 5), on its baseline
  struct Case {
    const char* what;
    doc::TextHAlign halign;
    geom::Vec2 insert, align, want;
  };
  // With a height of 2 the third case is off by 0.8 along the baseline and 0.2 across it, and is
  // kept. The fourth is off by only 0.6, but across the baseline, and is replaced by the computed
  // start. In the second case the insertion point lies half the text width from the start, which
  // is too far along the baseline. Left and aligned texts keep their insertion point whatever the
  // alignment point says.
  const Case cases[] = {
      {"left baseline keeps its insertion point", doc::TextHAlign::Left, {1, 1}, {50, 50}, {1, 1}},
      {"centred, insertion point on the alignment point", doc::TextHAlign::Center, {10, 5}, {10, 5}, start},
      {"centred, insertion point within the tolerance", doc::TextHAlign::Center,
       {start.x + 0.4 * h, start.y + 0.1 * h}, {10, 5}, {start.x + 0.4 * h, start.y + 0.1 * h}},
      {"centred, insertion point too far across the baseline", doc::TextHAlign::Center,
       {start.x, start.y + 0.3 * h}, {10, 5}, start},
      {"aligned keeps its insertion point", doc::TextHAlign::Aligned, {0, 0}, {10, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    doc::Text t;
    t.value = "ABCD";
    t.height = h;
    t.style = "Stroke";
    t.halign = c.halign;
    t.insert = {c.insert.x, c.insert.y, 0};
    // Set for the left-aligned text too, where (50, 50) must have no effect on the point written.
    t.align_pt = geom::Vec3{c.align.x, c.align.y, 0};
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), t);
  }
  const auto got = text_first_points(d);
  // Points are matched to cases by position, so the drawing started from must have no TEXT of its
  // own and the texts must be written in the order they were added.
  ASSERT_EQ(got.size(), std::size(cases));
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, cases[i].want.x, 1e-9) << cases[i].what;
    EXPECT_NEAR(got[i].y, cases[i].want.y, 1e-9) << cases[i].what;
  }
}

}  // namespace
}  // namespace quodra::io
