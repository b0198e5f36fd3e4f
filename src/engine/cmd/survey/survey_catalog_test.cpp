// The survey family's catalog list: order, menu places, which entries change the
// drawing, and the argument texts' own characters.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/survey/survey_family.h"
#include "engine/session/catalog.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

TEST(SurveyCatalog, EntriesInMenuOrderEachNeedingADrawing) {
  struct Row {
    const char* id;
    const char* title;
    bool edits;
  };
  // The scale bar's entry, which sits between the lot table and the symbols, comes with
  // the other scale bar commands (below).
  const Row rows[] = {
      {"surveyimport", "Import Survey Points", true}, {"levelpoints", "Levels from Text", true},
      {"surveyexport", "Export Survey Points", false}, {"tincreate", "Create Ground Surface", true},
      {"levelat", "Level at Point", true},             {"levelinterp", "Interpolate Levels", true},
      {"surfacearea", "Surface Area", false},          {"surveyvolume", "Volume to Level", false},
      {"longsection", "Long Section", true},           {"crosssection", "Cross Sections", true},
      {"lotarea", "Label Lot Areas", true},            {"areatable", "Lot Area Table", true},
      {"surveysymbols", "Symbols by Code", true},
  };
  const std::vector<CommandSpec> entries = survey_command_specs();
  ASSERT_EQ(entries.size(), std::size(rows));
  Session none = new_session();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CommandSpec& e = entries[i];
    EXPECT_EQ(e.id, rows[i].id) << i;
    EXPECT_EQ(e.title, rows[i].title) << e.id;
    EXPECT_EQ(e.menu_path, (std::vector<std::string_view>{"Survey", rows[i].title})) << e.id;
    EXPECT_EQ(e.edits_drawing, rows[i].edits) << e.id;
    EXPECT_FALSE(e.transparent) << e.id;
    EXPECT_TRUE(e.aliases.empty()) << e.id;
    EXPECT_FALSE(e.shortcut) << e.id;
    ASSERT_NE(e.precondition, nullptr) << e.id;
    EXPECT_EQ(e.precondition(none), "no drawing open") << e.id;
    EXPECT_NE(e.handler, nullptr) << e.id;
  }

  // The texts are documentation shown as they stand: their typographic characters must
  // not be flattened to ASCII look-alikes.
  std::string all;
  for (const CommandSpec& e : entries) all += std::string(e.argument_text) + "\n";
  for (const char* kept : {"\u2192", "\u00d7", "\u2026", "\u2212", "\u00b1", "\u00b0", "\"number  level  description\""})
    EXPECT_NE(all.find(kept), std::string::npos) << kept;
}

TEST(SurveyCatalog, TheScaleBarStandsBetweenTheLotTableAndTheSymbols) {
  // The Survey menu shows the catalog's entries in catalog order.
  std::vector<std::string_view> survey;
  for (const CommandSpec& e : command_catalog().entries)
    if (!e.menu_path.empty() && e.menu_path[0] == "Survey") survey.push_back(e.id);
  const std::vector<std::string_view> expected = {
      "surveyimport", "levelpoints", "surveyexport", "tincreate",   "levelat",  "levelinterp",   "surfacearea",
      "surveyvolume", "longsection", "crosssection", "lotarea",     "areatable", "scalebar",     "surveysymbols"};
  EXPECT_EQ(survey, expected);
}

}  // namespace
}  // namespace quodra::engine
