// Lists the catalog joins from two libraries, checked as the whole program has them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cmd/catalog_lists.h"

namespace quodra::engine {
namespace {

TEST(CatalogLists, ExchangeListHoldsItsEightEntriesInOrder) {
  std::vector<std::string> ids;
  for (const CommandSpec& e : exchange_command_specs()) {
    ids.emplace_back(e.id);
    EXPECT_FALSE(e.factory) << e.id;
    EXPECT_EQ(e.precondition, &require_document) << e.id;
    EXPECT_EQ(e.edits_drawing, e.id == "import") << e.id;
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"import", "export", "preview", "publish", "pdfbook", "attach", "share",
                                           "3dorbit"}));
}

}  // namespace
}  // namespace quodra::engine
