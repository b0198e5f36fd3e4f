// Percent codes, stroke-font widths and the stroke layout of single-line text.
#include "text/text_codes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "text/unicode.h"

namespace quodra::text {
namespace {

// Checks percent-code decoding, the source range of each item, stroke widths and the finished
// layout against worked numbers. Most cases use height 6 and width factor 1, where A is 4 wide and
// the gap after a letter is 1.6. The helper drops the underline and overline states, so the
// underline is checked through the layout.
std::u32string decoded(std::string_view s) {
  std::u32string out;
  for (const CodedChar& c : decode_text_codes(s)) out.push_back(c.ch);
  return out;
}

TEST(TextCodes, PercentCodes) {
  struct Case { const char* in; std::u32string out; };
  // A numeric code takes exactly three digits, so %%1234 is character 123, the left brace,
  // followed by a plain 4.
  for (const Case& c : {Case{"%%c25", U"\u230025"}, Case{"%%C", U"\u2300"}, Case{"%%065", U"A"},
                        Case{"%%1234", U"{4"}, Case{"%%x", U"%%x"}, Case{"ab%%", U"ab%%"},
                        Case{"%%%", U"%"}, Case{"%%%%", U"%%"}, Case{"%%d%%p", U"\u00b0\u00b1"},
                        Case{"%%uA", U"A"}})
    EXPECT_EQ(decoded(c.in), c.out) << c.in;
}

TEST(TextCodes, SourcesOfCodesAndSwitches) {
  const auto items = decode_text_codes_with_sources("%%dC%%u");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].ch, 0xB0u);
  EXPECT_EQ(items[0].start, 0u);
  EXPECT_EQ(items[0].end, 3u);
  EXPECT_EQ(items[1].ch, U'C');
  EXPECT_EQ(items[2].ch, kSwitchItem);
  // The two codes take three characters each and the C one, so the last range ends at 7.
  EXPECT_EQ(items[2].end, 7u);
}

TEST(TextCodes, StrokeWidth) {
  EXPECT_DOUBLE_EQ(text_width("A", 6.0, 1.0), 4.0);
  EXPECT_EQ(text_width("", 6.0, 1.0), 0.0);
  EXPECT_EQ(text_width("\u200b\u200b", 6.0, 1.0), 0.0);
  EXPECT_NEAR(text_width("AB", 6.0, 1.0), 9.6, 1e-12);
}

TEST(TextCodes, UnderlineRunsStopWhereTheSwitchIs) {
  const TextOutlines t = layout_stroke_text("%%uAB%%uC", 6.0, 1.0, 0.0);
  std::vector<Path> lines;
  // The underline lies 0.2 of the height below the baseline, here at -1.2.
  for (const Path& p : t.strokes)
    if (p.size() == 2 && std::fabs(p[0].y + 1.2) < 1e-12 && std::fabs(p[1].y + 1.2) < 1e-12) lines.push_back(p);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0][0].x, 0.0);
  // Two letters of 4 and two gaps of 1.6 make 11.2; an underline still open at the end stops at
  // 9.6, without the last gap.
  EXPECT_NEAR(lines[0][1].x, 11.2, 1e-12);  // start of C
  const TextOutlines open = layout_stroke_text("%%uAB", 6.0, 1.0, 0.0);
  EXPECT_NEAR(open.strokes.back()[1].x, open.advance, 1e-12);
  EXPECT_NEAR(open.advance, 9.6, 1e-12);
}

TEST(TextCodes, BadParametersAreReplaced) {
  const TextOutlines a = layout_stroke_text("A", 0.0, 0.0, 0.0);
  const TextOutlines b = layout_stroke_text("A", 1.0, 1.0, 0.0);
  EXPECT_EQ(a.strokes, b.strokes);
  // The tangent of 89.9 degrees is about 573 and is clamped to 10, so the apex at height 6 moves
  // from x 2 to 62.
  const TextOutlines slanted = layout_stroke_text("A", 6.0, 1.0, 89.9 * 3.14159265358979 / 180.0);
  EXPECT_NEAR(slanted.strokes[0][1].x, 2.0 + 10.0 * 6.0, 1e-9);  // apex sheared 10:1
}

TEST(TextCodes, MissingGlyphsBecomeBoxes) {
  const TextOutlines t = layout_stroke_text("\ue001", 6.0, 1.0, 0.0);
  ASSERT_EQ(t.strokes.size(), 1u);
  EXPECT_EQ(t.strokes[0].size(), 5u);
  EXPECT_NEAR(t.advance, 5.6 - 1.6, 1e-12);
}

}  // namespace
}  // namespace quodra::text
