// The in-place editor's invisible field frame by frame under a window-less toolkit: its
// limit, its Tab, the focus it asks for and the cursor it reports.
#include "ui/textedit/sheet_text_field.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "ui/canvas/test_canvas_for_tests.h"
#include "ui/shell/keys.h"
#include "ui/shell/window_keys.h"

namespace quodra::ui {
namespace {

// One Field holds the lent text from frame to frame, as the editor would. The headless toolkit is
// the first member, so it is constructed before the rest and destroyed after them.
struct Field {
  testing::HeadlessImGui imgui;
  std::string text;
  bool single_line = false;
  SheetTextFieldResult result;
  ScreenPoint at{100, 100};  // the caret's foot on screen
  static constexpr unsigned kId = 77;

  /// One frame; `other` shows a toolkit field beside it that asks for the focus first.
  void frame(bool want_focus = true, bool other = false) {
    ImGui::GetIO().DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    if (other) {
      ImGui::Begin("other");
      static char buffer[16] = "";
      // Asked once, on the first frame; from then on the other field has to keep the focus by
      // itself.
      if (ImGui::GetFrameCount() == 1) ImGui::SetKeyboardFocusHere();
      ImGui::InputText("##other", buffer, sizeof buffer);
      ImGui::End();
    }
    show_sheet_text_field(at, single_line, text, kId, want_focus, result);
    ImGui::Render();
  }
  /// As the editor lends it: the cursor at the end.
  void focus() {
    // The cursor is given in characters, so an é of two bytes counts once: "héllo" has six bytes
    // but its end is 5.
    const std::size_t end = std::size_t(ImTextCountCharsFromUtf8(text.data(), text.data() + text.size()));
    set_sheet_text_field(kId, single_line, text, end, end);
    // Two frames are needed: the first reads the focus as not held and then requests it, the
    // second has it.
    frame();
    frame();
    ASSERT_EQ(result.had_focus, 1);
  }
  // Holds the key down for one frame and up for the next, so that a repeated call counts as a new
  // press. The result left behind is that of the release frame: the cursor is still reported
  // there, but `changed` no longer tells of the press.
  void key(int code, bool shift = false) {
    ImGuiIO& io = ImGui::GetIO();
    const int scancode = scancode_of_key(code);
    io.KeysDown[scancode] = true;
    io.KeyShift = shift;
    frame();
    io.KeysDown[scancode] = false;
    io.KeyShift = false;
    frame();
  }
  // Queues the whole string for a single frame, one character per byte, so it must be ASCII.
  void type(std::string_view s, bool want_focus = true) {
    for (char c : s) ImGui::GetIO().AddInputCharacter(unsigned(c));
    frame(want_focus);
  }
};

TEST(SheetTextField, AFullTextTakesNoMoreAndCanStillLoseCharacters) {
  for (const bool single_line : {true, false}) {
    Field f;
    f.single_line = single_line;
    f.text.assign(kSheetTextFieldLimit, 'a');
    f.focus();
    f.type("xy");
    EXPECT_EQ(f.text.size(), kSheetTextFieldLimit) << single_line;
    EXPECT_EQ(f.text.find('x'), std::string::npos);
    // Backspace leaves 99,999 characters. The two typed ones make 100,001, an excess of one, and
    // the limit takes that one off just before the cursor: the y goes, the x stays.
    f.key(kKeyBackspace);
    f.type("xy");
    EXPECT_EQ(f.text.size(), kSheetTextFieldLimit);
    EXPECT_EQ(f.text.substr(f.text.size() - 2), "ax") << "what fits goes in, the rest not";
  }
}

// A caret scrolled far off the screen, as at the end of a long unbroken line, still
// takes the keys: far out the toolkit's coordinates have no hundredths left.
TEST(SheetTextField, TakesTheKeysWhereverTheCaretStands) {
  // At 300000 neighbouring floats are about 0.03 apart, so adding the clip's 0.01 would change
  // nothing. These cases pass because the anchor is clamped to the screen first.
  for (const ScreenPoint at : {ScreenPoint{300000, 100}, ScreenPoint{-300000, 100}, ScreenPoint{100, 300000},
                               ScreenPoint{1e12f, -1e12f}})
    for (const bool single_line : {true, false}) {
      Field f;
      f.single_line = single_line;
      f.at = at;
      f.text = "ab";
      f.focus();
      f.type("XYZ");
      EXPECT_EQ(f.text, "abXYZ") << at.x << ", " << at.y << (single_line ? " single line" : " multi-line");
    }
}

TEST(SheetTextField, ASingleLineTakesLineBreaksAsSpaces) {
  Field f;
  f.single_line = true;
  f.text = "NOTE";
  f.focus();
  f.type("a\r\nb");
  EXPECT_EQ(f.text, "NOTEa  b");
}

TEST(SheetTextField, TabStaysWithTheFieldAndEditsOnlyAMultiLineText) {
  struct Case {
    bool single_line, shift;
    const char* before;
    const char* after;
  };
  // In "x\n\tab" the search runs back from the cursor to just after the line break and finds the
  // tab there; in "x\nab" it finds an a and deletes nothing.
  for (const Case& c : {Case{true, false, "ab", "ab"}, Case{true, true, "\tab", "\tab"},
                        Case{false, false, "ab", "ab\t"}, Case{false, true, "x\n\tab", "x\nab"},
                        Case{false, true, "x\nab", "x\nab"}}) {
    Field f;
    f.single_line = c.single_line;
    f.text = c.before;
    f.focus();
    f.key(kKeyEnd);  // the cursor to the end of the last line
    f.key(kKeyTab, c.shift);
    EXPECT_EQ(f.text, c.after) << c.before << (c.shift ? " Shift+Tab" : " Tab");
    EXPECT_EQ(f.result.had_focus, 1) << "the focus stays";
  }
}

TEST(SheetTextField, TabReplacesTheSelectionAndShiftTabKeepsTheCursorOnItsCharacter) {
  Field f;
  f.text = "ab\n\tcd";
  f.focus();
  f.key(kKeyEnd);
  f.key(kKeyLeft);
  // The cursor stands at 5, between c and d. Removing the tab at 3 moves it to 4, still between
  // them.
  f.key(kKeyTab, true);
  EXPECT_EQ(f.text, "ab\ncd");
  EXPECT_EQ(f.result.cursor_end_b, 4u) << "between c and d";
  f.key(kKeyLeft, true);  // selects "c"
  // With c selected from 3 to 4, the tab takes its place at 3 and both cursor ends land after it,
  // at 4.
  f.key(kKeyTab);
  EXPECT_EQ(f.text, "ab\n\td");
  EXPECT_EQ(f.result.cursor_end_a, 4u);
  EXPECT_EQ(f.result.cursor_end_b, 4u);
}

TEST(SheetTextField, AsksForTheFocusOnlyWhenNothingElseHasIt) {
  {
    Field f;
    f.text = "ab";
    f.frame();
    EXPECT_EQ(f.result.had_focus, 0) << "the request takes effect in the next frame";
    f.frame();
    EXPECT_EQ(f.result.had_focus, 1);
  }
  {
    Field f;
    f.frame(false, true);
    f.frame(false, true);
    const ImGuiID other = ImGui::GetActiveID();
    ASSERT_NE(other, 0u);
    // A granted request would show by the second frame, so three are enough to see that none was
    // made.
    for (int i = 0; i < 3; ++i) f.frame(true, true);
    EXPECT_EQ(ImGui::GetActiveID(), other);
    EXPECT_EQ(f.result.had_focus, 0) << "another field keeps its focus";
  }
  {
    Field f;
    for (int i = 0; i < 3; ++i) f.frame(false);
    EXPECT_EQ(f.result.had_focus, 0) << "not asked";
  }
}

TEST(SheetTextField, ReportsTheSelectionWithTheCaretAsItsMovingEnd) {
  Field f;
  f.text = "h\xc3\xa9llo";  // the cursor counts characters, not bytes
  f.focus();
  f.key(kKeyEnd);
  EXPECT_EQ(f.result.has_cursor, 1u);
  EXPECT_EQ(f.result.cursor_end_a, 5u);
  EXPECT_EQ(f.result.cursor_end_b, 5u);
  f.key(kKeyLeft, true);
  f.key(kKeyLeft, true);
  EXPECT_EQ(f.result.cursor_end_a, 5u);
  EXPECT_EQ(f.result.cursor_end_b, 3u);
  // The X replaces the selected "lo", characters 3 to 5, and leaves the caret at 4 with nothing
  // selected, so both ends agree.
  f.type("X");
  EXPECT_EQ(f.text, "h\xc3\xa9lX");
  EXPECT_EQ(f.result.changed, 1);
  EXPECT_EQ(f.result.cursor_end_a, 4u);
  EXPECT_EQ(f.result.cursor_end_b, 4u);

}

TEST(SheetTextField, WithoutTheFocusItReportsNoCursorAndNoChange) {
  Field f;
  f.text = "abc";
  // A field without focus runs no callback, so the result keeps the zeros it was reset to at the
  // start of the frame.
  f.type("x", false);
  EXPECT_EQ(f.text, "abc");
  EXPECT_EQ(f.result.has_cursor, 0u);
  EXPECT_EQ(f.result.changed, 0);
}

}  // namespace
}  // namespace quodra::ui
