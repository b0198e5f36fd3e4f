// The read report warnings: type names of unreadable records, the singular and plural
// sentences, the six-item lists and names cut to 60 characters.
#include "dwg/bridge/read_report_messages.h"

#include <gtest/gtest.h>

namespace quodra::dwg {
namespace {

// Compares the type names and the warning sentences with their exact text, so a change of wording
// has to be made here too. Reports are filled in by hand, with `typed` giving a notice that names
// a record type; a notice without a type stands for one about the file. left_out is set apart from
// the notices, which lets the tests cover reports where the two agree and where they don't.
DwgReadNotice typed(std::string type) { return {"Failsafe: bad record", std::move(type)}; }

// The cases sit on both sides of the parser's limits: 32767 and -32768 are still codes, while
// 40000 and -32769 stay as text. "+" and "1 " are no whole number and are returned unchanged, the
// trailing space included.
TEST(DwgReadReportMessages, TypeNames) {
  struct Case {
    std::optional<std::string_view> text;
    std::string_view name;
  } cases[] = {
      {std::nullopt, "unknown"}, {"19", "LINE"},     {"+44", "MTEXT"},     {"44", "MTEXT"},
      {"MTEXT", "MTEXT"},        {"-3", "type -3"},  {"40000", "40000"},   {"12", "VERTEX"},
      {"23", "DIMENSION"},       {"29", "POLYLINE"}, {"9", "type 9"},      {"81", "type 81"},
      {"83", "type 83"},         {"32767", "type 32767"}, {"-32768", "type -32768"}, {"-32769", "-32769"},
      {"+", "+"},                {"1 ", "1 "},       {"AcDbCustom", "AcDbCustom"},
  };
  for (const auto& c : cases) EXPECT_EQ(dwg_type_name(c.text), c.name) << (c.text ? *c.text : "(none)");
}

TEST(DwgReadReportMessages, UnreadableRecordsSentences) {
  DwgReadReport none;
  EXPECT_FALSE(unreadable_records_message(none));

  DwgReadReport one;
  one.left_out = 1;
  one.notices = {typed("19"), {"a notice about the file", std::nullopt}};
  // One typed notice gives the one item; the notice about the file adds nothing. As `listed` is 0,
  // there is no "of T".
  EXPECT_EQ(*unreadable_records_message(one),
            "DWG: 1 object record couldn't be read and was left out (LINE × 1); saving over the original file "
            "would lose it");

  DwgReadReport of_listed;
  of_listed.left_out = 1;
  of_listed.listed = 250;
  // No notices, so no bracketed list, and a plural noun beside a singular verb.
  EXPECT_EQ(*unreadable_records_message(of_listed),
            "DWG: 1 of 250 object records couldn't be read and was left out; saving over the original file would "
            "lose it");

  DwgReadReport many;
  many.left_out = 12;
  // Eight types: C three times, B and MTEXT (as 44 and as its name) twice, the rest once.
  for (const char* t : {"C", "C", "C", "44", "MTEXT", "B", "B", "I", "H", "G", "F", "E"}) many.notices.push_back(typed(t));
  EXPECT_EQ(*unreadable_records_message(many),
            "DWG: 12 object records couldn't be read and were left out (C × 3, B × 2, MTEXT × 2, E × 1, F × 1, "
            "G × 1, 2 more types); saving over the original file would lose them");
  // The counts by type hold every type the sentence has no room for.
  EXPECT_EQ(left_out_record_types(many),
            (TypeCounts{{"B", 2}, {"C", 3}, {"E", 1}, {"F", 1}, {"G", 1}, {"H", 1}, {"I", 1}, {"MTEXT", 2}}));
  // Records no notice names a type of are unknown, so the counts add up to those left out.
  many.left_out = 15;
  // 15 left out less 12 typed notices. A missing entry would read as 0 here and fail.
  EXPECT_EQ(left_out_record_types(many)["unknown"], 3u);
  EXPECT_EQ(left_out_record_types(none), TypeCounts{});
}

TEST(DwgReadReportMessages, RecordsKeptAfterAllAreNotToldOf) {
  DwgReadReport report;
  report.left_out = 4;
  report.listed = 90;
  report.notices = {typed("VISUALSTYLE"), typed("38"), {"a notice about the file", std::nullopt}, typed("VISUALSTYLE"),
                    typed("MATERIAL")};
  // Both VISUALSTYLE notices and the MATERIAL one go, which takes the count from 4 to 1. An entry
  // with count 0 drops nothing, so the notice of type "38" stays.
  const DwgReadReport lost = report_without_kept(report, {{"VISUALSTYLE", 2}, {"MATERIAL", 1}, {"3DSOLID", 0}});
  EXPECT_EQ(lost.left_out, 1u);
  EXPECT_EQ(*unreadable_records_message(lost),
            "DWG: 1 of 90 object records couldn't be read and was left out (3DSOLID × 1); saving over the original "
            "file would lose it");
  EXPECT_EQ(lost.notices.size(), 2u);  // the file's own notice stays
  // A count of 9 for two notices takes away only those two. The four typed notices then bring the
  // count to exactly 0, and no message is given.
  EXPECT_FALSE(unreadable_records_message(report_without_kept(report, {{"VISUALSTYLE", 9}, {"MATERIAL", 1}, {"3DSOLID", 1}})));
}

TEST(DwgReadReportMessages, UnkeptTypes) {
  DwgDocument doc;
  EXPECT_FALSE(unkept_types_message(doc));
  auto undecoded = [](std::string type) {
    DwgObject o;
    o.type = std::move(type);
    o.raw = DwgObject::Raw{"xx", DwgFileVersion::R2000, 500, 0};
    return o;
  };
  const std::string long_name(70, 'X');
  for (const std::string& t : {std::string("ZED"), std::string("ALPHA"), std::string("ALPHA"), std::string("B"),
                               std::string("C"), std::string("D"), long_name, std::string("E")})
    doc.objects.push_back(undecoded(t));
  // Has raw bytes like the others but gets a pair as well, and must therefore not be counted: the
  // total stays 8.
  DwgObject decoded = undecoded("LINE");
  decoded.pairs.push_back(dxf::DxfPair::text(100, "AcDbLine"));
  doc.objects.push_back(decoded);
  // Seven types for six places. ZED sorts last and becomes the "1 more types", although it was
  // added first.
  EXPECT_EQ(*unkept_types_message(doc),
            "DWG: 8 objects of types Quodra doesn't keep were left out (ALPHA × 2, B × 1, C × 1, D × 1, E × 1, " +
                std::string(60, 'X') + " × 1, 1 more types); saving over the original file would lose them");
}

TEST(DwgReadReportMessages, ItemsFollowMapOrderAndCutNamesByCharacters) {
  TypeCounts counts{{"b", 2}, {"a", UINT64_MAX}, {std::string(59, 'x') + "\u00e9\u00e9", 1}};
  const auto items = type_count_items(counts, 2);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], "a × 18446744073709551615");
  EXPECT_EQ(items[1], "b × 2");
  // A limit above the number of entries gives them all.
  EXPECT_EQ(type_count_items(counts, 5)[2], std::string(59, 'x') + "\u00e9 × 1");
}

}  // namespace
}  // namespace quodra::dwg
