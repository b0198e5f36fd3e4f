// Another program's data on symbol records and entities survives an open and a save:
// extended data, extension dictionaries with what hangs from them, colour book names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/dxf_text_for_tests.h"
#include "io/dxf_write/dxf_writer.h"

namespace quodra::io::kept_extensions_test {
namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// A new record starts at each 0 pair, and pairs before the first one are dropped. Every record
// therefore holds at least its type pair, which is what lets the other helpers and the tests call
// front() on a record taken from this list.
std::vector<Pairs> records(const Pairs& all) {
  std::vector<Pairs> out;
  for (const auto& p : all) {
    if (p.first == 0) out.emplace_back();
    if (!out.empty()) out.back().push_back(p);
  }
  return out;
}

// Only the first pair with the code counts, so a 330 inside a reactors group would hide the
// owner's 330 after it. A missing code and an empty value both give an empty string.
std::string value(const Pairs& r, int code) {
  for (const auto& p : r)
    if (p.first == code) return p.second;
  return {};
}

// The record of the type whose first pair of `code` has `v`; empty when none.
Pairs record_with(const std::vector<Pairs>& all, const std::string& type, int code, const std::string& v) {
  // Records are taken in file order, so the first match wins.
  for (const Pairs& r : all)
    if (r.front().second == type && value(r, code) == v) return r;
  return {};
}

// Returns the tail of the record, not just one group: a comparison with it also fails when
// anything unexpected follows. If the pair is absent the tail is empty.
Pairs from(const Pairs& r, std::pair<int, std::string> first) {
  auto it = std::find(r.begin(), r.end(), first);
  return Pairs(it, r.end());
}

// True only when b comes directly after the first a; an absent a, or one that ends the record,
// gives false.
bool in_order(const Pairs& r, std::pair<int, std::string> a, std::pair<int, std::string> b) {
  auto it = std::find(r.begin(), r.end(), a);
  return it != r.end() && it + 1 != r.end() && *(it + 1) == b;
}

std::string other_programs_file() {
  return dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1018"}, {0, "ENDSEC"},
              {0, "SECTION"}, {2, "TABLES"},
              {0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "1"},
              {0, "LAYER"}, {5, "10"}, {102, "{ACAD_XDICTIONARY"}, {360, "40"}, {102, "}"}, {330, "2"},
              {100, "AcDbSymbolTableRecord"}, {100, "AcDbLayerTableRecord"}, {2, "Walls"}, {70, "0"}, {62, "1"},
              {420, "16711680"}, {430, "RAL$RAL 3000"}, {6, "Continuous"},
              {1001, "MYAPP"}, {1002, "{"}, {1000, "kept"}, {1070, "7"}, {1002, "}"},
              {1001, "AcCmTransparency"}, {1071, "33554661"},
              {1001, "AcAecLayerStandard"}, {1000, ""}, {1000, "Outer walls"},
              {0, "ENDTAB"},
              {0, "TABLE"}, {2, "STYLE"}, {5, "3"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "1"},
              {0, "STYLE"}, {5, "11"}, {330, "3"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbTextStyleTableRecord"},
              {2, "Notes"}, {70, "0"}, {40, "0.0"}, {41, "1.0"}, {50, "0.0"}, {71, "0"}, {42, "2.5"}, {3, "txt"},
              {4, ""}, {1001, "MYAPP"}, {1000, "style"},
              {0, "ENDTAB"}, {0, "ENDSEC"},
              {0, "SECTION"}, {2, "ENTITIES"},
              {0, "LINE"}, {5, "30"}, {102, "{ACAD_XDICTIONARY"}, {360, "50"}, {102, "}"}, {330, "1F"},
              {100, "AcDbEntity"}, {8, "Walls"}, {62, "5"}, {420, "255"}, {430, "BOOK$BLUE"}, {440, "33554559"},
              {100, "AcDbLine"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "1.0"}, {21, "0.0"}, {31, "0.0"},
              {1001, "AcCmTransparency"}, {1071, "33554559"}, {1001, "MYAPP"}, {1000, "line"},
              {1005, "51"},
              {0, "ENDSEC"},
              {0, "SECTION"}, {2, "OBJECTS"},
              {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {281, "1"},
              {0, "DICTIONARY"}, {5, "40"}, {330, "10"}, {100, "AcDbDictionary"}, {281, "1"}, {3, "MYDATA"}, {350, "41"},
              {0, "XRECORD"}, {5, "41"}, {102, "{ACAD_REACTORS"}, {330, "40"}, {102, "}"}, {330, "40"},
              {100, "AcDbXrecord"}, {280, "1"}, {1, "layer data"}, {70, "3"},
              {0, "DICTIONARY"}, {5, "50"}, {330, "30"}, {100, "AcDbDictionary"}, {281, "1"}, {3, "MYDATA"}, {350, "51"},
              {0, "XRECORD"}, {5, "51"}, {330, "50"}, {100, "AcDbXrecord"}, {280, "1"}, {1, "line data"},
              {0, "ENDSEC"}, {0, "EOF"}});
}

// A failed write is reported but does not stop the test, because a fatal assertion cannot be used
// in a function that returns a value. The caller then goes on with an empty string.
std::string saved(const doc::Drawing& d) {
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error());
  return bytes ? *bytes : std::string();
}

