#include "ui/look/dialog_pieces.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include <imgui_internal.h>

#include "ui/look/translation.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

// One window under two languages: the title follows the language, the window the toolkit
// keeps (and with it its place and size) does not; it is an ordinary window of 340 by 420.
TEST(DialogPieces, TranslatedWindowKeepsItsIdentityAcrossLanguages) {
  testing::HeadlessFrame frame;
  bool open = true;
  const auto shown = [&](std::string_view language) {
    ScopedInterfaceLanguage scope(language);
    EXPECT_TRUE(translated_window("Attribute Order", &open));
    const ImGuiWindow* w = ImGui::GetCurrentWindow();
    ImGui::End();
    return w;
  };
  const ImGuiWindow* german = shown("de");
  EXPECT_STREQ(german->Name, "Attributreihenfolge###Attribute Order");
  frame.next();
  const ImGuiWindow* english = shown("en");
  EXPECT_EQ(english, german);
  EXPECT_EQ(english->Size.x, 340);
  EXPECT_EQ(english->Size.y, 420);
  EXPECT_FALSE(english->Flags & (ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove));
}

// Drag fields show a value with the decimals it has: a format with six significant digits
// would show 1234.5678 as 1234.57 and 2500000 as 2.5e+06.
TEST(DialogPieces, DragFormatShowsOnlyTheDecimalsAValueHas) {
  const std::pair<double, const char*> six[] = {
      {0, "%.0f"},          {2.5, "%.1f"},       {1234.5678, "%.4f"}, {2500000, "%.0f"},
      {0.1234567, "%.6f"},  {-0.0000001, "%.0f"}, {-12.25, "%.2f"},   {1e300, "%.6g"},
  };
  for (const auto& [value, format] : six) EXPECT_EQ(at_most_decimals_format(value, 6), format) << value;
  // What a field with four decimals at most reads, as the toolkit prints it.
  const std::pair<double, const char*> four[] = {
      {1, "1"}, {2.5, "2.5"}, {1000000, "1000000"}, {1.0 / 3, "0.3333"}, {0.99999, "1"}, {0.0001, "0.0001"},
  };
  for (const auto& [value, shown] : four) {
    char text[64];
    std::snprintf(text, sizeof text, at_most_decimals_format(value, 4).c_str(), value);
    EXPECT_STREQ(text, shown) << value;
  }
}

TEST(DialogPieces, OnlyTheExactPickCommandWithItsFlagClearFinishesAPick) {
  struct Case {
    PickKind kind;
    std::optional<EndedCommand> last;
    bool finished;
  };
  const Case cases[] = {
      {PickKind::Objects, EndedCommand{"select", false}, true},
      {PickKind::BasePoint, EndedCommand{"id", false}, true},
      {PickKind::Objects, EndedCommand{"SELECT", false}, false},
      {PickKind::Objects, EndedCommand{"select", true}, false},
      {PickKind::BasePoint, EndedCommand{"select", false}, false},
      {PickKind::Objects, std::nullopt, false},
  };
  for (const Case& c : cases) EXPECT_EQ(pick_finished(c.kind, c.last), c.finished) << (c.last ? c.last->name : "none");
}

TEST(DialogPieces, ScreeningStaysAHundredAtMost) {
  testing::HeadlessFrame frame;
  ImGui::Begin("screening");
  std::uint8_t value = 180;
  screening_percent_field(value);
  EXPECT_EQ(value, 100);
  ImGui::End();
}

}  // namespace
}  // namespace quodra::ui
