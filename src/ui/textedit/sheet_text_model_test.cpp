// The in-place editor's document operations: caret moves over characters of any width,
// formats and preserved codes kept around an edit, the editor's undo, and its limits.
#include "ui/textedit/sheet_text_model.h"

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace quodra::ui {
namespace {

SheetTextEdit open_text(std::string value) {
  doc::Text t;
  t.value = std::move(value);
  engine::TextEditorState s;
  s.geometry = t;
  return SheetTextEdit::open(s);
}

SheetTextEdit open_mtext(std::string contents) {
  doc::MText m;
  m.contents = std::move(contents);
  engine::TextEditorState s;
  s.geometry = m;
  s.target = doc::Handle{0x2A};
  s.multiline = true;
  return SheetTextEdit::open(s);
}

TEST(SheetTextEdit, CaretStepsOverWholeCharacters) {
  // One, two, three and four bytes of UTF-8.
  SheetTextEdit e = open_text("aé€𝄞b");
  EXPECT_EQ(e.size(), 5u);
  EXPECT_EQ(e.caret(), 5u);
  e.move_left(false, false);
  e.move_left(false, false);
  ASSERT_TRUE(e.insert_utf8("ß"));
  EXPECT_EQ(e.contents(), "aé€ß𝄞b");
  e.move_left(true, false);
  e.move_left(true, false);
  EXPECT_EQ(e.selected_text(), "€ß");
  e.backspace(false);
  EXPECT_EQ(e.contents(), "aé𝄞b");
  e.erase_forward(false);
  EXPECT_EQ(e.contents(), "aéb");
  e.move_home(false);
  e.erase_forward(false);
  EXPECT_EQ(e.contents(), "éb");
  EXPECT_EQ(e.geometry().get_if<doc::Text>()->value, "éb");
}

TEST(SheetTextEdit, WordsLinesAndSelection) {
  SheetTextEdit e = open_mtext("one two\\Pthree");
  EXPECT_EQ(e.size(), 13u);
  e.move_up(false);  // from the end of "three" to the same column above
  EXPECT_EQ(e.caret(), 5u);
  e.move_down(true);
  EXPECT_EQ(e.selection(), (std::pair<std::size_t, std::size_t>{5, 13}));
  e.move_home(false);
  EXPECT_EQ(e.caret(), 8u);
  e.move_left(false, true);
  EXPECT_EQ(e.caret(), 7u);  // a line feed is a step of its own
  e.move_left(false, true);
  EXPECT_EQ(e.caret(), 4u);
  e.select_word_at(5);
  EXPECT_EQ(e.selected_text(), "two");
  e.select_word_at(3);  // at the end of "one"
  EXPECT_EQ(e.selected_text(), "one");
  e.select_word_at(5);
  e.backspace(true);
  EXPECT_EQ(e.contents(), "one \\Pthree");
  e.select_all();
  EXPECT_EQ(e.selection(), (std::pair<std::size_t, std::size_t>{0, 10}));
}

// A double click selects the run of letters and digits under it, and nothing between
// words.
TEST(SheetTextEdit, WordsAreLettersAndDigits) {
  struct Case {
    const char* text;
    std::size_t at;
    const char* word;
  };
  for (const Case& c : {Case{"M10_bolt", 1, "M10"}, {"M10_bolt", 5, "bolt"}, {"x.y", 2, "y"}, {"a  b", 2, ""},
                        {"Größe 12", 8, "12"}, {"", 0, ""}}) {
    SheetTextEdit e = open_mtext(c.text);
    e.select_word_at(c.at);
    EXPECT_EQ(e.selected_text(), c.word) << c.text << " at " << c.at;
  }
}

TEST(SheetTextEdit, FormatsAndCodesKeptAroundAnEdit) {
  struct Case {
    const char* contents;
    std::size_t caret;
    const char* typed;  // nullptr: Backspace
    const char* stored;
  };
  const Case cases[] = {
      // Typed inside a coloured run: the character takes the run's colour and only the
      // changed bytes differ from what was stored.
      {"ab{\\C1;cd}ef", 3, "X", "ab{\\C1;cXd}ef"},
      {"ab{\\C1;cd}ef", 2, "X", "abX{\\C1;cd}ef"},
      {"{\\fArial|b1|i0;Bold} plain", 4, "er", "{\\fArial|b1|i0;Bolder} plain"},
      // A stacked fraction is one character to the caret and travels unchanged.
      {"x\\S1/2;y", 3, nullptr, "x\\S1/2;"},
      {"x\\S1/2;y", 1, "+", "x+\\S1/2;y"},
      // Braces and backslashes typed are written escaped; a line feed is a paragraph.
      {"a", 1, "{\\}", "a\\{\\\\\\}"},
      {"ab", 1, "\n", "a\\Pb"},
  };
  for (const Case& c : cases) {
    SheetTextEdit e = open_mtext(c.contents);
    e.move_to(c.caret, false);
    if (c.typed)
      ASSERT_TRUE(e.insert_utf8(c.typed)) << c.contents;
    else
      e.backspace(false);
    EXPECT_EQ(e.contents(), c.stored) << c.contents;
  }
}

// Text typed over a selection takes the format before the caret where it stood before
// the selection was drawn out from it, whichever way it was drawn.
TEST(SheetTextEdit, TypingOverASelectionKeepsTheFormatOfWhereTheCaretStood) {
  const char* contents = "{\\C1;R}ed{\\fArial|b1|i0;BOLD}tail";
  SheetTextEdit e = open_mtext(contents);
  e.move_to(8, false);  // after the plain "t"
  e.move_to(6, true);   // "Dt" selected leftwards
  ASSERT_TRUE(e.insert_utf8("w"));
  EXPECT_EQ(e.contents(), "{\\C1;R}ed{\\fArial|b1|i0;BOL}wail");
  SheetTextEdit f = open_mtext(contents);
  f.move_to(6, false);  // after the bold "L"
  f.move_to(8, true);
  ASSERT_TRUE(f.insert_utf8("w"));
  EXPECT_EQ(f.contents(), "{\\C1;R}ed{\\fArial|b1|i0;BOLw}ail");
  // A format chosen with nothing selected lasts while the selection is drawn out.
  SheetTextEdit g = open_mtext("abc");
  g.move_to(3, false);
  text::CharFormat italic = g.typing_format();
  italic.font = "Arial";
  italic.italic = true;
  g.set_typing_format(italic);
  g.move_to(1, true);
  ASSERT_TRUE(g.insert_utf8("w"));
  EXPECT_EQ(g.contents(), "a{\\fArial|b0|i1;w}");
}

TEST(SheetTextEdit, UnchangedTextIsStoredAsItWas) {
  // An odd but valid code order stays byte for byte when nothing changes, also after
  // an edit taken back.
  SheetTextEdit e = open_mtext("{\\H2.50;\\C3;a}\\Pb");
  EXPECT_FALSE(e.changed());
  EXPECT_EQ(e.contents(), "{\\H2.50;\\C3;a}\\Pb");
  ASSERT_TRUE(e.insert_utf8("c"));
  EXPECT_TRUE(e.changed());
  ASSERT_TRUE(e.undo());
  EXPECT_FALSE(e.changed());
  EXPECT_EQ(e.contents(), "{\\H2.50;\\C3;a}\\Pb");
}

TEST(SheetTextEdit, UndoTakesBackATypedRunAtOnce) {
  SheetTextEdit e = open_text("base");
  for (const char* c : {" ", "n", "e", "w"}) ASSERT_TRUE(e.insert_utf8(c));
  e.backspace(false);
  EXPECT_EQ(e.contents(), "base ne");
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.contents(), "base new");
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.contents(), "base");
  EXPECT_EQ(e.caret(), 4u);
  EXPECT_FALSE(e.undo());
  ASSERT_TRUE(e.redo());
  EXPECT_EQ(e.contents(), "base new");
  // A move ends the run: what is typed after it is a step of its own.
  e.move_home(false);
  ASSERT_TRUE(e.insert_utf8(">"));
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.contents(), "base new");
}

