#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cmd/edit/edit_family.h"
#include "engine/session/catalog.h"

namespace quodra::engine {
namespace {

std::vector<std::string> ids(const std::vector<CommandSpec>& specs) {
  std::vector<std::string> out;
  for (const CommandSpec& s : specs) out.emplace_back(s.id);
  return out;
}

// The edit list holds undo and redo, the clipboard and the selection commands only; the
// object-list edits come as a list of their own, joined right after it.
TEST(EditCatalog, EditListHoldsItsFifteenEntriesInOrder) {
  EXPECT_EQ(ids(edit_command_specs()),
            (std::vector<std::string>{"u", "undo", "redo", "mredo", "cutclip", "cutbase", "copyclip", "copybase",
                                      "pasteclip", "pasteblock", "pasteorig", "erase.selection", "selectall",
                                      "ai_deselect", "select"}));
  EXPECT_EQ(ids(object_list_command_specs()), (std::vector<std::string>{"reverse", "chspace", "flatten"}));
}

}  // namespace
}  // namespace quodra::engine
