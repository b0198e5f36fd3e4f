// The DWG save over stand-in reader-writer operations, and the completion steps on a
// small document read from a small text.
#include "dwg/bridge/dwg_save.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "dwg/codec/object_codec.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

// Builds a record with exactly the pairs given. The handle and owner go into their own fields and
// add no pair, so a test can compare or count an object's pairs directly. An owner left at 0 means
// that the object names none.
DwgObject object(std::string type, std::uint64_t handle, std::vector<DxfPair> pairs, bool entity = false,
                 std::uint64_t owner = 0) {
  DwgObject o;
  o.type = std::move(type);
  o.handle = handle;
  o.owner = owner;
  o.is_entity = entity;
  o.pairs = std::move(pairs);
  return o;
}

// A version name is matched after trimming and without regard to case, so " ac1018 " reaches the
// writer as R2004. The read operation returns a default document whatever the text, so the version
// the writer sees does not come from the text.
TEST(DwgSave, VersionNames) {
  DwgVersion seen{};
  DwgWriterOps ops;
  ops.read_dxf = [](std::string_view) -> std::expected<DwgDocument, std::string> { return DwgDocument{}; };
  ops.write = [&](const DwgDocument& d, std::vector<std::string>&) -> std::expected<std::vector<std::uint8_t>, std::string> {
    // Every version but R2004 is recorded as AC1015, so the check on seen can only tell whether
    // AC1018 arrived.
    seen = d.version == DwgFileVersion::R2004 ? DwgVersion::AC1018 : DwgVersion::AC1015;
    return std::vector<std::uint8_t>{1, 2};
  };
  ASSERT_TRUE(dwg_from_dxf_text("", " ac1018 ", ops));
  EXPECT_EQ(seen, DwgVersion::AC1018);
  // The message quotes the name as it was passed, not as it was matched: " ac1099 " keeps its
  // blanks and its lower case. A bare year is refused too, although the message lists the versions
  // by year.
  for (std::string_view bad : {"AC1009", "R2018", "2018", "", " ac1099 "})
    EXPECT_EQ(dwg_from_dxf_text("", bad, ops).error(),
              "DWG version `" + std::string(bad) + "` can't be written (Quodra writes 2000, 2004, 2007, 2010, 2013, 2018)");
  EXPECT_EQ(dwg_version_name(0), "AC1015");
  EXPECT_EQ(dwg_version_name(5), "AC1032");
  // Indexes 0 to 5 name the six versions; the first index past them gives an empty name.
  EXPECT_EQ(dwg_version_name(6), "");
}

// An error returned by a stage keeps its own text behind a prefix, "DXF: " or "DWG write: ". An
// exception thrown by a stage, bad_alloc included, must not leave the call: it becomes a fixed
// sentence for that stage, and its own text (the "x" here) is dropped.
TEST(DwgSave, FailureTextsOfEachStage) {
  auto ok_read = [](std::string_view) -> std::expected<DwgDocument, std::string> { return DwgDocument{}; };
  auto ok_write = [](const DwgDocument&, std::vector<std::string>&) -> std::expected<std::vector<std::uint8_t>, std::string> {
    return std::vector<std::uint8_t>{};
  };
  struct Case {
    DwgWriterOps ops;
    std::string_view error;
  } cases[] = {
      {{[](std::string_view) -> std::expected<DwgDocument, std::string> { return std::unexpected(std::string("line 3: bad code")); },
        ok_write},
       "DXF: line 3: bad code"},
      {{[](std::string_view) -> std::expected<DwgDocument, std::string> { throw std::runtime_error("x"); }, ok_write},
       "the DXF→DWG conversion failed"},
      {{ok_read, [](const DwgDocument&, std::vector<std::string>&) -> std::expected<std::vector<std::uint8_t>, std::string> {
          return std::unexpected(std::string("version 2004 is not written yet"));
        }},
       "DWG write: version 2004 is not written yet"},
      {{ok_read, [](const DwgDocument&, std::vector<std::string>&) -> std::expected<std::vector<std::uint8_t>, std::string> { throw std::bad_alloc(); }},
       "the DWG writer failed on this drawing"},
  };
  // The operations ignore the text, so the outcome depends on them alone. A case about the writer
  // needs ok_read in front, or the read's failure would be reported first.
  for (const auto& c : cases) EXPECT_EQ(complete_dwg_document("", DwgVersion::AC1015, c.ops).error(), c.error);
}