// The dictionary a record names, its owner, and the text of the XRECORD under MYDATA.
void expect_kept_dictionary(const std::vector<Pairs>& all, const Pairs& owner, const std::string& text) {
  // The search starts at the group's opening pair, so a 360 that stands earlier in the record
  // cannot be mistaken for the dictionary. A fatal failure here ends only this helper, and the
  // calling test continues.
  std::string xdict = value(from(owner, {102, "{ACAD_XDICTIONARY"}), 360);
  ASSERT_FALSE(xdict.empty()) << "no extension dictionary on " << owner.front().second;
  Pairs dict = record_with(all, "DICTIONARY", 5, xdict);
  ASSERT_FALSE(dict.empty());
  // Ownership is checked in both directions: the owner names the dictionary by its 360 and the
  // dictionary names the owner by its 330. Handles are compared within the saved file, never with
  // those of the fixture, as saving may renumber them.
  EXPECT_EQ(value(dict, 330), value(owner, 5));
  std::string entry = value(from(dict, {3, "MYDATA"}), 350);
  Pairs xrecord = record_with(all, "XRECORD", 5, entry);
  ASSERT_FALSE(xrecord.empty());
  EXPECT_EQ(value(xrecord, 1), text);
  EXPECT_EQ(value(xrecord, 330), xdict);
}

// Looks at one save pair by pair, then saves twice more to see that the kept data settles.
TEST(KeptExtensions, OtherProgramsDataOnLayersStylesAndEntitiesIsWrittenBack) {
  auto d = read_dxf_document(other_programs_file());
  ASSERT_TRUE(d) << d.error().message;
  std::string first = saved(*d);
  auto all = records(dxf_pairs_of(first));

  Pairs layer = record_with(all, "LAYER", 2, "Walls");
  ASSERT_FALSE(layer.empty());
  // The tail must end with MYAPP's closing brace. The fixture puts two more applications after it,
  // so this also requires that neither of them follows it in the saved record.
  EXPECT_EQ(from(layer, {1001, "MYAPP"}),
            (Pairs{{1001, "MYAPP"}, {1002, "{"}, {1000, "kept"}, {1070, "7"}, {1002, "}"}}));
  EXPECT_TRUE(in_order(layer, {420, "16711680"}, {430, "RAL$RAL 3000"}));
  // The transparency is the model's and is written once, from it.
  EXPECT_EQ(std::count(layer.begin(), layer.end(), std::pair<int, std::string>{1001, "AcCmTransparency"}), 1);
  expect_kept_dictionary(all, layer, "layer data");

  Pairs style = record_with(all, "STYLE", 2, "Notes");
  // A missing style needs no check of its own: its tail would be empty and differ from the
  // expected pairs.
  EXPECT_EQ(from(style, {1001, "MYAPP"}), (Pairs{{1001, "MYAPP"}, {1000, "style"}}));

  // The line is looked up by its fixture handle, so this also requires that entities keep their
  // handles through a save.
  Pairs line = record_with(all, "LINE", 5, "30");
  ASSERT_FALSE(line.empty());
  EXPECT_TRUE(in_order(line, {420, "255"}, {430, "BOOK$BLUE"}));
  expect_kept_dictionary(all, line, "line data");
  // Its reference to a kept record follows the record to its new handle.
  const std::string line_xdict = value(from(line, {102, "{ACAD_XDICTIONARY"}), 360);
  // Follows the line's dictionary to the handle its XRECORD has in this file, which is what the
  // 1005 pair must hold.
  const std::string line_data = value(from(record_with(all, "DICTIONARY", 5, line_xdict), {3, "MYDATA"}), 350);
  EXPECT_EQ(from(line, {1001, "MYAPP"}), (Pairs{{1001, "MYAPP"}, {1000, "line"}, {1005, line_data}}));
  // The line's transparency is its 440 group, from the model; the kept data does not
  // bring a second one. No record of the file names an application twice.
  EXPECT_EQ(value(line, 440), "33554559");
  EXPECT_EQ(std::count(line.begin(), line.end(), std::pair<int, std::string>{1001, "AcCmTransparency"}), 0);
  for (const Pairs& r : all) {
    std::vector<std::string> apps;
    for (const auto& [code, v] : r)
      if (code == 1001) apps.push_back(base::ascii_to_upper(v));
    // Sorting brings equal names together, so comparing neighbours is enough. The names were put
    // in upper case first, so "zApp" and "ZAPP" count as the same application.
    std::sort(apps.begin(), apps.end());
    EXPECT_EQ(std::adjacent_find(apps.begin(), apps.end()), apps.end()) << r.front().second << " " << value(r, 5);
  }

  // Read back, it is kept again the same way.
  auto back = read_dxf_document(first);
  ASSERT_TRUE(back) << back.error().message;
  std::string second = saved(*back);
  auto again = read_dxf_document(second);
  ASSERT_TRUE(again);
  // The second and third saves must match byte for byte. The first is left out of the comparison,
  // so it may still differ from the second.
  EXPECT_EQ(saved(*again), second);
  expect_kept_dictionary(records(dxf_pairs_of(second)), record_with(records(dxf_pairs_of(second)), "LAYER", 2, "Walls"),
                         "layer data");
}

