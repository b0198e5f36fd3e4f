/*
 * Checks `single_line_label` against widths measured with the interface font itself, so the
 * expected cuts hold for whatever font is loaded.
 */
#include "ui/bars/window_bars.h"

#include <imgui.h>

#include <gtest/gtest.h>

#include "base/utf8.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

TEST(SingleLineLabel, CutsWithAnEllipsisWhereTheRowEnds) {
  // Measuring text needs a current font, so the frame has to live as long as the test.
  testing::HeadlessFrame frame;
  auto width = [](const std::string& t) { return ImGui::GetFont()->CalcTextSizeA(12.5f, FLT_MAX, 0, t.c_str()).x; };
  const SingleLineLabel whole = single_line_label("Layout1", 12.5f, 1000);
  EXPECT_EQ(whole.text, "Layout1");
  EXPECT_FALSE(whole.shortened);

  const SingleLineLabel cut = single_line_label("A rather long layout name", 12.5f, 60);
  EXPECT_TRUE(cut.shortened);
  EXPECT_TRUE(cut.text.ends_with("\u2026")) << cut.text;
  // The ellipsis takes 3 bytes in UTF-8, so at least two bytes of the name are left before it.
  EXPECT_GT(cut.text.size(), 4u);
  EXPECT_LE(width(cut.text), 60);
  // One character more would not have fitted.
  EXPECT_GT(width(std::string("A rather long layout name").substr(0, cut.text.size() - 3 + 1) + "\u2026"), 60);

  EXPECT_EQ(single_line_label("Plan", 12.5f, -5).text, single_line_label("Plan", 12.5f, 0).text);
  EXPECT_EQ(single_line_label("Plan", 12.5f, 0).text, "\u2026");
  EXPECT_EQ(single_line_label("Top\nBottom", 12.5f, 1000).text, "Top\u2026");
  // Cut between characters, never inside one.
  const std::string accents = single_line_label("\u00c9bauche \u00e9t\u00e9 \u00e0 revoir", 12.5f, 50).text;
  // The accented letters take two bytes each, so a cut counted in bytes could split one.
  EXPECT_TRUE(base::is_valid_utf8(accents)) << accents;
}

}  // namespace
}  // namespace quodra::ui
