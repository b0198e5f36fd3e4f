// MText inline codes: styles, groups, stacks, font switches and plain text.
#include "text/mtext_codes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "text/font_catalog.h"

namespace quodra::text {
namespace {

// The height differs from the MTextStyle default of 1.0, so a result built on a default style
// instead of the base would show.
MTextStyle base_style() {
  MTextStyle s;
  s.height = 2.0;
  return s;
}

// Both piece types have a style index, so one generic visitor reads it. A wrong entry kind or an
// index out of range throws, which fails the test instead of reading past the end.
const MTextStyle& style_of(const MTextCodes& c, std::size_t entry, std::size_t piece) {
  const auto& word = std::get<WordEntry>(c.entries.at(entry));
  const std::size_t idx =
      std::visit([](const auto& p) { return p.style; }, word.pieces.at(piece));
  return c.styles.at(idx);
}

TEST(MTextCodes, WordsSpacesAndPieces) {
  const MTextCodes a = read_mtext_codes("ab\\H2;cd", base_style());
  ASSERT_EQ(a.entries.size(), 1u);
  EXPECT_EQ(std::get<WordEntry>(a.entries[0]).pieces.size(), 2u);
  EXPECT_EQ(style_of(a, 0, 1).height, 2.0);
  const MTextCodes b = read_mtext_codes("ab cd", base_style());
  ASSERT_EQ(b.entries.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<SpaceEntry>(b.entries[1]));
  // One mark for each of the four letters and one for the blank.
  EXPECT_EQ(b.marks.size(), 5u);
}

TEST(MTextCodes, GroupsRestoreTheStyle) {
  // The factor scales the base height 2.0 to 1.0 within the braces. No blank comes between, so
  // both parts are pieces of one word.
  const MTextCodes c = read_mtext_codes("{\\H0.5x;ab}cd", base_style());
  ASSERT_EQ(c.entries.size(), 1u);
  EXPECT_EQ(style_of(c, 0, 0).height, 1.0);
  EXPECT_EQ(style_of(c, 0, 1).height, 2.0);
  const MTextCodes stray = read_mtext_codes("}a", base_style());
  EXPECT_EQ(style_of(stray, 0, 0).height, 2.0);
  std::string deep(300, '{');
  deep += "\\H3;a";
  deep += std::string(300, '}');
  deep += "b";
  const MTextCodes d = read_mtext_codes(deep, base_style());
  // Only 256 levels saved the style: the last 256 closings restore base, 'b' sees the base.
  EXPECT_EQ(style_of(d, 0, 1).height, 2.0);
}

TEST(MTextCodes, NumericCodesAcceptOnlyTheirRanges) {
  // The widths 0.005 and 150 and the angles 85 and -85 lie outside the open ranges, so the base
  // values 1 and 0 must remain.
  struct Case { const char* code; double width; double oblique_deg; };
  for (const Case& c : {Case{"\\W0.8x;a", 0.8, 0}, Case{"\\W0.8;a", 0.8, 0}, Case{"\\W0.005;a", 1, 0},
                        Case{"\\W150;a", 1, 0}, Case{"\\Q85;a", 1, 0}, Case{"\\Q-85;a", 1, 0},
                        Case{"\\Q30;a", 1, 30}}) {
    const MTextCodes m = read_mtext_codes(c.code, base_style());
    EXPECT_DOUBLE_EQ(style_of(m, 0, 0).width_factor, c.width) << c.code;
    EXPECT_NEAR(style_of(m, 0, 0).oblique, c.oblique_deg * 3.141592653589793 / 180, 1e-12) << c.code;
  }
  // Where a case has two codes, the first sets a colour and the second is the one under test: 256
  // and 0 clear it, while -1 and 70000 are refused and leave index 5. 16777217 is 0x1000001, whose
  // low 24 bits are 1.
  struct Colour { const char* code; MTextColour want; };
  for (const Colour& c : {Colour{"\\C1;\\C256;a", std::monostate{}}, Colour{"\\C3;\\C0;a", std::monostate{}},
                          Colour{"\\C5;\\C-1;a", ColourIndex{5}}, Colour{"\\C5;\\C70000;a", ColourIndex{5}},
                          Colour{"\\c16777217;a", TrueColour{1}}, Colour{"\\C+7;a", ColourIndex{7}}})
    EXPECT_EQ(style_of(read_mtext_codes(c.code, base_style()), 0, 0).colour, c.want) << c.code;
  // Refused values keep the base alignment 1: 3 is above the range, and a lone '+' has no digits.
  EXPECT_EQ(style_of(read_mtext_codes("\\A3;a", base_style()), 0, 0).stack_alignment, 1);
  EXPECT_EQ(style_of(read_mtext_codes("\\A+;a", base_style()), 0, 0).stack_alignment, 1);
  EXPECT_EQ(style_of(read_mtext_codes("\\A+2;a", base_style()), 0, 0).stack_alignment, 2);
}

TEST(MTextCodes, Stacks) {
  // The second case escapes its first '/', so the split falls at the next one; the last case has
  // no separator and reports '/'.
  struct Case { const char* in; std::u32string upper, lower; char32_t sep; };
  for (const Case& c : {Case{"\\S1#2;", U"1", U"2", '#'}, Case{"\\S1\\/2/3;", U"1/2", U"3", '/'},
                        Case{"\\Sx^;", U"x", U"", '^'}, Case{"\\Sab;", U"ab", U"", '/'}}) {
    const MTextCodes m = read_mtext_codes(c.in, base_style());
    ASSERT_EQ(m.entries.size(), 1u) << c.in;
    const auto& s = std::get<StackPiece>(std::get<WordEntry>(m.entries[0]).pieces[0]);
    EXPECT_EQ(s.upper, c.upper) << c.in;
    EXPECT_EQ(s.lower, c.lower) << c.in;
    EXPECT_EQ(s.separator, c.sep) << c.in;
  }
  const MTextCodes digit = read_mtext_codes("1\\S1/2;", base_style());
  EXPECT_EQ(std::get<WordEntry>(digit.entries[0]).pieces.size(), 2u);  // one word
}

TEST(MTextCodes, EndsOfContentsAndUnknownCodes) {
  EXPECT_TRUE(read_mtext_codes("ab\\", base_style()).entries.size() == 1);
  const MTextCodes m = read_mtext_codes("ab\\Zrest without semicolon", base_style());
  ASSERT_EQ(m.entries.size(), 1u);
  // Without a ';' the unknown code takes the rest of the contents, so its CodeMark is the last
  // mark.
  EXPECT_TRUE(std::holds_alternative<CodeMark>(m.marks.back()));
  const MTextCodes breaks = read_mtext_codes("a\\Pb\nc\\Nd\r", base_style());
  // Four one-letter words and three breaks; the final '\r' adds no entry.
  EXPECT_EQ(breaks.entries.size(), 7u);
}

TEST(MTextCodes, FontSwitches) {
  MTextStyle base = base_style();
  // Only b1 has an effect here: i0 is not i1 and c0 is not looked at, so the bold face is
  // expected.
  const MTextCodes m = read_mtext_codes("\\fDejaVu Sans|b1|i0|c0;a\\f|b1;b\\fNo Such Family;c", base);
  ASSERT_EQ(m.entries.size(), 1u);
  const auto bold = find_font("DejaVu Sans Bold");
  ASSERT_TRUE(style_of(m, 0, 0).font);
  EXPECT_TRUE(*style_of(m, 0, 0).font == *bold);
  // The empty family is ignored, so "b" joins "a" in the bold piece.
  ASSERT_EQ(std::get<WordEntry>(m.entries[0]).pieces.size(), 2u);
  EXPECT_FALSE(style_of(m, 0, 1).font);  // not found: the stroke font
  const MTextCodes plain = read_mtext_codes("\\fDejaVu Serif;x", base);
  EXPECT_TRUE(*style_of(plain, 0, 0).font == *find_font("DejaVu Serif"));
}

TEST(MTextCodes, StyleListIsBounded) {
  std::string many;
  // The base style takes one place, so 99999 codes append a style and the last six are dropped;
  // the letter is still read.
  for (int i = 0; i < 100005; ++i) many += "\\L";
  many += "a";
  const MTextCodes m = read_mtext_codes(many, base_style());
  EXPECT_EQ(m.styles.size(), kMaxMTextStyles);
}

TEST(MTextPlainText, Readings) {
  struct Case { const char* in; const char* out; };
  for (const Case& c : {Case{"1\\S1/2;", "1 1/2"}, Case{"\\S3^;", "3"}, Case{"\\H2.5;Hi\\PThere", "Hi\nThere"},
                        Case{"a\\~b", "a b"}, Case{"{\\C1;red}\\\\x", "red\\x"}, Case{"\\Lab\\l", "ab"},
                        Case{"x\\", "x"}, Case{"x\\fArial", "x"}, Case{"\\S1#2;", "1/2"}})
    EXPECT_EQ(mtext_to_plain_text(c.in), c.out) << c.in;
}

TEST(MTextCodes, Numbers) {
  EXPECT_TRUE(parse_code_number(U" 2.5e1 ").ok);
  EXPECT_EQ(parse_code_number(U"2.5e1").value, 25.0);
  // from_chars accepts "inf", so this result rests on the finiteness check; "abc" already fails in
  // from_chars and reports 0.0.
  EXPECT_FALSE(parse_code_number(U"inf").ok);
  EXPECT_FALSE(parse_code_number(U"abc").ok);
  EXPECT_EQ(parse_code_number(U"abc").value, 0.0);
  // The argument starts after the backslash and the letter; the ';' is at index 4, so reading goes
  // on at 5.
  const auto [arg, next] = read_code_argument(U"\\H12;x", 2);
  EXPECT_EQ(arg, U"12");
  EXPECT_EQ(next, 5u);
  EXPECT_EQ(read_code_argument(U"ab", 5).second, 5u);
}

}  // namespace
}  // namespace quodra::text
