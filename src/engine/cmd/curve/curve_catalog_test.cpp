// The curve-edit group as the catalog offers it: titles, menu places and typed aliases
// of the entries that several families contribute.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/session/catalog.h"

namespace quodra::engine {
namespace {

// Checks the catalog from the outside, looking entries up by id and by typed alias and comparing
// them with literal tables. This helper flattens a list into one string so that a menu path or
// alias list can be compared in one step. An empty list gives an empty string, the expected value
// for entries without a menu place or alias.
std::string joined(const std::vector<std::string_view>& parts) {
  std::string out;
  for (std::string_view p : parts) out += (out.empty() ? "" : "/") + std::string(p);
  return out;
}

// Each row is compared field by field, and every message carries the id, so a failure names its
// entry.
TEST(CurveEditCatalog, EntriesCarryTheirTitlesMenusAndAliases) {
  struct Case { const char* id; const char* title; const char* menu; const char* aliases; };
  const Case cases[] = {
      {"pedit", "Polyline", "Modify/Object/Polyline", "pe"},
      {"splinedit", "Spline", "Modify/Object/Spline", "spe"},
      {"lengthen", "Lengthen", "Modify/Lengthen", "len"},
      {"align", "Align", "Modify/Align", "al"},
      {"blend", "Blend", "Modify/Blend", "blendcurves"},
      {"reverse", "Reverse", "", ""},
      {"ncopy", "Copy Nested Objects", "Modify/Copy Nested Objects", ""},
      {"mocoro", "Move/Copy/Rotate", "Tools/Express Tools/Move/Copy/Rotate", ""},
      {"chspace", "Change Space", "Modify/Change Space", ""},
      {"flatten", "Flatten Objects", "Modify/Flatten Objects", ""},
      {"arraypath", "Path Array", "Modify/Array/Path Array", ""},
      {"textedit", "Edit Text...", "Modify/Object/Edit Text...", "ed/ddedit"},
  };
  const Catalog& catalog = command_catalog();
  for (const Case& c : cases) {
    const CommandSpec* e = find_command(catalog, c.id);
    // An assertion rather than an expectation, because the lines below dereference `e`. A missing
    // id therefore ends the whole test.
    ASSERT_NE(e, nullptr) << c.id;
    EXPECT_EQ(e->title, c.title) << c.id;
    EXPECT_EQ(joined(e->menu_path), c.menu) << c.id;
    EXPECT_EQ(joined(e->aliases), c.aliases) << c.id;
    EXPECT_FALSE(e->shortcut.has_value()) << c.id;
    EXPECT_TRUE(e->edits_drawing) << c.id;
    EXPECT_FALSE(e->transparent) << c.id;
    EXPECT_NE(e->factory, nullptr) << c.id;
    EXPECT_NE(e->handler, nullptr) << c.id;
  }
  // The first element names `std::pair`, which fixes the type for the braced ones after it. The
  // mixed case shows that aliases resolve whatever their case.
  for (auto [typed, id] : {std::pair{"BLENDCURVES", "blend"}, {"DDedit", "textedit"}, {"SPE", "splinedit"}})
    EXPECT_EQ(resolve_command_alias(catalog, typed), id) << typed;
}

// The modify entries linked here start by their typed aliases, TRIM and EXTEND included.
TEST(ModifyCatalog, TypedAliasesReachTheirCommands) {
  const Catalog& catalog = command_catalog();
  // Several aliases may lead to one id, as "co" and "cp" do to "copy".
  const std::pair<const char*, const char*> cases[] = {
      {"E", "erase"},   {"Delete", "erase"}, {"m", "move"},     {"co", "copy"},     {"cp", "copy"},
      {"ro", "rotate"}, {"sc", "scale"},     {"mi", "mirror"},  {"s", "stretch"},   {"o", "offset"},
      {"TR", "trim"},   {"ex", "extend"},    {"x", "explode"},  {"br", "break"},    {"j", "join"},
  };
  for (auto [typed, id] : cases) EXPECT_EQ(resolve_command_alias(catalog, typed), id) << typed;
}

}  // namespace
}  // namespace quodra::engine
