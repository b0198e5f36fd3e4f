/*
 * Checks the tab names, the lookup of the current tab and the fitting of tabs on plain values,
 * with no window or font involved. The fitting cases go through one table, where some expected
 * clip edges are spelled out as sums to show their parts.
 */
#include "ui/statusbar/layout_tabs.h"

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/layout.h"
#include "engine/session/session.h"

namespace quodra::ui {
namespace {

TEST(LayoutTabs, NamesInTabOrderAndTheCurrentTab) {
  doc::Drawing d;
  d.layouts.clear();
  d.layouts.push_back(doc::new_layout("C", 3));
  d.layouts.push_back(doc::new_layout("A", 1));
  // B2 goes in before B1 with the same order, so sorting by name, or without stability, could swap
  // the two.
  d.layouts.push_back(doc::new_layout("B2", 2));
  d.layouts.push_back(doc::new_layout("B1", 2));
  const std::vector<std::string> names = layout_tab_names(&d);
  EXPECT_EQ(names, (std::vector<std::string>{"Model", "A", "B2", "B1", "C"}));
  EXPECT_EQ(layout_tab_names(nullptr), std::vector<std::string>{"Model"});

  engine::DocumentSlot slot;
  EXPECT_EQ(current_layout_tab(names, &slot), 0u);
  slot.current_layout = "B1";
  EXPECT_EQ(current_layout_tab(names, &slot), 3u);
  slot.current_layout = "Gone";
  EXPECT_EQ(current_layout_tab(names, &slot), std::nullopt);
  EXPECT_EQ(current_layout_tab(names, nullptr), std::nullopt);
}

TEST(LayoutTabs, FitKeepsTheCurrentLayoutShown) {
  // Tabs start at 8 with a "Model" tab of 60; four layout tabs of 50 each.
  const std::vector<float> widths(4, 50);
  struct Case {
    const char* what;
    float limit;
    std::optional<std::size_t> current;
    bool toolsets;
    TabFit fit;
  } cases[] = {
      // Room for layouts: max(limit - 150, 90) - 8 - 60 - 22.
      {"all fit", 500, 0, false, {0, 4, false, 500 - 8 - 22}},
      {"all fit, tool sets", 500, 0, true, {0, 4, false, 500 - 8}},
      {"two fit, less the overflow button", 370, 1, false, {0, 2, true, 370 - 8 - 44}},
      {"current behind the run", 370, 4, false, {2, 2, true, 370 - 8 - 44}},
      {"current alone when nothing fits", 100, 3, false, {2, 1, true, 68}},
      {"no current tab", 100, std::nullopt, true, {0, 0, true, 90}},
  };
  // At limit 100 the room is 0. The current layout is then shown alone, and without tool sets the
  // clip edge is 8 + 60 = 68, because 100 - 8 - 44 = 48 would cut into the "Model" tab.
  for (const Case& c : cases) {
    const TabFit f = fit_layout_tabs(8, 60, widths, c.limit, 0, c.current, c.toolsets);
    EXPECT_EQ(f.first, c.fit.first) << c.what;
    EXPECT_EQ(f.count, c.fit.count) << c.what;
    EXPECT_EQ(f.overflow, c.fit.overflow) << c.what;
    EXPECT_EQ(f.clip_edge, c.fit.clip_edge) << c.what;
  }
  // With no layouts, 0 of 0 fit, so even a limit of 50 gives no overflow.
  const TabFit none = fit_layout_tabs(8, 60, {}, 50, 0, 0, false);
  EXPECT_EQ(none.count, 0u);
  EXPECT_FALSE(none.overflow);
}

}  // namespace
}  // namespace quodra::ui
