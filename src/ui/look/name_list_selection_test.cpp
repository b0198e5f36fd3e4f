#include "ui/look/name_list_selection.h"

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

using Names = std::vector<std::string>;

TEST(NameListSelection, PlainToggleAndRangeClicks) {
  const Names names{"a", "b", "c", "d", "e", "f"};
  NameListSelection s;
  select_name_in_list(s, names, 4, false, false);
  EXPECT_EQ(s.selected, Names{"e"});
  select_name_in_list(s, names, 1, false, true);  // from the anchor at 4 back to 1
  EXPECT_EQ(s.selected, (Names{"b", "c", "d", "e"}));
  select_name_in_list(s, names, 5, false, true);  // the anchor stays at 4
  EXPECT_EQ(s.selected, (Names{"e", "f"}));
  EXPECT_EQ(s.anchor, "e");
  select_name_in_list(s, names, 0, true, true);  // onto the selection with Ctrl too
  EXPECT_EQ(s.selected, (Names{"e", "f", "a", "b", "c", "d"}));
  select_name_in_list(s, names, 2, true, false);  // Ctrl takes one out and moves the anchor
  EXPECT_EQ(s.selected, (Names{"e", "f", "a", "b", "d"}));
  EXPECT_EQ(s.anchor, "c");
  select_name_in_list(s, names, 9, false, false);  // outside the list: nothing
  EXPECT_EQ(s.selected.size(), 5u);
}

TEST(NameListSelection, NamesCompareIgnoringCase) {
  NameListSelection s{{"Normal", "Thin"}, "Normal"};
  // The list changed the case of a name and lost the anchor's.
  const Names renamed{"THIN", "Bold"};
  select_name_in_list(s, renamed, 0, true, false);
  EXPECT_EQ(s.selected, Names{"Normal"});
  s.anchor = "gone";
  select_name_in_list(s, renamed, 1, false, true);  // a range without its anchor: a plain click
  EXPECT_EQ(s.selected, Names{"Bold"});
  EXPECT_EQ(s.anchor, "Bold");
}

}  // namespace
}  // namespace quodra::ui