TEST(SheetTextEdit, SingleLineTextsAndCharactersThatCannotBeTyped) {
  SheetTextEdit t = open_text("ab");
  EXPECT_FALSE(t.new_paragraph());
  ASSERT_TRUE(t.insert(U"c\nd\r\x01"));
  EXPECT_EQ(t.contents(), "abc d ");
  // Each of CR and LF is a space: a pasted CR LF gives two.
  ASSERT_TRUE(t.insert_utf8("a\r\nb"));
  EXPECT_EQ(t.contents(), "abc d a  b");
  SheetTextEdit lines = open_mtext("x");
  ASSERT_TRUE(lines.insert_utf8("a\r\nb"));
  EXPECT_EQ(lines.contents(), "xa\\Pb");
  // The private characters that stand for preserved codes would become those codes.
  SheetTextEdit m = open_mtext("\\S1/2;");
  ASSERT_TRUE(m.insert(U"\uE000z"));
  EXPECT_EQ(m.contents(), "\\S1/2;z");
}

TEST(SheetTextEdit, RefusesTextBeyondTheLimits) {
  SheetTextEdit e = open_mtext("ab");
  EXPECT_FALSE(e.insert(std::u32string(text::kMaxEditChars, U'x')));
  EXPECT_EQ(e.contents(), "ab");
  EXPECT_FALSE(e.insert(std::u32string(text::kMaxEditParagraphs, U'\n')));
  EXPECT_TRUE(e.insert(std::u32string(text::kMaxEditChars - 2, U'x')));
  EXPECT_EQ(e.size(), text::kMaxEditChars);
}

TEST(ReplaceEditDocRange, ParagraphFormatsFollowTheChange) {
  text::MTextEditDoc d = text::parse_mtext_edit_doc("one\\P\\pxi1;two\\Pthree").doc;
  ASSERT_EQ(d.paragraphs.size(), 3u);
  // Removing the first line feed joins "two" to "one" in the first paragraph's format.
  ASSERT_TRUE(replace_edit_doc_range(d, 3, 4, U"", {}));
  ASSERT_EQ(d.paragraphs.size(), 2u);
  EXPECT_EQ(d.paragraphs[0], text::ParagraphFormat{});
  EXPECT_EQ(d.paragraphs[1].first_indent, 1.0);
  // A new line feed copies the format of the paragraph it is typed in.
  ASSERT_TRUE(replace_edit_doc_range(d, 7, 7, U"\n", {}));
  ASSERT_EQ(d.paragraphs.size(), 3u);
  EXPECT_EQ(d.paragraphs[2].first_indent, 1.0);
  EXPECT_EQ(d.formats.size(), base::utf8_to_u32(d.text).size());
}

}  // namespace
}  // namespace quodra::ui
