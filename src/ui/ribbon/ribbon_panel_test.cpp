#include "ui/ribbon/ribbon_panel.h"

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

// Six points a character, so that widths can be counted.
float six_per_char(std::string_view t) { return 6.0f * static_cast<float>(t.size()); }
// Each width is a whole multiple of six, which a float holds exactly, so the tests can compare
// with EXPECT_EQ.
const RibbonTextWidth kWidth = six_per_char;

using Lines = std::vector<std::string>;

TEST(RibbonPanel, LabelsSplitAtTheBestSpace) {
  struct Case {
    std::string_view label;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"Line", {"Line"}},
      {"Edit Spline", {"Edit", "Spline"}},                            // 66: wider than 64
      {"Layer Properties", {"Layer", "Properties"}},                  // one space
      {"Synchronize", {"Synchronize"}},                               // 66 wide, no space
      {"Delete Duplicate Objects", {"Delete Duplicate", "Objects"}},  // 16 / 7 beats 6 / 17
      {"Viewport Configuration", {"Viewport", "Configuration"}},
      {"ab cd ef", {"ab cd ef"}},                             // 48: short enough
      {"aaaaaa bbbbbb cccccc", {"aaaaaa", "bbbbbb cccccc"}},  // a tie: the earlier space
  };
  for (const Case& c : cases) EXPECT_EQ(split_ribbon_label(c.label, kWidth), c.lines) << c.label;
}

TEST(RibbonPanel, WidthsOfColumnsPanelsAndCollapsedPanels) {
  // A plain command is 24 for the icon, 4 × 6 for "Line" and 8 more, 56 in all; compact keeps the
  // 24.
  const RibbonItem line{RibbonItem::Kind::Command, "line", "Line", 22, {}, 0};
  // Its two entries give it a drop-down part of 13 points, added in both forms: 69 full and 37
  // compact.
  const RibbonItem trim{
      RibbonItem::Kind::Command, "trim", "Trim", 49, {{"trim", "Trim", 49}, {"extend", "Extend", 50}}, 0};
  // Three buttons at 24 points each make 72, with or without compact.
  const RibbonItem row{RibbonItem::Kind::IconRow, {}, {}, 0, {{"a", "A", 1}, {"b", "B", 2}, {"c", "C", 3}}, 0};
  const RibbonItem layer{RibbonItem::Kind::Control, {}, {}, 0, {}, 0};
  // The two controls differ in their last field alone, and with it the width changes from 190 to
  // 150.
  const RibbonItem style{RibbonItem::Kind::Control, {}, {}, 0, {}, 4};
  struct Case {
    const RibbonItem* item;
    float full, compact;
  } items[] = {{&line, 24 + 32, 24}, {&trim, 24 + 32 + 13, 37}, {&row, 72, 72}, {&layer, 190, 190}, {&style, 150, 150}};
  for (const Case& c : items) {
    EXPECT_EQ(ribbon_item_width(*c.item, false, kWidth), c.full) << c.item->label;
    EXPECT_EQ(ribbon_item_width(*c.item, true, kWidth), c.compact) << c.item->label;
  }
  // A stack is as wide as its widest item: 69 over 56 in full form, 37 over 24 in compact form.
  const RibbonColumn stack{true, {}, {}, 0, {}, {line, trim}};
  EXPECT_EQ(ribbon_column_width(stack, false, kWidth), 69);
  EXPECT_EQ(ribbon_column_width(stack, true, kWidth), 37);
  // "Line" would need 24 + 12 = 36 points, so the minimum of 46 decides.
  const RibbonColumn big{false, "line", "Line", 22, {}, {}};
  const RibbonColumn two_lines{false, "ui.dialog.layers", "Layer Properties", 20, {}, {}};
  const RibbonColumn split_two{false, "x", "Layer Properties", 20, {{"x", "X", 1}}, {}};
  const RibbonColumn nameless{false, {}, {}, 0, {{"x", "X", 1}}, {}};
  EXPECT_EQ(ribbon_column_width(big, false, kWidth), 46);         // at least 46
  EXPECT_EQ(ribbon_column_width(two_lines, false, kWidth), 72);   // "Properties" 60 + 12
  EXPECT_EQ(ribbon_column_width(split_two, false, kWidth), 100);  // the chevron beside the second line
  EXPECT_EQ(ribbon_column_width(nameless, false, kWidth), 46);

  // Content: 4 + columns with 3 between + 4; the title needs its name + 16, + 30 with
  // further tools, + 32 more with a launcher ("Text" has one).
  const RibbonPanel two{"Draw", {big, stack}, {}};
  EXPECT_EQ(ribbon_panel_width(two, false, kWidth), (std::pair<float, float>{4 + 46 + 3 + 69 + 4, 24 + 16}));
  EXPECT_EQ(ribbon_panel_width(two, true, kWidth).first, 4 + 46 + 3 + 37 + 4);
  // Without columns the title strip decides, so both values of the pair are 82.
  const RibbonPanel empty{"Centerlines", {}, {}};
  EXPECT_EQ(ribbon_panel_width(empty, false, kWidth), (std::pair<float, float>{66 + 16, 66 + 16}));
  const RibbonPanel text{"Text", {big}, {line}};
  EXPECT_EQ(ribbon_panel_width(text, false, kWidth).second, 24 + 30 + 32);
  // The one column needs 4 + 46 + 4 = 54 points, less than the title strip's 86, so the panel
  // widens to the strip.
  EXPECT_EQ(ribbon_panel_width(text, false, kWidth).first, 86);

  // "Draw" would need 24 + 14 = 38 points, so the minimum of 58 applies.
  EXPECT_EQ(collapsed_panel_width(two, kWidth), 58);
  EXPECT_EQ(collapsed_panel_width(RibbonPanel{"Annotation Scaling", {}, {}}, kWidth), 6 * 10 + 14);  // "Annotation"
}

TEST(RibbonPanel, CollapsedIconSkipsPropertyControls) {
  const RibbonItem layer{RibbonItem::Kind::Control, {}, {}, 0, {}, 0};
  const RibbonItem row{RibbonItem::Kind::IconRow, {}, {}, 0, {{"layoff", "Off", 81}}, 0};
  const RibbonItem list{RibbonItem::Kind::Command, "list", "List", 70, {}, 0};
  struct Case {
    std::vector<RibbonColumn> columns;
    std::uint16_t icon;
  } cases[] = {
      {{}, 116},
      {{RibbonColumn{true, {}, {}, 0, {}, {layer}}}, 116},
      {{RibbonColumn{true, {}, {}, 0, {}, {layer}}, RibbonColumn{false, "x", "X", 61, {}, {}}}, 61},
      {{RibbonColumn{true, {}, {}, 0, {}, {layer, row, list}}}, 81},
      {{RibbonColumn{true, {}, {}, 0, {}, {list, row}}}, 70},
  };
  // Icon 116 is the fallback for a panel with no columns or with controls alone. In the last two
  // cases the order within the stack decides: the row's first button gives 81, the command ahead
  // of the row gives 70.
  for (const Case& c : cases) EXPECT_EQ(collapsed_panel_icon(RibbonPanel{"P", c.columns, {}}), c.icon);
}

}  // namespace
}  // namespace quodra::ui
