/*
 * Checks the step header first as plain values and then as drawing in a headless frame. The value
 * tests compare whole StepHeaderLine records and the translated phrases. The drawing tests look at
 * what the calls leave behind: the cursor's position, the toggle's answer and the vertices added
 * to the window's draw list.
 */
#include "ui/look/assistant_step.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

TEST(AssistantStep, HeaderLines) {
  using L = StepHeaderLine;
  // The rows take each rule from both sides: a detail equal to the tool's name goes, one that
  // differs only in case stays. States 3 and 4 show the fallback to parity, and "Execute" shows
  // that the phrase lookup minds case.
  struct Case {
    std::uint8_t state;
    const char* tool;
    const char* detail;
    L line;
  } cases[] = {
      {1, "execute", "", {StepMark::Check, "Ran a command", std::nullopt}},
      {0, "render", "render", {StepMark::Cross, "Looked at a picture of the drawing", std::nullopt}},
      {2, "script", "Render", {StepMark::Spinner, "Ran a script", "Render"}},
      {1, "script", "Script", {StepMark::Check, "Ran a script", "Script"}},
      {3, "make_coffee", "make_coffee", {StepMark::Check, "make_coffee", std::nullopt}},
      {4, "Execute", "line 0,0 1,1", {StepMark::Cross, "Execute", "line 0,0 1,1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(step_header_line(c.state, c.tool, c.detail), c.line) << c.tool;
}

TEST(AssistantStep, PhraseFollowsTheInterfaceLanguage) {
  ScopedInterfaceLanguage german("de");
  // The expected text is looked up, not written out, so rewording the translation doesn't break
  // the test.
  EXPECT_EQ(activity_label("execute"), std::string(translate_text("de", "Ran a command")));
  EXPECT_EQ(activity_label("unknown_tool"), "unknown_tool");
}

TEST(AssistantStep, HeaderDrawsOneRowAndAnswersItsToggle) {
  testing::HeadlessFrame frame;
  ImGui::Begin("chat");
  const float y = ImGui::GetCursorPosY();
  // A tree node starts closed and nothing clicks it here, so both headers answer false.
  EXPECT_FALSE(assistant_step_header("step-1", 1, "execute", "line", {}));
  EXPECT_GT(ImGui::GetCursorPosY(), y);
  EXPECT_FALSE(assistant_step_header("step-2", 2, "render", "", {}));
  ImGui::End();
}

TEST(AssistantStep, MarksTakeTheTextAndWarningColours) {
  const Palette palette = theme_palette();
  const auto packed = [](Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); };
  const struct {
    std::uint8_t state;
    std::size_t entry;
  } cases[] = {{1, palette_index::kSecondaryText}, {3, palette_index::kSecondaryText},
               {2, palette_index::kSecondaryText}, {0, palette_index::kWarning}, {4, palette_index::kWarning}};
  for (const auto& c : cases) {
    testing::HeadlessFrame frame;
    ImGui::Begin("chat");
    ImDrawList* list = ImGui::GetWindowDrawList();
    // The window may already hold vertices of its own, such as its background, so only those added
    // after this count are examined.
    const int before = list->VtxBuffer.Size;
    paint_step_mark(c.state);
    ASSERT_GT(list->VtxBuffer.Size, before) << int(c.state);
    // The strokes' solid vertices carry the mark's colour (anti-aliased fringes fade it).
    bool found = false;
    for (int i = before; i < list->VtxBuffer.Size; ++i) found = found || list->VtxBuffer[i].col == packed(palette[c.entry]);
    EXPECT_TRUE(found) << int(c.state);
    ImGui::End();
  }
}

}  // namespace
}  // namespace quodra::ui