// A block is in the set only when *Paper_Space, in any letter case, is followed by digits and
// nothing else. The bare name is left out, and so is one with a letter after the digits, such as
// *Paper_Space1x.
TEST(DwgSaveCompletion, PaperSpaceBlocks) {
  DwgDocument doc;
  const std::pair<const char*, bool> names[] = {{"*Paper_Space0", true}, {"*PAPER_SPACE12", true}, {"*Paper_Space", false},
                                                {"*Paper_SpaceA", false}, {"*Paper_Space1x", false}, {"*Model_Space", false}};
  // Handles follow the order of names, so 0x100 and 0x101 are expected in the set and 0x102 to
  // 0x105 are not. The second loop restarts at 0x100 to pair them up again.
  std::uint64_t h = 0x100;
  for (const auto& [name, _] : names) doc.objects.push_back(object("BLOCK_RECORD", h++, {DxfPair::text(2, name)}));
  const auto set = paper_space_block_handles(doc);
  h = 0x100;
  for (const auto& [name, in] : names) EXPECT_EQ(set.contains(h++), in) << name;
  EXPECT_EQ(trimmed_or_default("  \t", "1:1"), "1:1");
  EXPECT_EQ(trimmed_or_default(" 1:50 ", "1:1"), "1:50");
}

TEST(DwgSaveCompletion, ProxiesKeepAClassOnlyThroughTheClassList) {
  // Only the first group 1 after each CLASS is its name; the second one must not become an entry,
  // since it would shift the position, and so the number, of each class after it.
  const std::string text =
      "  0\nSECTION\n  2\nCLASSES\n  0\nCLASS\n  1\nMYAPP_A\n  1\nignored\n  0\nCLASS\n  1\nMYAPP_B\n  0\nENDSEC\n";
  EXPECT_EQ(class_names_from_text(text), (std::vector<std::string>{"MYAPP_A", "MYAPP_B"}));
  // Every version: a proxy object kept from a DWG goes back as its record into a file of
  // that version, whichever it is.
  for (DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1024, DwgVersion::AC1027, DwgVersion::AC1032}) {
    DwgDocument doc;
    DwgClass c;
    c.number = 510;
    // The lower case is deliberate: the class named MYAPP_B in the text has to be found here
    // without regard to case.
    c.dxf_name = "myapp_b";
    doc.classes.push_back(c);
    // Group 91 counts from 500 through the text's class list, so 501 is the second entry, MYAPP_B.
    // The document holds that class as 510, and the pair is rewritten to this number.
    doc.objects.push_back(object("ACAD_PROXY_OBJECT", 0x10, {DxfPair::integer(91, 501)}));
    // 499 lies below the first class number, 500, so it names no entry of the list.
    doc.objects.push_back(object("ACAD_PROXY_OBJECT", 0x11, {DxfPair::integer(91, 499)}));
    // 502 is one past the two listed classes, 500 and 501.
    doc.objects.push_back(object("ACAD_PROXY_ENTITY", 0x12, {DxfPair::integer(91, 502)}, true));
    doc.objects.push_back(object("ACAD_PROXY_OBJECT", 0x13, {DxfPair::integer(91, 500)}));  // no class of that name
    complete_document_for_dwg(doc, text, v);
    std::vector<std::uint64_t> kept;
    for (const auto& o : doc.objects)
      if (o.type.starts_with("ACAD_PROXY")) kept.push_back(o.handle);
    EXPECT_EQ(kept, std::vector<std::uint64_t>{0x10});
    EXPECT_EQ(dxf::pair_value_as_int(*find_pair(*doc.object(0x10), 91)), 510);
  }
  // With no class list to be read from the text and no class in the document, number 500 resolves
  // to nothing and the proxy is removed.
  DwgDocument binary;
  binary.objects.push_back(object("ACAD_PROXY_OBJECT", 0x10, {DxfPair::integer(91, 500)}));
  complete_document_for_dwg(binary, "AutoCAD Binary DXF\r\n\x1a", DwgVersion::AC1032);
  EXPECT_TRUE(binary.objects.empty());
}

