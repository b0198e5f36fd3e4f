// Groups saved to DXF and read back: names (an unnamed "*A" one among them), members in
// their order, descriptions and the selectable flag survive, members that are gone and
// groups without a name are not written, and saving the read drawing again gives the
// same bytes.
#include <algorithm>

#include <gtest/gtest.h>

#include "doc/drawing_lookup.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/dxf_text_for_tests.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/sample_drawings.h"

namespace quodra::io {
namespace {

TEST(DxfGroups, ReadBackAsWritten) {
  doc::Drawing d = sample_lines_drawing(4);
  std::vector<doc::Handle> h;
  d.model.for_each([&](const doc::Entity& e) { h.push_back(e.handle); });
  ASSERT_GE(h.size(), 4u);
  d.groups = {
      {"Doors", "front doors", {h[2], h[0], h[1]}, true},
      {"*A1", "", {h[3]}, true},
      {"Fixed", "", {h[1]}, false},
      {"Gone", "", {h[0], doc::Handle{0xFFFFF}}, true},  // the missing member is left out
      {"", "nameless", {h[0]}, true},                     // no name: not written, and takes no handle
  };
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back) << back.error().message;
  const std::vector<doc::DrawingGroup> want = {
      {"Doors", "front doors", {h[2], h[0], h[1]}, true},
      {"*A1", "", {h[3]}, true},
      {"Fixed", "", {h[1]}, false},
      {"Gone", "", {h[0]}, true},
  };
  EXPECT_EQ(back->groups, want);
  d.groups.pop_back();
  EXPECT_EQ(*write_dxf(d, {dxf::DrawingVersion::R2018, false}), *bytes);
  auto again = write_dxf(*back, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(again);
  auto third = read_dxf_document(*again);
  ASSERT_TRUE(third);
  EXPECT_EQ(*write_dxf(*third, {dxf::DrawingVersion::R2018, false}), *again);
}

// A member held in a block is written, as the file holds its entity there.
TEST(DxfGroups, MembersInBlocksAreWritten) {
  doc::Drawing d = sample_lines_drawing(1);
  doc::Handle in_model;
  d.model.for_each([&](const doc::Entity& e) { in_model = e.handle; });
  doc::BlockDefinition b = doc::new_block_definition("BK");
  const doc::Handle in_block = *doc::take_handle(d);
  b.entities.upsert(doc::Entity{in_block, doc::default_common(), doc::Line{{0, 0, 0}, {1, 1, 0}}});
  d.blocks["BK"] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  d.groups = {{"GB", "", {in_block, in_model}, true}};
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back) << back.error().message;
  ASSERT_EQ(back->groups.size(), 1u);
  EXPECT_EQ(back->groups[0].members, (std::vector<doc::Handle>{in_block, in_model}));
}

// Group names ignore case, so of two records whose names differ only in case the later
// one is the group read.
TEST(DxfGroups, LaterGroupOfTheSameNameReplacesTheEarlier) {
  doc::Drawing d = sample_lines_drawing(2);
  std::vector<doc::Handle> h;
  d.model.for_each([&](const doc::Entity& e) { h.push_back(e.handle); });
  ASSERT_GE(h.size(), 2u);
  d.groups = {{"Doors", "first", {h[0]}, true}, {"DOORS", "second", {h[1]}, false}};
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->groups, (std::vector<doc::DrawingGroup>{{"DOORS", "second", {h[1]}, false}}));
}

// What follows a dictionary's extended data is not its entries, whatever the codes look
// like: a group named only there is no group of the drawing.
TEST(DxfGroups, EntriesBehindTheExtendedDataNameNoGroup) {
  auto group = [](const std::string& handle) {
    return dxf({{0, "GROUP"}, {5, handle}, {330, "D"}, {100, "AcDbGroup"}, {300, ""}, {70, "0"}, {71, "1"}, {340, "2A"}});
  };
  const std::string file =
      "0\nSECTION\n2\nENTITIES\n" +
      dxf({{0, "LINE"}, {5, "2A"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"}, {10, "0"}, {20, "0"}, {11, "1"},
           {21, "1"}}) +
      "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n" +
      dxf({{0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "ACAD_GROUP"}, {350, "D"},
           {0, "DICTIONARY"}, {5, "D"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "G1"}, {350, " 0010 "},
           {1001, "ACME"}, {1000, "x"}, {3, "G2"}, {350, "11"}}) +
      group("10") + group("11") + "0\nENDSEC\n0\nEOF\n";
  auto d = read_dxf_document(file);
  ASSERT_TRUE(d) << d.error().message;
  ASSERT_EQ(d->groups.size(), 1u);
  EXPECT_EQ(d->groups[0].name, "G1");
  EXPECT_EQ(d->groups[0].members, (std::vector<doc::Handle>{doc::Handle{0x2A}}));
}

// The names of objects come from the entries of every dictionary of the file, not only
// the one the root lists as ACAD_GROUP; where two entries point at one object, the later
// names it.
TEST(DxfGroups, ObjectsTakeTheirNameFromAnyDictionaryTheLaterEntryFirst) {
  const std::string file =
      "0\nSECTION\n2\nENTITIES\n" +
      dxf({{0, "LINE"}, {5, "2A"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"}, {10, "0"}, {20, "0"}, {11, "1"},
           {21, "1"}}) +
      "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n" +
      dxf({{0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "OTHERDICT"}, {350, "E"},
           {0, "DICTIONARY"}, {5, "E"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "FIRST"}, {350, "A2"}, {3, "T1"},
           {350, "F1"},
           {0, "DICTIONARY"}, {5, "F"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "Doors"}, {350, "a2"}, {3, "Mine"},
           {350, "F1"},
           {0, "GROUP"}, {5, "A2"}, {330, "E"}, {100, "AcDbGroup"}, {300, "d2"}, {70, "0"}, {71, "0"}, {340, "2A"},
           {0, "TABLESTYLE"}, {5, "F1"}, {330, "E"}, {100, "AcDbTableStyle"}, {3, ""}, {7, "Standard"},
           {140, "0.3"}}) +
      "0\nENDSEC\n0\nEOF\n";
  auto d = read_dxf_document(file);
  ASSERT_TRUE(d) << d.error().message;
  EXPECT_EQ(d->groups, (std::vector<doc::DrawingGroup>{{"Doors", "d2", {doc::Handle{0x2A}}, false}}));
  std::vector<std::string> styles;
  for (const auto& s : d->table_styles) styles.push_back(s.name);
  EXPECT_NE(std::find(styles.begin(), styles.end(), "Mine"), styles.end());
  EXPECT_EQ(std::find(styles.begin(), styles.end(), "T1"), styles.end());
}

}  // namespace
}  // namespace quodra::io
