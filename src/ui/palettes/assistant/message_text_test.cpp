/*
 * Tests the splitting and selection functions directly, then drives the drawn messages and their
 * menu with simulated pointer frames. The fixture redraws two messages and the menu in each frame
 * it builds and notes where each message starts, so a test can aim at a given letter. The
 * selection lives in the shared plugin and outlasts a frame, so the order of steps counts: select,
 * right-click, look up Copy, click it.
 */
#include <gtest/gtest.h>

#include "ui/palettes/assistant/message_text.h"

#include <imgui.h>

#include "engine/session/session.h"
#include "ui/look/text_menu_plugin.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

// Builders for expected segments; a plain one always has an empty info word.
MessageSegment plain(std::string text) { return {false, std::move(text), {}}; }
MessageSegment code(std::string text, std::string info = {}) { return {true, std::move(text), std::move(info)}; }

TEST(MessageText, FencesSplitAMessageIntoPlainTextAndCodeBlocks) {
  struct Case {
    std::string text;
    std::vector<MessageSegment> segments;
  };
  // Segments are compared exactly, so line ends count: plain text keeps the one before a fence,
  // code loses its last.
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
  // Field 7, anchor 11, caret 5: a drag from right to left over bytes 5 to 11, "a line".
  const ChatTextSelection backwards{7, 11, 5, false};
  EXPECT_EQ(selected_part("draw a line", backwards, 7), "a line");
  EXPECT_EQ(selected_part("draw a line", backwards, 8), "");
  // The caret at 40 is cut to the text's length of 4, leaving bytes 2 to 4.
  EXPECT_EQ(selected_part("draw", ChatTextSelection{7, 2, 40, false}, 7), "aw");
  EXPECT_EQ(selected_part("draw", ChatTextSelection{7, 2, 2, false}, 7), "");
}

TEST(TextMenu, AFieldCountsWhereNoLayerAboveCoversIt) {
  TextMenuPlugin p;
  const dock::ScreenRect panel{0, 0, 400, 400}, menu{50, 50, 150, 90}, text{10, 40, 300, 60};
  // The menu's layer is listed after the panel's and covers part of the text. The field belongs to
  // layer 7, so a point that layer 9 covers does not count as a hit.
  p.layers = {{panel, 1, 7, 0}, {menu, 1, 9, 0}};
  p.fields = {{text, 1, 7, 0}};
  struct Case {
    std::uint32_t window;
    float x, y;
    bool hit;
  };
  // The second point is the field's lower right corner, clear of the menu, which ends at x = 150.
  for (const Case& c : {Case{1, 20, 50, true}, {1, 300, 60, true},  // edges belong to the field
                        {1, 100, 55, false},                        // under the menu
                        {1, 20, 100, false},                        // beside the text
                        {2, 20, 50, false}})                        // another window
    EXPECT_EQ(text_menu_hit_test(p, c.window, c.x, c.y), c.hit) << c.x << "," << c.y << " in " << c.window;
  p.layers.clear();  // nothing known of the layers: any field at the point counts
  EXPECT_TRUE(text_menu_hit_test(p, 1, 100, 55));
}

// Two chat messages in a panel, the text menu offered once a frame.
struct ChatTextMenu : ::testing::Test {
  // Declared before `ui`, which is constructed from it.
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  testing::PointerFrames ui{*app, {600, 400}};
  const std::string first = "Then type SEVEN to run it again.", second = "Use this:\n";
  ImVec2 first_at, second_at;
  bool right_click_seen = false;  // by the widgets under the pointer

  void SetUp() override {
    ui.body = [&] {
      first_at = ImGui::GetCursorScreenPos();
      show_message_text(app->control, "first", first, 0xFFFFFFFF);
      second_at = ImGui::GetCursorScreenPos();
      show_message_text(app->control, "second", second, 0xFFFFFFFF);
      right_click_seen = right_click_seen || ImGui::IsMouseClicked(ImGuiMouseButton_Right);
      show_text_menu(*app);
    };
    // Two frames, because ImGui finds the window under the pointer from what an earlier frame laid
    // out.
    ui.build();
    ui.build();
  }
  // The width of the prefix leads to the boundary right after it; 6 points down is inside the
  // first line.
  ImVec2 in_first(std::string_view prefix) const {
    return {first_at.x + ImGui::CalcTextSize(prefix.data(), prefix.data() + prefix.size()).x, first_at.y + 6};
  }
  ImVec2 in_second() const { return {second_at.x + 3, second_at.y + 6}; }
  // One frame each to hover, press, move and release. The press sets the anchor, the held move
  // sets the caret, and the release ends the dragging.
  void drag(ImVec2 from, ImVec2 to) {
    ui.build(from);
    ui.build(from, true);
    ui.build(to, true);
    ui.build(to);
  }
  // Points into the observed list, so take what is needed from it before building another frame.
  const ObservedElement* copy_item() const {
    for (const ObservedElement& e : app->control.observed)
      if (e.label == "Copy" && e.role == "button") return &e;
    return nullptr;
  }
};