// The book name belongs to the colour that was read with it. Once the layer has another colour,
// writing "RAL$RAL 3000" beside it would name the wrong one.
TEST(KeptExtensions, AColourBookNameGoesWhenTheColourChanged) {
  auto d = read_dxf_document(other_programs_file());
  ASSERT_TRUE(d) << d.error().message;
  auto walls = std::find_if(d->layers.begin(), d->layers.end(), [](const doc::Layer& l) { return l.name == "Walls"; });
  ASSERT_NE(walls, d->layers.end());
  walls->color = doc::Color::rgb(1, 2, 3);
  auto layer = record_with(records(dxf_pairs_of(saved(*d))), "LAYER", 2, "Walls");
  ASSERT_FALSE(layer.empty());
  // Empty here stands for no 430 pair at all, or for one without text.
  EXPECT_EQ(value(layer, 430), "");
}

// Kept data that points at a layer, a text style and a block record by handle follows
// each record to the handle it is saved under; a reference to a record that is gone,
// or to nothing, becomes 0 rather than naming whatever takes its old handle.
TEST(KeptExtensions, ReferencesToSymbolRecordsFollowTheirNewHandles) {
  // The references are spelled unevenly on purpose of the lookup: "2a" is in lower case and "002C"
  // has leading zeros, yet they mean the records 2A and 2C. Handle 999 belongs to nothing. The two
  // lines name one application as "zApp" and "ZAPP".
  const std::string file = dxf(
      {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1018"}, {9, "$HANDSEED"}, {5, "100"}, {0, "ENDSEC"},
       {0, "SECTION"}, {2, "TABLES"},
       {0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "2"},
       {0, "LAYER"}, {5, "2A"}, {330, "2"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbLayerTableRecord"},
       {2, "Walls"}, {70, "0"}, {62, "1"}, {6, "Continuous"},
       {0, "LAYER"}, {5, "2B"}, {330, "2"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbLayerTableRecord"},
       {2, "Gone"}, {70, "0"}, {62, "1"}, {6, "Continuous"},
       {0, "ENDTAB"},
       {0, "TABLE"}, {2, "STYLE"}, {5, "3"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "1"},
       {0, "STYLE"}, {5, "2C"}, {330, "3"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbTextStyleTableRecord"},
       {2, "Notes"}, {70, "0"}, {40, "0.0"}, {41, "1.0"}, {50, "0.0"}, {71, "0"}, {42, "2.5"}, {3, "txt"}, {4, ""},
       {0, "ENDTAB"}, {0, "ENDSEC"},
       {0, "SECTION"}, {2, "ENTITIES"},
       {0, "LINE"}, {5, "30"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "Walls"}, {100, "AcDbLine"},
       {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "1.0"}, {21, "0.0"}, {31, "0.0"},
       {1001, "zApp"}, {1005, "2a"}, {1005, "31"}, {1005, "2B"}, {1005, "999"}, {1001, "Mid"}, {1000, "m"},
       {0, "LINE"}, {5, "31"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"},
       {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "1.0"}, {21, "0.0"}, {31, "0.0"},
       {1001, "ZAPP"}, {1000, "z"},
       {0, "ENDSEC"},
       {0, "SECTION"}, {2, "OBJECTS"},
       {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {281, "1"}, {3, "MYAPP_DATA"}, {350, "40"},
       {0, "XRECORD"}, {5, "40"}, {330, "C"}, {100, "AcDbXrecord"}, {280, "1"}, {1, "refs"},
       {340, "2A"}, {340, "002C"}, {340, "2B"}, {340, "30"},
       {0, "ENDSEC"}, {0, "EOF"}});
  auto d = read_dxf_document(file);
  ASSERT_TRUE(d) << d.error().message;
  // The layer goes after reading, so the kept data still holds 2B while the drawing no longer has
  // a record for it.
  std::erase_if(d->layers, [](const doc::Layer& l) { return l.name == "Gone"; });
  const std::string first = saved(*d);
  const auto all = records(dxf_pairs_of(first));
  const std::string walls = value(record_with(all, "LAYER", 2, "Walls"), 5);
  const std::string notes = value(record_with(all, "STYLE", 2, "Notes"), 5);
  ASSERT_FALSE(walls.empty());
  ASSERT_FALSE(notes.empty());
  // If Walls were saved under 2A again, a reference copied without any change would pass the
  // checks below.
  ASSERT_NE(walls, "2A") << "the fixture needs the layer to move";
  const Pairs xrecord = record_with(all, "XRECORD", 1, "refs");
  std::vector<std::string> refs;
  for (const auto& [code, v] : xrecord)
    if (code == 340) refs.push_back(v);
  // In order: 2A becomes the new handle of Walls, 002C that of Notes, 2B becomes 0 as its layer is
  // gone, and 30 stays because the line keeps its handle.
  EXPECT_EQ(refs, (std::vector<std::string>{walls, notes, "0", "30"}));
  // Of the line's extended data: a layer, a line written, a layer gone, nothing.
  std::vector<std::string> xrefs;
  for (const auto& [code, v] : record_with(all, "LINE", 5, "30"))
    if (code == 1005) xrefs.push_back(v);
  // The same rules for 1005 pairs: 2a gives Walls, 31 stays, and both 2B and 999 give 0.
  EXPECT_EQ(xrefs, (std::vector<std::string>{walls, "31", "0", "0"}));

  // One APPID record for an application spelled two ways, as its last use spells it;
  // the added names in the order of their upper-case form.
  std::vector<std::string> apps;
  for (const Pairs& r : all)
    if (r.front().second == "APPID") apps.push_back(value(r, 2));
  // Gives the position in file order, or the size of the list for a name that is not there. The
  // order check below would thus pass with "ZAPP" missing, which is why its count is checked
  // first.
  auto at = [&](const std::string& n) { return std::find(apps.begin(), apps.end(), n) - apps.begin(); };
  EXPECT_EQ(std::count(apps.begin(), apps.end(), "ZAPP"), 1);
  EXPECT_EQ(std::count(apps.begin(), apps.end(), "zApp"), 0);
  EXPECT_LT(at("Mid"), at("ZAPP"));

  auto back = read_dxf_document(first);
  ASSERT_TRUE(back) << back.error().message;
  const std::string second = saved(*back);
  auto again = read_dxf_document(second);
  ASSERT_TRUE(again);
  EXPECT_EQ(saved(*again), second);
  const auto next = records(dxf_pairs_of(second));
  std::vector<std::string> refs2;
  for (const auto& [code, v] : record_with(next, "XRECORD", 1, "refs"))
    if (code == 340) refs2.push_back(v);
  // The expected handles are looked up in the second file itself, as the records may have moved
  // again. The 0 must stay 0 when it is read and saved once more.
  EXPECT_EQ(refs2, (std::vector<std::string>{value(record_with(next, "LAYER", 2, "Walls"), 5),
                                              value(record_with(next, "STYLE", 2, "Notes"), 5), "0", "30"}));
}

}  // namespace
}  // namespace quodra::io::kept_extensions_test
