// Table control objects and table records: pairs through bits and back, names and
// handles resolved, and the block fields that DWG keeps on the block record.
#include <gtest/gtest.h>

#include <tuple>

#include "dwg/codec/objects/block_records.h"
#include "dwg/codec/objects/codec_test_drawing.h"
#include "dwg/codec/read_assembly.h"

namespace quodra::dwg::test {
namespace {

using dxf::DxfPair;

// Holds what the cases refer to by name or handle: a layer's "Dashed" is the linetype at 0x17,
// while a dimension style's 340 and 342 point to "Notes" at 0x12 and "_Dot" at 0x40. Each call
// builds a new drawing, so a test may change the version or the owners without touching another
// test.
TestDrawing drawing() {
  TestDrawing t;
  t.add_named("LTYPE", "ByBlock", 0x14);
  t.add_named("LTYPE", "ByLayer", 0x15);
  t.add_named("LTYPE", "Continuous", 0x16);
  t.add_named("LTYPE", "Dashed", 0x17);
  t.add_named("STYLE", "Standard", 0x11);
  t.add_named("STYLE", "Notes", 0x12);
  t.add_named("BLOCK_RECORD", "_Dot", 0x40);
  return t;
}

TEST(DwgTableRecords, RoundTripThroughBits) {
  TestDrawing t = drawing();
  // Whole pair lists are compared, so a case must hold every pair the decoder gives, in the
  // decoder's order. The values must also agree among themselves: the linetype counts 4 elements
  // (73), has four 49 pairs, and its length of 2.1 is 0.5 + 0.2 + 0.2 + 1.2. Its second and fourth
  // elements carry text (74 is 2, with a 9 pair), the third a shape (74 is 5, with shape 132 in 75
  // and no 9). Handles such as 0x13 are not added by drawing() and must still come back unchanged.
  const std::vector<DwgObject> cases = {
      record("LAYER", 0x10, 2,
             {T(100, "AcDbSymbolTableRecord"), T(100, "AcDbLayerTableRecord"), T(2, "Walls"), I(70, 1 | 4),
              I(62, -5), T(6, "Dashed"), I(290, 0), I(370, 35), Hd(390, 0xF)}),
      record("LAYER", 0x18, 2,
             {T(100, "AcDbSymbolTableRecord"), T(100, "AcDbLayerTableRecord"), T(2, "0"), I(70, 2), I(62, 7),
              T(6, "Continuous"), I(370, -3), Hd(390, 0)}),
      record("STYLE", 0x12, 3,
             {T(100, "AcDbSymbolTableRecord"), T(100, "AcDbTextStyleTableRecord"), T(2, "Notes"), I(70, 4),
              R(40, 2.5), R(41, 0.8), R(50, 15.0), I(71, 2), R(42, 0.2), T(3, "romans.shx"), T(4, "bigfont.shx")}),
      record("LTYPE", 0x17, 5,
             {T(100, "AcDbSymbolTableRecord"), T(100, "AcDbLinetypeTableRecord"), T(2, "Dashed"), I(70, 0),
              T(3, "__ __ GAS __"), I(72, 65), I(73, 4), R(40, 2.1), R(49, 0.5), I(74, 0), R(49, -0.2), I(74, 2),
              I(75, 0), Hd(340, 0x11), R(46, 0.1), R(50, 0.0), R(44, -0.1), R(45, -0.05), T(9, "GAS"),
              R(49, -0.2), I(74, 5), I(75, 132), Hd(340, 0x13), R(46, 1.5), R(50, 30.0), R(44, 0.0), R(45, 0.0),
              R(49, 1.2), I(74, 2), I(75, 0), Hd(340, 0x11), R(46, 0.1), R(50, 0.0), R(44, 0.0), R(45, 0.0),
              T(9, "W")}),
      record("VIEW", 0x20, 6,
             {T(100, "AcDbSymbolTableRecord"), T(100, "AcDbViewTableRecord"), T(2, "Front"), I(70, 1),
              R(40, 12.0), R(10, 5.0), R(20, 4.0), R(41, 18.0), R(11, 0.0), R(21, -1.0), R(31, 0.0), R(12, 1.0),
              R(22, 2.0), R(32, 3.0), R(42, 50.0), R(43, 0.0), R(44, 0.0), R(50, 10.0), I(71, 1), I(281, 0),
              I(72, 1), R(110, 1.0), R(120, 0.0), R(130, 0.0), R(111, 1.0), R(121, 0.0), R(131, 0.0), R(112, 0.0),
              R(122, 0.0), R(132, 1.0), I(79, 5), R(146, 2.0), Hd(345, 0x21)}),
      record("UCS", 0x21, 7,
             {T(100, "AcDbSymbolTableRecord"), T(100, "AcDbUCSTableRecord"), T(2, "Tilted"), I(70, 0), R(10, 1.0),
              R(20, 2.0), R(30, 3.0), R(11, 0.0), R(21, 1.0), R(31, 0.0), R(12, -1.0), R(22, 0.0), R(32, 0.0),
              I(79, 0), R(146, 0.5), Hd(346, 0)}),
      record("VPORT", 0x22, 8,
             {T(100, "AcDbSymbolTableRecord"), T(100, "AcDbViewportTableRecord"), T(2, "*Active"), I(70, 0),
              R(10, 0.0), R(20, 0.0), R(11, 1.0), R(21, 1.0), R(12, 210.0), R(22, 148.5), R(13, 0.0), R(23, 0.0),
              R(14, 0.5), R(24, 0.5), R(15, 10.0), R(25, 10.0), R(16, 0.0), R(26, 0.0), R(36, 1.0), R(17, 0.0),
              R(27, 0.0), R(37, 0.0), R(40, 297.0), R(41, 1.4), R(42, 50.0), R(43, 0.0), R(44, 0.0), R(50, 30.0),
              R(51, 0.0), I(71, 8), I(72, 1000), I(73, 1), I(74, 3), I(75, 1), I(76, 1), I(77, 0), I(78, 0),
              I(281, 0), I(65, 1), R(110, 0.0), R(120, 0.0), R(130, 0.0), R(111, 1.0), R(121, 0.0), R(131, 0.0),
              R(112, 0.0), R(122, 1.0), R(132, 0.0), I(79, 0), R(146, 0.0)}),
      record("APPID", 0x23, 9,
             {T(100, "AcDbSymbolTableRecord"), T(100, "AcDbRegAppTableRecord"), T(2, "ACAD_PSEXT"), I(70, 0)}),
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a mismatch; the message gives the
  // type and name, since several cases share a type.
  for (const DwgObject& in : cases) EXPECT_EQ(t.round_trip(in).pairs, in.pairs) << in.type << " " << record_name(in);
}

// A layer of a colour-book colour keeps its true colour and the book's name at every
// version that has them; from 2007 on the names are texts of the string stream, and the
// references after the colour read as they should.
TEST(DwgTableRecords, ALayerKeepsItsColourBookColour) {
  for (const DwgFileVersion v : {DwgFileVersion::R2004, DwgFileVersion::R2007, DwgFileVersion::R2018}) {
    // Built inside the loop because the version is set on the document itself, and both directions
    // of the round trip have to work under that version.
    TestDrawing t = drawing();
    t.doc.version = v;
    // The layer carries its colour three ways: the index 31, the true colour 16564615 (0xFCC187,
    // so red 252, green 193, blue 135) and the book's text. The pairs after 430 are there to show
    // a misread colour, which would shift whatever is read next.
    std::vector<DxfPair> body{T(100, "AcDbSymbolTableRecord"), T(100, "AcDbLayerTableRecord"), T(2, "Book"), I(70, 0),
                              I(62, 31), I(420, 16564615), T(430, "DIC COLOR GUIDE(R)$DIC 7"), T(6, "Dashed"),
                              I(370, -3), Hd(390, 0xF)};
    // The 347 reference is expected from 2007 on only. Because the lists must match exactly,
    // adding it for 2004 would make that pass fail.
    if (v >= DwgFileVersion::R2007) body.push_back(Hd(347, 0x98));
    const DwgObject in = record("LAYER", 0x286, 2, body);
    EXPECT_EQ(t.round_trip(in).pairs, in.pairs) << version_magic(v);
  }
}

TEST(DwgTableRecords, DimensionStyleKeepsEveryVariable) {
  TestDrawing t = drawing();
  // The last argument, 105, is the code that the record's own handle goes under; dimension styles
  // use it in place of 5.
  DwgObject in = record("DIMSTYLE", 0x30, 0xA,
                        {T(100, "AcDbSymbolTableRecord"), T(100, "AcDbDimStyleTableRecord"), T(2, "Metric"),
                         I(70, 0), T(3, "<> mm"), R(40, 2.0), R(41, 2.5), I(77, 1), I(78, 8), R(140, 3.5),
                         R(143, 0.03937), I(171, 3), I(176, 1), I(178, 3), I(271, 2), I(278, 44), I(280, 2),
                         I(289, 1), Hd(340, 0x12), Hd(342, 0x40), I(371, 25), I(372, -1)},
                        105);
  DwgObject out = t.round_trip(in);
  // The output may be longer than the input, as variables the input leaves out are written with
  // defaults. That rules out comparing the lists whole, so the pairs are looked up by code below.
  ASSERT_GE(out.pairs.size(), in.pairs.size());
  EXPECT_EQ(out.pairs[0], Hd(105, 0x30));
  for (const DxfPair& p : in.pairs) {
    // The search below stops at the first pair of a code. Code 100 occurs twice, so the second
    // marker would be held against the first and fail; 105 has been checked above.
    if (p.code == 100 || p.code == 105 || p.code == 330) continue;
    auto it = std::find_if(out.pairs.begin(), out.pairs.end(), [&](const DxfPair& q) { return q.code == p.code; });
    // ASSERT is needed here: the next line dereferences the iterator, which must not be the end.
    ASSERT_NE(it, out.pairs.end()) << p.code;
    EXPECT_EQ(*it, p) << p.code;
  }
  // What the record does not give takes the standard style's value.
  auto value = [&](std::int32_t code) {
    for (const DxfPair& q : out.pairs)
      if (q.code == code) return dxf::pair_value_to_string(q);
    return std::string("absent");
  };
  // None of these four codes is in the input. The first three must appear with a default, while
  // 341 must stay out of the list altogether.
  EXPECT_EQ(value(147), "0.09");
  EXPECT_EQ(value(73), "1");
  EXPECT_EQ(value(283), "1");
  EXPECT_EQ(value(341), "absent");
}

TEST(DwgTableRecords, ControlObjectsListTheirRecords) {
  TestDrawing t = drawing();
  // The count in 70 is given as 0 on purpose: the expected lists below hold 2, 2 and 1, so the
  // number has to come from the records whose owner is the control object.
  t.add("TABLE", 2, 0, {T(2, "LAYER"), Hd(5, 2), Hd(330, 0), T(100, "AcDbSymbolTable"), I(70, 0)});
  t.add_named("LAYER", "0", 0x50).owner = 2;
  t.add_named("LAYER", "Walls", 0x51).owner = 2;
  t.add("TABLE", 5, 0, {T(2, "LTYPE"), Hd(5, 5), Hd(330, 0), T(100, "AcDbSymbolTable"), I(70, 0)});
  // These linetypes come from drawing(), so only their owner is set here. All four belong to the
  // control object 5, yet its expected count is 4 - 2 = 2.
  for (std::uint64_t h : {0x14, 0x15, 0x16, 0x17}) t.doc.object(h)->owner = 5;
  t.add("TABLE", 0xA, 0,
        {T(2, "DIMSTYLE"), Hd(5, 0xA), Hd(330, 0), T(100, "AcDbSymbolTable"), I(70, 0),
         T(100, "AcDbDimStyleTable"), I(71, 1), Hd(340, 0x30)});
  t.add_named("DIMSTYLE", "Standard", 0x30).owner = 0xA;
  const std::vector<std::pair<std::uint64_t, std::vector<DxfPair>>> expected = {
      {2, {T(2, "LAYER"), Hd(5, 2), Hd(330, 0), T(100, "AcDbSymbolTable"), I(70, 2)}},
      // ByBlock and ByLayer are kept apart from the counted entries.
      {5, {T(2, "LTYPE"), Hd(5, 5), Hd(330, 0), T(100, "AcDbSymbolTable"), I(70, 2)}},
      {0xA,
       {T(2, "DIMSTYLE"), Hd(5, 0xA), Hd(330, 0), T(100, "AcDbSymbolTable"), I(70, 1), T(100, "AcDbDimStyleTable"),
        I(71, 1), Hd(340, 0x30)}},
  };
  // The control objects are taken from the document by handle, after all records have been added
  // and given owners; encoding one earlier would miss entries.
  for (const auto& [h, pairs] : expected) EXPECT_EQ(t.round_trip(*t.doc.object(h)).pairs, pairs) << h;
}

TEST(DwgTableRecords, AnonymousAndLayoutBlocksGetNamesOfTheirOwn) {
  TestDrawing t;
  // Tells the naming which block record belongs to the active layout. Of the two paper space cases
  // below, only 0x259 therefore keeps the plain name.
  obj::start_block_naming(&t.doc, 0x259);
  // Returns the name that a record has after being written and read under the given handle. The
  // result is a std::string of its own because the object from round_trip lives only until the end
  // of the statement.
  auto name_after = [&](std::uint64_t h, std::string_view name) {
    DwgObject in = record("BLOCK_RECORD", h, 1,
                          {T(100, "AcDbSymbolTableRecord"), T(100, "AcDbBlockTableRecord"), T(2, name), Hd(340, 0)});
    return std::string(record_name(t.round_trip(in)));
  };
  // Each case is a handle, the name written and the name read back. With no block table noted yet,
  // a paper space block other than the active one is numbered by its handle in hexadecimal: 0x58
  // loses its 0 and becomes "*Paper_Space58".
  const std::vector<std::tuple<std::uint64_t, std::string, std::string>> cases = {
      {0x529, "*D7", "*D"},  // stored as "*D", numbered once every record is read
      {0x570, "*T", "*T"},
      {0x58, "*Paper_Space0", "*Paper_Space58"},
      {0x259, "*Paper_Space", "*Paper_Space"},  // the active layout keeps its name
      {0x6F2, "MyBlock", "MyBlock"},
      {0x6F3, "*Model_Space", "*Model_Space"},
  };
  for (const auto& [h, in, out] : cases) EXPECT_EQ(name_after(h, in), out) << in;
  // Once the block table is read, positions in it number the names, as DXF files have them.
  const std::uint64_t entries[] = {0x58, 0x5D, 0x4A4, 0x529};
  // From here the same record gets another number: 0x58 is first in the list, at position 0, so it
  // reads as "*Paper_Space0" instead of "*Paper_Space58". The cases above must therefore run
  // before this call.
  obj::note_block_entries(&t.doc, entries);
  EXPECT_EQ(name_after(0x58, "*Paper_Space"), "*Paper_Space0");
  obj::start_block_naming(&t.doc, 0);
}

// Anonymous blocks are numbered by their place in the block table; a place whose name
// another record has (in any letter case) gives the next number past the places, and a
// record the table does not list is numbered by its handle.
TEST(DwgTableRecords, AnonymousBlocksAreNumberedByTheirPlace) {
  TestDrawing t;
  obj::start_block_naming(&t.doc, 0);
  // Positions count from 0: 0x58 is 0, 0x5D is 1, 0x4A4 is 2, 0x529 is 3 and 0x530 is 4, which
  // makes 5 the first number past the places.
  const std::uint64_t entries[] = {0x58, 0x5D, 0x4A4, 0x529, 0x530};
  obj::note_block_entries(&t.doc, entries);
  std::vector<DecodedRecord> records;
  // The records stand in another order than the table, so a number taken from the loop would show.
  // The first element spells out std::pair so that the braced ones after it take its type; the
  // handles are then plain int, hence the cast below.
  for (auto [h, name] : {std::pair{0x529, "*D"}, {0x4A4, "*d3"}, {0x58, "*U"}, {0x530, "*U"}, {0x5D, "*X"},
                         {0x7F1, "*T"}}) {
    DecodedRecord r;
    r.object = record("BLOCK_RECORD", std::uint64_t(h), 1, {T(100, "AcDbBlockTableRecord"), T(2, name)});
    records.push_back(std::move(r));
  }
  // Works on the whole list at once, since a clash can come from a later record: "*D" at 0x529 is
  // listed before the "*d3" that it must avoid.
  name_anonymous_blocks(records, &t.doc);
  std::vector<std::string> names;
  for (const auto& r : records) names.emplace_back(record_name(r.object));
  // 0x529 has place 3, but "*d3" holds that name, so it gets 5. "*d3" already has a number and
  // keeps it, though its own place is 2. 0x7F1 is not in the table and takes its handle, giving
  // "*T7F1".
  EXPECT_EQ(names, (std::vector<std::string>{"*D5", "*d3", "*U0", "*U4", "*X1", "*T7F1"}));
  obj::start_block_naming(&t.doc, 0);
}

TEST(DwgTableRecords, BlockFieldsTravelFromTheBlockEntityAndBack) {
  TestDrawing t = drawing();
  // The record's own pairs have no flags, base point or description. Those stand on the BLOCK
  // entity below and must get into the record's bits from there.
  const std::vector<DxfPair> record_pairs = {Hd(5, 0x60), Hd(330, 1), T(100, "AcDbSymbolTableRecord"),
                                             T(100, "AcDbBlockTableRecord"), T(2, "Door"), Hd(340, 0)};
  t.add("BLOCK_RECORD", 0x60, 1, record_pairs);
  t.add("BLOCK", 0x61, 0x60,
        {Hd(5, 0x61), Hd(330, 0x60), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbBlockBegin"), T(2, "Door"),
         I(70, 2), R(10, 1.0), R(20, 2.0), R(30, 0.0), T(3, "Door"), T(1, ""), T(4, "A swing door")},
        true);
  t.add("LINE", 0x62, 0x60, {}, true);
  t.add("ENDBLK", 0x63, 0x60, {}, true);

  // Only the block record goes through bits. The BLOCK is made by hand with flags 0 and base point
  // 0, 0, 0, so the values expected at the end can have come only from the record.
  DwgDocument read;
  read.objects.push_back(t.round_trip(*t.doc.object(0x60)));
  DwgObject block;
  block.type = "BLOCK";
  block.handle = 0x61;
  // A BLOCK as the entity codec reads it: everything but its name has a default.
  block.pairs = {Hd(5, 0x61), Hd(330, 0x60), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbBlockBegin"),
                 T(2, "Door"), I(70, 0), R(10, 0.0), R(20, 0.0), R(30, 0.0), T(3, "Door"), T(1, "")};
  read.objects.push_back(block);
  // The objects were pushed straight into the list, so the index is rebuilt before the document is
  // worked on as a whole.
  read.reindex();
  attach_block_record_fields(read);
  // The record must end up with exactly its original pairs: nothing that it carried for the BLOCK
  // may remain on it.
  EXPECT_EQ(read.objects[0].pairs, record_pairs);
  EXPECT_EQ(read.objects[1].pairs,
            (std::vector<DxfPair>{Hd(5, 0x61), Hd(330, 0x60), T(100, "AcDbEntity"), T(8, "0"),
                                  T(100, "AcDbBlockBegin"), T(2, "Door"), I(70, 2), R(10, 1.0), R(20, 2.0),
                                  R(30, 0.0), T(3, "Door"), T(1, ""), T(4, "A swing door")}));
  attach_block_record_fields(read);  // a second pass changes nothing
  // Thirteen is the twelve pairs of the hand-made BLOCK plus the description (4); adding the
  // description again would give fourteen.
  EXPECT_EQ(read.objects[1].pairs.size(), 13u);
}

}  // namespace
}  // namespace quodra::dwg::test
