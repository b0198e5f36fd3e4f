/*
 * Checks the cache, the prepared preview and the text filter of the pattern gallery without
 * drawing a frame. The cache test compares shared pointers, so equality there means that nothing
 * was rebuilt, not merely that the contents agree. Its steps share the thread's one cache and
 * build on each other, so their order matters.
 */
#include "ui/pickers/pattern_gallery.h"

#include <gtest/gtest.h>

#include "doc/hatch_pattern.h"

namespace quodra::ui {
namespace {

// Each family is turned 45 degrees from the one before; zero families make a solid pattern.
doc::HatchPattern stripes(std::string name, std::size_t families) {
  doc::HatchPattern p{std::move(name), "", {}};
  for (std::size_t i = 0; i < families; ++i) p.lines.push_back(doc::PatternLine{45.0 * i, {0, 0}, {0, 0.125}, {}});
  return p;
}

HatchPatternEntries entries_for(const std::vector<doc::HatchPattern>& patterns) {
  return hatch_pattern_palette_entries(patterns, hatch_pattern_list_key(patterns));
}

TEST(HatchPatternPaletteCache, RebuildsOnlyWhenNamesOrFamilyCountsChange) {
  // The empty key yields an empty list whether the cache is fresh or was filled earlier on this
  // thread.
  const HatchPatternEntries initial = entries_for({});
  EXPECT_TRUE(initial->empty());
  std::vector<doc::HatchPattern> list = {stripes("SOLID", 0), stripes("LINES", 1)};
  const HatchPatternEntries built = entries_for(list);
  ASSERT_EQ(built->size(), 2u);
  EXPECT_TRUE((*built)[0].solid);
  EXPECT_FALSE((*built)[1].solid);
  EXPECT_EQ(entries_for(list), built) << "same list, same shared entries";

  list[1].lines[0].angle = 90;  // other lines, same count: kept as built
  EXPECT_EQ(entries_for(list), built);
  // Differs from "LINES" in letter case alone, which is enough for a rebuild.
  list[1].name = "lines";
  const HatchPatternEntries renamed = entries_for(list);
  EXPECT_NE(renamed, built) << "names compare exactly";
  list.push_back(stripes("GRID", 2));
  const HatchPatternEntries grown = entries_for(list);
  EXPECT_NE(grown, renamed);
  EXPECT_EQ(grown->size(), 3u);
  EXPECT_EQ(entries_for(list), grown);
  EXPECT_EQ(built->size(), 2u) << "an older list stays valid";
}

TEST(HatchPatternPaletteEntry, PreviewComesFromTheRendererInsideTheUnitSquare) {
  const std::span<const doc::HatchPattern> standard = doc::standard_hatch_patterns();
  const auto ansi31 = std::find_if(standard.begin(), standard.end(), [](const auto& p) { return p.name == "ANSI31"; });
  // Stops the test here, since the iterator is dereferenced next.
  ASSERT_NE(ansi31, standard.end());
  const HatchPatternPaletteEntry entry = hatch_pattern_palette_entry(*ansi31);
  ASSERT_FALSE(entry.prepared_lines.empty());
  for (const std::vector<geom::Vec2>& piece : entry.prepared_lines)
    for (geom::Vec2 p : piece) {
      // The small tolerance allows for rounding where lines are cut at the edge of the square.
      EXPECT_GE(p.x, -1e-9);
      EXPECT_LE(p.x, 1 + 1e-9);
      EXPECT_GE(p.y, -1e-9);
      EXPECT_LE(p.y, 1 + 1e-9);
    }
}

TEST(HatchPatternFilter, MatchesNameOrDescriptionIgnoringCase) {
  // "brick" occurs only in the description, " ar-b " matches the name only once trimmed, and
  // blanks alone count as no filter.
  const HatchPatternPaletteEntry wall{"AR-B816", "8x16 Brick wall", {}, false};
  struct Case { const char* filter; bool passes; };
  for (const Case& c : {Case{"", true}, {"  ", true}, {"brick", true}, {" ar-b ", true}, {"ANSI", false}})
    EXPECT_EQ(pattern_passes_filter(wall, c.filter), c.passes) << c.filter;
  // Lowering ASCII letters alone would leave Ä and ä different, so these cases need the Unicode
  // lowering.
  const HatchPatternPaletteEntry other{"ÄRGER", "Straße ÄÖÜ", {}, false};
  for (const Case& c : {Case{"ärger", true}, {"äöü", true}, {"STRAßE", true}})
    EXPECT_EQ(pattern_passes_filter(other, c.filter), c.passes) << c.filter;
}

}  // namespace
}  // namespace quodra::ui