TEST(DwgSaveCompletion, FactsReadBackFromTheText) {
  DwgDocument doc;
  doc.objects.push_back(object("ACDBPLACEHOLDER", 0x50, {}));
  doc.objects.push_back(object("LAYER", 0x60, {DxfPair::text(2, "Walls"), DxfPair::integer(70, 0)}));
  doc.objects.push_back(object("LAYER", 0x61, {DxfPair::text(2, "Doors")}));
  doc.objects.push_back(object("BLOCK_RECORD", 0x70, {DxfPair::text(2, "*Paper_Space0")}));
  // Its owner, 0x70, is a paper space block with a digit in its name, which is what earns this
  // line a group 67 of 1. The other two lines have no owner and get none.
  doc.objects.push_back(object("LINE", 0x80, {DxfPair::text(100, "AcDbEntity"), DxfPair::text(8, "0")}, true, 0x70));
  doc.objects.push_back(object("LINE", 0x81, {DxfPair::text(100, "AcDbEntity"), DxfPair::integer(380, 3)}, true));
  doc.objects.push_back(object("LINE", 0x82, {DxfPair::text(100, "AcDbEntity")}, true));
  // The text holds two groups 70 for this style. The first, "x", is no number and is passed over;
  // the second, 1025, replaces the 2 held here.
  doc.objects.push_back(object("MLINESTYLE", 0x90, {DxfPair::text(2, "S"), DxfPair::integer(70, 2)}));
  doc.objects.push_back(object("IMAGEDEF", 0x91, {DxfPair::integer(281, 5)}));
  doc.objects.push_back(object("DIMENSION", 0x92, {DxfPair::text(100, "AcDbDimension"), DxfPair::integer(70, 1)}, true));
  const std::string text =
      "  0\nSECTION\n  2\nTABLES\n  0\nLAYER\n  2\nWALLS\n390\n50\n  0\nLAYER\n  5\n61\n  2\nDoors\n390\n60\n"
      "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
      "  0\nLINE\n  5\n80\n100\nAcDbEntity\n380\n1\n"
      "  0\nLINE\n  5\n81\n100\nAcDbEntity\n380\n3\n"
      "  0\nLINE\n  5\n82\n100\nAcDbEntity\n390\n61\n"
      "  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n"
      "  0\nMLINESTYLE\n  5\n90\n 70\nx\n 70\n1025\n  0\nIMAGEDEF\n  5\n91\n281\n3\n  0\nENDSEC\n";
  complete_document_for_dwg(doc, text, DwgVersion::AC1015);
  // The layer record without a handle reaches "Walls" by its name; "Doors" names a layer, not a placeholder.
  EXPECT_EQ(*find_pair(*doc.object(0x60), 390), handle_pair(390, 0x50));
  EXPECT_FALSE(find_pair(*doc.object(0x61), 390));
  const DwgObject& sheet_line = *doc.object(0x80);
  EXPECT_EQ(dxf::pair_value_as_int(*find_pair(sheet_line, 380)), 1);
  EXPECT_EQ(dxf::pair_value_as_int(*find_pair(sheet_line, 67)), 1);
  // The line already has its group 380, so the text's equal value must not be added a second time.
  EXPECT_EQ(doc.object(0x81)->pairs, (std::vector<DxfPair>{DxfPair::text(100, "AcDbEntity"), DxfPair::integer(380, 3)}));
  // The text gives this line a group 390 of 61, but that handle is a layer and not a placeholder,
  // so no pair is added.
  EXPECT_EQ(doc.object(0x82)->pairs.size(), 1u);
  EXPECT_EQ(dxf::pair_value_as_int(*find_pair(*doc.object(0x90), 70)), 1025);
  // Neither the document's 5 nor the text's 3 survives; the value written is 0.
  EXPECT_EQ(dxf::pair_value_as_int(*find_pair(*doc.object(0x91), 281)), 0);
  // The text has no record for this dimension, so the change comes from the completion itself: bit
  // 32 is set over the 1 already there, giving 33.
  EXPECT_EQ(dxf::pair_value_as_int(*find_pair(*doc.object(0x92), 70)), 33);
}

