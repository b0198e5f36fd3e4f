#include "ui/dialogs/exchange/publish_window.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"

namespace quodra::ui {
namespace {

TEST(PublishWindow, SheetsAndTheCallTheyMake) {
  doc::Drawing d = doc::new_drawing();
  d.layouts = {doc::new_layout("Second", 2), doc::new_layout("First", 1)};
  std::vector<PublishSheetTick> ticks = publish_sheet_ticks(d, {});
  // An empty model space is not ticked; layouts come in tab order.
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[0].name, "Model");
  EXPECT_FALSE(ticks[0].ticked);
  EXPECT_EQ(ticks[1].name, "First");
  EXPECT_TRUE(ticks[2].ticked);
  // A tick the user changed stays when the list is made again; a new layout comes ticked.
  ticks[1].ticked = false;
  d.layouts.push_back(doc::new_layout("Third", 3));
  ticks = publish_sheet_ticks(d, ticks);
  ASSERT_EQ(ticks.size(), 4u);
  EXPECT_FALSE(ticks[1].ticked);
  EXPECT_TRUE(ticks[3].ticked);
  EXPECT_EQ(publish_window_params(ticks, "/out/Set.pdf", true),
            (nlohmann::json{{"layouts", {"Second", "Third"}}, {"path", "/out/Set.pdf"}, {"single", true}}));
}

}  // namespace
}  // namespace quodra::ui
