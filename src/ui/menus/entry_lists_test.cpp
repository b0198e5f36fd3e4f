/*
 * Checks the entry lists against small hand-made inputs, comparing labels, ids and order, and
 * covering the ends of each range along with input that has to be skipped or cut. Most cases need
 * only plain values; the tab test builds a real session with two drawings, as its function reads
 * the documents from there.
 */
#include "ui/menus/entry_lists.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/plotter_config.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::ui {
namespace {

// The three lists whose entries are numbered from zero; the first and last entries are checked so
// that a shifted range or a wrong zero case shows.
TEST(EntryLists, RecentFilesAndPrecisions) {
  EXPECT_TRUE(recent_file_entries({}).empty());
  std::vector<std::filesystem::path> paths;
  // Eleven paths take the numbering past 9, so that a two-digit id, ui.recent.10, is covered.
  for (int i = 0; i < 11; ++i) paths.emplace_back("/plans/p" + std::to_string(i) + ".dxf");
  // The byte 0xff cannot occur in UTF-8; the label is expected to hold U+FFFD, the bytes ef bf bd,
  // in its place.
  paths.emplace_back(std::string("/plans/bad\xff.dxf"));
  const std::vector<MenuItem> recent = recent_file_entries(paths);
  ASSERT_EQ(recent.size(), 12u);
  EXPECT_EQ(recent[0], (MenuItem{"/plans/p0.dxf", "ui.recent.0", std::nullopt, true}));
  EXPECT_EQ(recent[10].id, "ui.recent.10");
  EXPECT_EQ(recent[11].label, "/plans/bad\xef\xbf\xbd.dxf") << "invalid bytes replaced";

  const std::vector<MenuItem> dims = dim_precision_entries();
  ASSERT_EQ(dims.size(), 9u);
  EXPECT_EQ(dims[0], (MenuItem{"0", "dimprecision:0", std::nullopt, true}));
  EXPECT_EQ(dims[1].label, "0.0");
  EXPECT_EQ(dims[8], (MenuItem{"0.00000000", "dimprecision:8", std::nullopt, true}));

  const auto fractions = fraction_precision_choices();
  ASSERT_EQ(fractions.size(), 9u);
  EXPECT_EQ(fractions[0], (std::pair<std::uint64_t, std::string>{0, "1\""}));
  EXPECT_EQ(fractions[1].second, "1/2\"");
  EXPECT_EQ(fractions[8], (std::pair<std::uint64_t, std::string>{8, "1/256\""}));
}

TEST(EntryLists, SnapModes) {
  const std::vector<MenuItem> ends = snap_override_entries(SNAP_OVERRIDE_GROUPS[0], false);
  ASSERT_EQ(ends.size(), 5u);
  // Passing false for enabled must reach the entries, and the label must come from the bit 2048
  // and not from the keyword.
  EXPECT_EQ(ends[3], (MenuItem{"Apparent Intersection", "_app", std::nullopt, false}));
  EXPECT_EQ(SNAP_OVERRIDE_GROUPS[1][1].keyword, "_gcen");
  EXPECT_EQ(snap_override_entries(SNAP_OVERRIDE_GROUPS[2], true)[4].label, "Nearest");
  // One case for each way a bit can have no name: no bit set, two bits set, and a single bit just
  // past the last mode. The entries still appear with their keywords as ids.
  const SnapOverride odd[] = {{0, "_none"}, {3, "_two"}, {16384, "_off"}};
  for (const MenuItem& item : snap_override_entries(odd, true)) {
    EXPECT_EQ(item.label, "") << item.id;
    EXPECT_FALSE(item.id.empty());
  }

  std::vector<std::string_view> checked;
  // 4133 is 4096 + 32 + 4 + 1. The checked labels are expected in menu order, where Extension
  // follows Intersection.
  for (const StatusMenuEntry& e : status_osnap_entries(4133))
    if (e.checked) checked.push_back(e.label);
  EXPECT_EQ(checked, (std::vector<std::string_view>{"Endpoint", "Center", "Intersection", "Extension"}));
  // Index 3 tells the two tables apart: in bit order it would be Node.
  EXPECT_EQ(status_osnap_entries(0)[3], (StatusMenuEntry{"Geometric Center", 1024, false}));
}

TEST(EntryLists, TabsAndObjectCounts) {
  engine::Session s = engine::new_session();
  engine::new_drawing_document(s, true);
  engine::new_drawing_document(s, true);
  // A fixed title, so the check does not depend on the name a new drawing gets.
  s.documents[0].title = "a.dxf";
  const std::vector<TabEntry> tabs = document_tab_entries(s);
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs[0].title, "a.dxf");
  EXPECT_EQ(tabs[1].index, 1u);
  // Compared with the session's own current index, so the test holds whichever of the two
  // documents is current.
  EXPECT_EQ(tabs[0].current, s.current == 0);
  EXPECT_EQ(tabs[1].current, s.current == 1);

  EXPECT_EQ(object_count_entry("Line", 12), "12 Line");
  // 39 letters and a two-byte letter make 40 characters; the 41st goes.
  const std::string kind = std::string(39, 'a') + "\u00e9" + "bc";
  EXPECT_EQ(object_count_entry(kind, 1), "1 " + std::string(39, 'a') + "\u00e9");
}

TEST(EntryLists, ConverterUnitsAndPrinters) {
  // The length list mixes two good units with an object whose id is a number and that has no
  // symbol, and with a bare string; area is a string where a list belongs, and volume and angle
  // are absent.
  const nlohmann::json result = {
      {"units",
       {{"length", {{{"id", "mm"}, {"symbol", "mm"}}, {{"id", 3}}, "in", {{"id", "in"}, {"symbol", "\""}}}},
        {"area", "m2"}}}};
  const auto catalog = razivoduz_unit_catalog(result);
  EXPECT_EQ(catalog[0].key, "length");
  EXPECT_EQ(catalog[3].label, "Angle");
  // The bad entries vanish and the good ones keep their order.
  EXPECT_EQ(catalog[0].units, (std::vector<ConverterUnit>{{"mm", "mm"}, {"in", "\""}}));
  EXPECT_TRUE(catalog[1].units.empty() && catalog[2].units.empty() && catalog[3].units.empty());
  // A null, an object without units and an array: none may throw, and each must still give
  // categories with empty unit lists.
  for (const nlohmann::json& bad : {nlohmann::json(), nlohmann::json{{"value", 1}}, nlohmann::json::array()})
    for (const ConverterCategory& c : razivoduz_unit_catalog(bad)) EXPECT_TRUE(c.units.empty()) << bad;

  // The first entry matches by name but is PDF output, so it must be passed over; the next two
  // both match, and the earlier one wins.
  std::vector<doc::PlotterConfig> configs(3);
  configs[0].name = "Office";
  configs[0].output = doc::PlotOutput::Pdf;
  configs[1].name = "office";
  configs[1].output = doc::PlotOutput::Printer;
  configs[2].name = "Office";
  configs[2].output = doc::PlotOutput::Printer;
  // The match ignores letter case and the spaces around the name.
  EXPECT_EQ(find_printer_config(configs, " OFFICE "), &configs[1]);
  EXPECT_EQ(find_printer_config(configs, "Plotter"), nullptr);
}

}  // namespace
}  // namespace quodra::ui
