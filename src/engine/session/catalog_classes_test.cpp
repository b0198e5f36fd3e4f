// The fixed class tables (sorted for the binary search, no id in two tables) and the
// catalog's system-variable and options entries, and its aliases.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/session/catalog.h"
#include "engine/session/command_class_tables.h"

namespace quodra::engine {
namespace {

TEST(CatalogClasses, TablesAreSortedAndDisjoint) {
  std::set<std::string_view> all;
  auto check = [&](const auto& table) {
    EXPECT_TRUE(std::adjacent_find(table.begin(), table.end(), std::greater_equal<>()) == table.end());
    for (std::string_view id : table) EXPECT_TRUE(all.insert(id).second) << id;
  };
  check(detail::kOrdinaryIds);
  check(detail::kFileAccessIds);
  check(detail::kSessionControlIds);
  check(detail::kUndoRedoIds);
  EXPECT_EQ(all.size(), 494u);
  EXPECT_EQ(command_class("\xc3\x84RC"), std::nullopt);  // non-ASCII capitals are not folded
}

TEST(CatalogClasses, SystemVariableEntries) {
  for (const char* id : {"setvar", "getvar", "sysvars", "options"}) EXPECT_NE(find_command(command_catalog(), id), nullptr) << id;
  EXPECT_EQ(resolve_command_alias(command_catalog(), "SET"), "setvar");
  EXPECT_EQ(resolve_command_alias(command_catalog(), "preferences"), "options");
  EXPECT_EQ(command_class("SETVAR"), CommandClass::Ordinary);
  EXPECT_EQ(command_class("options"), CommandClass::SessionControl);
}

TEST(CatalogClasses, NoAliasIsSpeltLikeAnId) {
  // An id always wins over an alias spelt the same, so such an alias could never be reached.
  const Catalog& c = command_catalog();
  for (const CommandSpec& e : c.entries)
    for (std::string_view alias : e.aliases) EXPECT_EQ(find_command(c, alias), nullptr) << e.id << ": " << alias;
}

}  // namespace
}  // namespace quodra::engine