TEST_F(ChatTextMenu, TheMenuOfAnotherMessageCopiesTheSelectionOnceAndLeavesIt) {
  drag(in_first(""), in_first("Then type"));
  // A marker text: finding it unchanged after the right-click shows that opening the menu copies
  // nothing.
  ImGui::SetClipboardText("before");
  ui.right_click(in_second());
  EXPECT_FALSE(right_click_seen) << "a right-click on chat text reaches no widget";
  ASSERT_NE(ui.find("vt-assistant-text-menu", "menu"), nullptr);
  const ObservedElement* copy = copy_item();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->enabled) << "the selection in the other message can be copied";
  EXPECT_EQ(std::string(ImGui::GetClipboardText()), "before");
  // Worked out before the click, whose frames may refill the list `copy` points into.
  const ImVec2 on_copy = testing::element_centre(*copy);
  ui.click(on_copy);
  EXPECT_EQ(std::string(ImGui::GetClipboardText()), "Then type");
  EXPECT_EQ(ui.find("vt-assistant-text-menu", "menu"), nullptr);
  // The press on Copy and its release reached nothing: the selection stands, and no
  // second copy follows.
  const ChatTextSelection kept = text_menu_plugin().selection;
  EXPECT_EQ(selected_part(first, kept, kept.field), "Then type");
  // A second marker: a request still pending would overwrite it in one of the two frames that
  // follow.
  ImGui::SetClipboardText("after");
  ui.build(on_copy);
  ui.build(on_copy);
  EXPECT_EQ(std::string(ImGui::GetClipboardText()), "after");
}

TEST_F(ChatTextMenu, CopyIsOfferedOnlyForASelectionAndElsewhereTheRightClickGoesOn) {
  ui.right_click(in_second());
  // With nothing selected the menu still opens and shows its item, only disabled.
  ASSERT_NE(copy_item(), nullptr);
  EXPECT_FALSE(copy_item()->enabled) << "nothing selected";
  ui.press(ImGuiKey_Escape, testing::PointerFrames::kTab);  // any free index stands for the key
  EXPECT_EQ(ui.find("vt-assistant-text-menu", "menu"), nullptr);
  // An empty spot away from both messages: here the click does reach the widgets and no menu
  // opens.
  ui.right_click({500, 380});
  EXPECT_TRUE(right_click_seen);
  EXPECT_EQ(ui.find("vt-assistant-text-menu", "menu"), nullptr);
}

TEST_F(ChatTextMenu, AShiftClickExtendsTheSelectionTheMenuCopies) {
  // Both fields are set because ImGui checks that the modifier flags agree with the single key
  // states.
  const auto shift = [](bool held) {
    ImGui::GetIO().KeyShift = held;
    ImGui::GetIO().KeyMods = held ? ImGuiKeyModFlags_Shift : ImGuiKeyModFlags_None;
  };
  // Leaves an empty selection with its anchor at 0; the Shift+click then moves only the caret, to
  // byte 15.
  ui.click(in_first(""));
  shift(true);
  ui.click(in_first("Then type SEVEN"));
  shift(false);
  // A right-click inside the selected text must leave the selection as it is.
  ui.right_click(in_first("Th"));
  ASSERT_NE(copy_item(), nullptr);
  ASSERT_TRUE(copy_item()->enabled);
  ui.click(testing::element_centre(*copy_item()));
  EXPECT_EQ(std::string(ImGui::GetClipboardText()), "Then type SEVEN") << "the anchor stays put";
  ui.click(in_first("Then"));
  EXPECT_TRUE(text_menu_plugin().selection.empty()) << "a click without Shift starts afresh";
}

TEST_F(ChatTextMenu, PlainTextShowsItsOwnLineEndsAndAClosedPanelTakesItsMenu) {
  // The line feed at the end is part of the label, since the plain segment is not trimmed.
  EXPECT_NE(ui.find("Use this:\n", "text"), nullptr) << "the plain segment as written";
  ui.right_click(in_second());
  ASSERT_NE(ui.find("vt-assistant-text-menu", "menu"), nullptr);
  ui.body = {};  // the panel is no longer drawn
  // One frame passes without a call to show_text_menu; when the calls resume, the menu must not
  // come back.
  ui.build();
  ui.body = [&] { show_text_menu(*app); };
  ui.build();
  EXPECT_EQ(ui.find("vt-assistant-text-menu", "menu"), nullptr);
}

}  // namespace
}  // namespace quodra::ui
