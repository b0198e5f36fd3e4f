#include <gtest/gtest.h>

#include "ui/palettes/assistant/message_text.h"

#include <imgui.h>

#include "ui/observe/observe_ui.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

MessageSegment plain(std::string text) { return {false, std::move(text), {}}; }
MessageSegment code(std::string text, std::string info = {}) { return {true, std::move(text), std::move(info)}; }

TEST(MessageText, FencesSplitAMessageIntoPlainTextAndCodeBlocks) {
  struct Case {
    std::string text;
    std::vector<MessageSegment> segments;
  };
  const Case cases[] = {
      {"Drew two lines.", {plain("Drew two lines.")}},
      {"", {}},
      // Blank text around a block gives no field of its own.
      {"\n  \n```lisp\n(princ)\n```\n \n", {code("(princ)", "lisp")}},
      {"Run this:\n``` lisp\n(command \"LINE\")\n```\nThen this.",
       {plain("Run this:\n"), code("(command \"LINE\")", "lisp"), plain("Then this.")}},
      // Two words after the fence open no block.
      {"``` two words\nplain", {plain("``` two words\nplain")}},
      {"```a`b\nplain", {plain("```a`b\nplain")}},
      // A longer closing fence closes; a fence line with text inside a block is code.
      {"```\n```python\nx\n`````  \nafter", {code("```python\nx"), plain("after")}},
      // Left open, the block runs to the end.
      {"see\n```\nA\nB\n\n", {plain("see\n"), code("A\nB")}},
      // CR LF and lone CR end lines too.
      {"a\r\n```c\r\nint x;\r\n```\r\nb", {plain("a\r\n"), code("int x;", "c"), plain("b")}},
      {"a\r```\rx\r```\rb", {plain("a\r"), code("x"), plain("b")}},
  };
  for (const Case& c : cases) EXPECT_EQ(message_segments(c.text), c.segments) << c.text;
}

TEST(MessageText, TheSelectionGivesItsPartOfItsOwnFieldOnly) {
  const ChatTextSelection backwards{7, 11, 5, false};
  EXPECT_EQ(selected_part("draw a line", backwards, 7), "a line");
  EXPECT_EQ(selected_part("draw a line", backwards, 8), "");
  EXPECT_EQ(selected_part("draw", ChatTextSelection{7, 2, 40, false}, 7), "aw");
  EXPECT_EQ(selected_part("draw", ChatTextSelection{7, 2, 2, false}, 7), "");
}

TEST(MessageText, ADragSelectsPartOfTheTextAndARightClickAsksForTheMenu) {
  testing::HeadlessFrame frame;
  ObservedControls controls;
  ChatTextSelection selection;
  const std::string text = "Then type SEVEN to run it again.";
  ImVec2 at, size;
  bool menu = false;
  const auto draw = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({600, 200});
    ImGui::Begin("chat");
    at = ImGui::GetCursorScreenPos();
    menu = selectable_text(controls, "reply", text, 0xFFFFFFFF, selection);
    size = ImGui::GetItemRectSize();
    ImGui::End();
  };
  draw();
  const float mid = at.y + size.y / 2;
  const float half = ImGui::CalcTextSize("Then type").x;
  frame.next({at.x + 1, mid}, false);
  draw();
  frame.next({at.x + 1, mid}, true);
  draw();
  frame.next({at.x + half, mid}, true);
  draw();
  frame.next({at.x + half, mid}, false);
  draw();
  EXPECT_FALSE(menu);
  EXPECT_FALSE(selection.dragging);
  EXPECT_EQ(selected_part(text, selection, selection.field), "Then type");
  ImGui::GetIO().MouseDown[1] = true;
  frame.next({at.x + half, mid}, false);
  draw();
  ImGui::GetIO().MouseDown[1] = false;
  frame.next({at.x + half, mid}, false);
  draw();
  EXPECT_TRUE(menu);
  EXPECT_EQ(selected_part(text, selection, selection.field), "Then type") << "the right button keeps the selection";
}

TEST(MessageText, AShiftClickExtendsTheSelectionSoTheMenuCanCopyIt) {
  testing::HeadlessFrame frame;
  ObservedControls controls;
  ChatTextSelection selection;
  std::string menu_text;
  const std::string text = "Then type SEVEN to run it again.";
  ImVec2 at, size;
  bool menu = false;
  const auto draw = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({600, 200});
    ImGui::Begin("chat");
    at = ImGui::GetCursorScreenPos();
    menu = show_message_text(controls, "reply", text, 0xFFFFFFFF, selection, menu_text);
    size = ImGui::GetItemRectSize();
    ImGui::End();
  };
  const auto hold_shift = [](bool shift) {
    // The frame's merged flags too, as the toolkit checks them when the frame ends.
    ImGui::GetIO().KeyShift = shift;
    ImGui::GetIO().KeyMods = shift ? ImGuiKeyModFlags_Shift : ImGuiKeyModFlags_None;
  };
  const auto click = [&](float x, bool shift) {
    const float mid = at.y + size.y / 2;
    hold_shift(shift);
    frame.next({x, mid}, false);
    draw();
    frame.next({x, mid}, true);
    draw();
    frame.next({x, mid}, false);
    draw();
  };
  const auto right_click = [&] {
    const float mid = at.y + size.y / 2;
    hold_shift(false);
    ImGui::GetIO().MouseDown[1] = true;
    frame.next({at.x + 1, mid}, false);
    draw();
    ImGui::GetIO().MouseDown[1] = false;
    frame.next({at.x + 1, mid}, false);
    draw();
  };
  draw();
  const float after_type = at.x + ImGui::CalcTextSize("Then type").x;
  const float after_seven = at.x + ImGui::CalcTextSize("Then type SEVEN").x;
  click(at.x + 1, false);
  click(after_type, true);
  EXPECT_EQ(selected_part(text, selection, selection.field), "Then type");
  click(after_seven, true);
  EXPECT_EQ(selected_part(text, selection, selection.field), "Then type SEVEN") << "the anchor stays put";
  right_click();
  EXPECT_TRUE(menu);
  EXPECT_EQ(menu_text, "Then type SEVEN");
  click(after_type, false);
  EXPECT_EQ(selected_part(text, selection, selection.field), "") << "a click without Shift starts afresh";
}

}  // namespace
}  // namespace quodra::ui
