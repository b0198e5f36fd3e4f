/*
 * Checks the Survey tab, the command catalog and the icon painter against one table.
 * survey_tab_icons flattens the tab into a map from command to icon, and the test then looks up
 * each row in the map and the catalog and paints its icon. Since the sizes must match and each row
 * must be found, the tab can't offer a command that the table lacks.
 */
#include "ui/look/command_icons.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/session/catalog.h"
#include "engine/session/session.h"
#include "ui/icons/testing/recording_painter.h"
#include "ui/icons/command_icon.h"
#include "ui/look/theme.h"
#include "ui/ribbon/ribbon_content.h"

namespace quodra::ui {
namespace {

// Every command the Survey tab offers, wherever it sits in a panel, with its icon.
std::map<std::string, std::uint16_t> survey_tab_icons() {
  std::map<std::string, std::uint16_t> out;
  const RibbonTab* tab = find_ribbon_tab("Survey");
  // A missing tab gives an empty map, which then fails the test's size check.
  if (!tab) return out;
  auto add = [&](std::string_view id, std::uint16_t icon) {
    // Empty ids are skipped. emplace keeps the first icon met for a command, so one offered in
    // several places counts once.
    if (!id.empty()) out.emplace(id, icon);
  };
  auto add_item = [&](const RibbonItem& item) {
    add(item.id, item.icon);
    for (const RibbonEntry& e : item.entries) add(e.id, e.icon);
  };
  for (const RibbonPanel& panel : tab->panels) {
    for (const RibbonColumn& column : panel.columns) {
      // A column can name a command itself as well as hold entries and items, so all three are
      // collected.
      add(column.id, column.icon);
      for (const RibbonEntry& e : column.entries) add(e.id, e.icon);
      for (const RibbonItem& item : column.items) add_item(item);
    }
    for (const RibbonItem& item : panel.more) add_item(item);
  }
  return out;
}

TEST(SurveyCommandIcons, TheSurveyTabShowsEachSurveyCommandWithItsPicture) {
  struct Row { std::uint16_t icon; const char* command; const char* caption; };
  static constexpr Row kRows[] = {
      {295, "surveyimport", "Import Survey Points"}, {296, "surveyexport", "Export Survey Points"},
      {297, "surveysymbols", "Symbols by Code"},      {298, "levelpoints", "Levels from Text"},
      {299, "tincreate", "Create Ground Surface"},    {300, "levelat", "Level at Point"},
      {301, "levelinterp", "Interpolate Levels"},     {302, "longsection", "Long Section"},
      {303, "crosssection", "Cross Sections"},        {304, "surfacearea", "Surface Area"},
      {305, "surveyvolume", "Volume to Level"},       {306, "lotarea", "Label Lot Areas"},
      {307, "areatable", "Lot Area Table"},           {308, "scalebar", "Scale Bar"},
  };
  const engine::Session session = engine::new_session();
  const std::map<std::string, std::uint16_t> shown = survey_tab_icons();
  EXPECT_EQ(shown.size(), std::size(kRows));
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.command);
    const engine::CommandSpec* entry = engine::find_command(*session.catalog, row.command);
    // ASSERT ends the test here, because the next line dereferences the pointer; the iterator
    // below is guarded in the same way.
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title, row.caption);
    const auto at = shown.find(row.command);
    ASSERT_NE(at, shown.end());
    EXPECT_EQ(at->second, row.icon);
    RecordingPainter painter;
    // This overload takes the painter and the palette directly, so no window is needed. The check
    // is that something was painted, not what it looks like.
    paint_command_icon(painter, {0, 0, 24, 24}, row.icon, false, builtin_palette(PaletteKind::Dark));
    EXPECT_FALSE(painter.shapes.empty());
  }
}

}  // namespace
}  // namespace quodra::ui
