// What another program's records carry beyond the model: which extended data groups are
// kept, and what of a record's head (dictionary, reactors, colour book name) is read.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "io/dxf_read/record_extension.h"

namespace quodra::io::record_extension_test {
namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Each value goes in as text, numbers and handles too, so the tests exercise the reading of
// handles from text.
std::vector<dxf::DxfPair> to_pairs(const Pairs& in) {
  std::vector<dxf::DxfPair> out;
  for (const auto& [c, v] : in) out.push_back(dxf::DxfPair::text(c, v));
  return out;
}

// Lists the kept groups by their 1001 pairs, with names spelled as in the record: foreign_xdata
// upper-cases a name only to compare it, so "AcadAnnotative" is expected back in mixed case.
std::vector<std::string> kept_apps(const std::vector<doc::RawTag>& xdata) {
  std::vector<std::string> out;
  for (const auto& t : xdata)
    if (t.code == 1001) out.push_back(t.value);
  return out;
}

// With the default body a group is two pairs long, which the cap test below counts on.
Pairs group(const std::string& app, Pairs body = {{1000, "x"}}) {
  Pairs out{{1001, app}};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The two leading entity pairs stand before the first 1001 and belong to no group, so they must
// not show up in what is kept.
Pairs join(std::initializer_list<Pairs> parts) {
  Pairs out{{100, "AcDbEntity"}, {8, "0"}};
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ForeignXdata, KeepsWholeWellFormedGroupsOfApplicationsTheWriterDoesNotMake) {
  struct Case {
    const char* what;
    const char* type;
    ExtensionForm form;
    Pairs pairs;
    std::vector<std::string> kept;
  };
  // Depth goes to 1 and back to 0, so the group is balanced.
  const Pairs braced = {{1002, "{"}, {1000, "a"}, {1002, "}"}};
  // Most cases put a group to be dropped next to one to be kept, which shows that a bad group
  // costs only itself. ACAD appears in three of them: it stays on a LINE and on a LAYER, but goes
  // on a DIMSTYLE.
  const std::vector<Case> cases = {
      {"a braced group", "LINE", ExtensionForm::Entity, join({group("MYAPP", braced)}), {"MYAPP"}},
      {"an unclosed brace drops the group only", "LINE", ExtensionForm::Entity,
       join({group("BAD", {{1002, "{"}, {1000, "a"}}), group("GOOD")}), {"GOOD"}},
      {"a closing brace first", "LINE", ExtensionForm::Entity,
       join({group("BAD", {{1002, "}"}, {1002, "{"}}), group("GOOD")}), {"GOOD"}},
      {"a pair below 1000 inside", "LINE", ExtensionForm::Entity,
       join({group("BAD", {{1000, "a"}, {70, "1"}}), group("GOOD")}), {"GOOD"}},
      {"the program's own and nameless groups", "LINE", ExtensionForm::Entity,
       join({group("VANTEL"), group(" "), group("MYAPP")}), {"MYAPP"}},
      {"an entity keeps its annotative mark and ACAD data", "LINE", ExtensionForm::Entity,
       join({group("AcadAnnotative"), group("ACAD")}), {"AcadAnnotative", "ACAD"}},
      {"an entity's transparency and layer standard are the model's", "LINE", ExtensionForm::Entity,
       join({group("AcCmTransparency", {{1071, "33554661"}}), group("acaeclayerstandard"), group("MYAPP")}), {"MYAPP"}},
      {"a layer's rebuilt groups go, in any case", "LAYER", ExtensionForm::Table,
       join({group("acadannotative"), group("AcCmTransparency"), group("AcAecLayerStandard"), group("ACAD"),
             group("MYAPP")}),
       {"ACAD", "MYAPP"}},
      {"a dimension style's ACAD overrides go", "DIMSTYLE", ExtensionForm::Table, join({group("ACAD"), group("MYAPP")}),
       {"MYAPP"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kept_apps(foreign_xdata(c.type, to_pairs(c.pairs), c.form)), c.kept) << c.what;
}

TEST(ForeignXdata, AGroupThatWouldPassTheCapIsSkippedAndASmallerOneStillFits) {
  Pairs big{{1001, "BIG"}};
  // With its 1001 pair the group has 1 + 16,383 = 16,384 pairs and would fit alone. After the two
  // pairs of FIRST it would make 16,386, so it is skipped; LAST then brings the total to 4.
  for (std::size_t i = 0; i + 1 < kKeptXdataPairs; ++i) big.push_back({1000, "x"});  // exactly the cap
  Pairs pairs = join({group("FIRST"), big, group("LAST")});
  auto kept = foreign_xdata("LINE", to_pairs(pairs), ExtensionForm::Entity);
  EXPECT_EQ(kept_apps(kept), (std::vector<std::string>{"FIRST", "LAST"}));
  EXPECT_LE(kept.size(), kKeptXdataPairs);
}

TEST(RecordExtension, ReadsTheHeadOfAnEntityUpToItsSubclassAndRoundTripsItsStoredForm) {
  // The reactor 0 names nothing and is dropped, and the 330 outside the groups is no reactor. The
  // second 430 and 284 follow AcDbLine, past the head, so they must not be read.
  const Pairs line = {{5, "2A"}, {102, "{ACAD_REACTORS"}, {330, "B2"}, {330, "0"}, {102, "}"},
                      {102, "{ACAD_XDICTIONARY"}, {360, "A1"}, {102, "}"}, {330, "1F"}, {100, "AcDbEntity"},
                      {8, "0"}, {62, "1"}, {420, "16711680"}, {430, "RAL$RAL 3000"}, {284, "1"}, {347, "C3"},
                      {100, "AcDbLine"}, {430, "not a head pair"}, {284, "2"}, {1001, "MYAPP"}, {1000, "v"}};
  RecordExtension e = read_record_extension("LINE", to_pairs(line), ExtensionForm::Entity, false);
  EXPECT_EQ(e.xdictionary, 0xA1u);
  EXPECT_EQ(e.reactors, (std::vector<std::uint64_t>{0xB2}));
  ASSERT_TRUE(e.color_name);
  EXPECT_EQ(*e.color_name, (std::pair<std::string, std::string>{"16711680", "RAL$RAL 3000"}));
  EXPECT_EQ(e.leading_pairs, (std::vector<doc::RawTag>{{284, "1"}, {347, "C3"}}));
  EXPECT_EQ(kept_apps(e.xdata), std::vector<std::string>{"MYAPP"});

  // The stored form here has 12 pairs: three for each of the two handle groups, two for the
  // colour, two leading pairs and two of extended data. Comparing field by field shows that none
  // strays into another field.
  RecordExtension back = record_extension_from_tags(record_extension_tags(e));
  EXPECT_EQ(back.xdictionary, e.xdictionary);
  EXPECT_EQ(back.reactors, e.reactors);
  EXPECT_EQ(back.color_name, e.color_name);
  EXPECT_EQ(back.leading_pairs, e.leading_pairs);
  EXPECT_EQ(back.xdata, e.xdata);

  // Held raw, the entity writes its own head pairs back: only the references are read.
  RecordExtension raw = read_record_extension("LINE", to_pairs(line), ExtensionForm::Entity, true);
  EXPECT_EQ(raw.xdictionary, 0xA1u);
  EXPECT_FALSE(raw.color_name);
  EXPECT_TRUE(raw.leading_pairs.empty());
}

// A head group takes its pairs whatever their codes, also when it stands after a
// subclass marker; the extended data ends the head.
TEST(RecordExtension, HeadGroupsTakeAnyCodeUpToTheExtendedData) {
  struct Case {
    const char* what;
    Pairs pairs;
    std::uint64_t xdictionary;
    std::vector<std::uint64_t> reactors;
  };
  // In the dictionary group the first pair alone decides: A0 wins over the A1 after it, and "zz"
  // gives none even though A1 follows. In the last case 3D stands in extended data and so is no
  // reactor.
  const Case cases[] = {
      {"reactors of any code", {{102, "{ACAD_REACTORS"}, {330, "1c"}, {360, "1d"}, {102, "}"}}, 0, {0x1C, 0x1D}},
      {"the first pair of a dictionary group", {{102, "{ACAD_XDICTIONARY"}, {350, "A0"}, {360, "A1"}, {102, "}"}}, 0xA0,
       {}},
      {"a dictionary that is no handle is none", {{102, "{ACAD_XDICTIONARY"}, {360, "zz"}, {360, "A1"}, {102, "}"}}, 0,
       {}},
      {"groups after a subclass marker",
       {{100, "AcDbObject"}, {102, "{ACAD_REACTORS"}, {330, "2B"}, {102, "}"}, {102, "{ACAD_XDICTIONARY"}, {360, "A2"},
        {102, "}"}},
       0xA2,
       {0x2B}},
      {"an unclosed group ends at the extended data",
       {{102, "{ACAD_REACTORS"}, {5, "3C"}, {1001, "MYAPP"}, {1005, "3D"}}, 0, {0x3C}},
  };
  for (const Case& c : cases) {
    // A table record that is no LAYER returns once its handles and extended data are read, so
    // these cases test the group reading alone.
    RecordExtension e = read_record_extension("MYOBJECT", to_pairs(c.pairs), ExtensionForm::Table, false);
    EXPECT_EQ(e.xdictionary, c.xdictionary) << c.what;
    EXPECT_EQ(e.reactors, c.reactors) << c.what;
  }
}

TEST(RecordExtension, OnlyALayersTableRecordHasAColourBookName) {
  // The colour pairs stand behind two subclass markers, which would end an entity's head but not a
  // layer's.
  const Pairs named = {{5, "10"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbLayerTableRecord"}, {2, "Walls"},
                       {62, "1"}, {420, "255"}, {430, "BOOK$BLUE"}};
  EXPECT_TRUE(read_record_extension("LAYER", to_pairs(named), ExtensionForm::Table, false).color_name);
  // The same pairs under another type give no name, so the type alone makes the difference.
  EXPECT_FALSE(read_record_extension("STYLE", to_pairs(named), ExtensionForm::Table, false).color_name);
  Pairs blank = named;
  // The last pair is the 430; a name of blanks counts as no name, even with a 420 present.
  blank.back().second = "  ";
  EXPECT_FALSE(read_record_extension("LAYER", to_pairs(blank), ExtensionForm::Table, false).color_name);
  Pairs without = named;
  // Without the 430 the lone 420 is not carried either, and the handle, name and colour number
  // pairs are not part of an extension, so the whole result is empty.
  without.pop_back();
  EXPECT_TRUE(read_record_extension("LAYER", to_pairs(without), ExtensionForm::Table, false).empty());
}

}  // namespace
}  // namespace quodra::io::record_extension_test