DwgDocument with_root_dictionary(std::string_view existing_entry) {
  DwgDocument doc;
  std::vector<DxfPair> pairs{handle_pair(5, 0xC), handle_pair(330, 0), DxfPair::text(100, "AcDbDictionary"),
                             DxfPair::text(3, "ACAD_GROUP"), handle_pair(350, 0xD)};
  if (!existing_entry.empty()) {
    pairs.push_back(DxfPair::text(3, existing_entry));
    pairs.push_back(handle_pair(350, 0xE));
  }
  doc.objects.push_back(object("DICTIONARY", 0xC, pairs));
  set_header_value(doc, "$HANDSEED", DxfPair::text(5, "200"));
  set_header_value(doc, "$CANNOSCALE", DxfPair::text(1, "  "));
  set_header_value(doc, "$DIMASSOC", DxfPair::integer(280, 5));
  set_header_value(doc, "$HIDETEXT", DxfPair::integer(280, 0));
  // Lower than $HANDSEED, which is hexadecimal text for 0x200. New objects must start from the
  // seed, so the first one gets 0x200 and not 0x150.
  doc.next_handle = 0x150;
  return doc;
}

// The completion adds one dictionary and seven variables, taking handles 0x200 to 0x207, and links
// the dictionary as the last entry of the root. The seed and next_handle must both move on to
// 0x208, or a later object could take a handle already in use.
TEST(DwgSaveCompletion, VariableDictionary) {
  DwgDocument doc = with_root_dictionary("");
  complete_document_for_dwg(doc, "", DwgVersion::AC1015);
  const DwgObject* dict = doc.object(0x200);
  ASSERT_TRUE(dict);
  EXPECT_EQ(dict->type, "DICTIONARY");
  EXPECT_EQ(doc.object(0xC)->pairs.back(), handle_pair(350, 0x200));
  // The blank $CANNOSCALE gives way to "1:1", and the 5 set for $DIMASSOC appears in no value.
  const std::pair<std::uint64_t, std::string_view> values[] = {{0x201, "Standard"}, {0x202, "Standard"}, {0x203, "1:1"},
                                                               {0x204, "2"},        {0x205, "0"},        {0x206, "0"},
                                                               {0x207, "0"}};
  for (const auto& [h, value] : values) {
    const DwgObject* v = doc.object(h);
    ASSERT_TRUE(v) << h;
    EXPECT_EQ(v->type, "DICTIONARYVAR");
    EXPECT_EQ(v->owner, 0x200u);
    EXPECT_EQ(dxf::pair_value_to_string(*find_pair(*v, 1)), value) << h;
  }
  EXPECT_EQ(dxf::pair_value_to_string(*header_value(doc, "$HANDSEED")), "208");
  EXPECT_EQ(doc.next_handle, 0x208u);

  // Two cases that add nothing: a root dictionary that already has the entry, spelt here in
  // capitals, and a save as AC1032.
  for (auto [entry, version] : {std::pair{std::string_view("ACDBVARIABLEDICTIONARY"), DwgVersion::AC1015},
                                std::pair{std::string_view(""), DwgVersion::AC1032}}) {
    DwgDocument other = with_root_dictionary(entry);
    const std::size_t before = other.objects.size();
    complete_document_for_dwg(other, "", version);
    EXPECT_EQ(other.objects.size(), before);
  }
}

}  // namespace
}  // namespace quodra::dwg
