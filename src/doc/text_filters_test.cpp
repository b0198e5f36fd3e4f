// Tests of the name and description text filters.
#include "doc/text_filters.h"

#include <gtest/gtest.h>

namespace quodra::doc {
namespace {

TEST(TextFilters, PrintablePrefixCountsOnlyTakenCharacters) {
  EXPECT_EQ(printable_prefix("a\tb\nc\u0085d", 100), "abcd");
  EXPECT_EQ(printable_text_with_newlines("a\tb\nc\u0085d", 100), "ab\ncd");
  EXPECT_EQ(printable_prefix("ABCDE", 3), "ABC");
  EXPECT_EQ(printable_prefix("ABCDE", 0), "");
  EXPECT_EQ(printable_prefix(std::string(150, '\x01') + "hello", 5), "hello");
  // Characters, not bytes: two-byte and four-byte letters count once each.
  EXPECT_EQ(printable_prefix("\u00e9\U0001F600xyz", 2), "\u00e9\U0001F600");
  EXPECT_EQ(printable_text_with_newlines("a\nb\nc", 3), "a\nb");
  // A cut never splits a character, and invalid bytes come out as U+FFFD.
  EXPECT_EQ(printable_prefix("a\xff\xc3", 3), "a\uFFFD\uFFFD");
}

TEST(TextFilters, ControlCharactersBecomeSpaces) {
  // C0, DEL and C1 each become one space; other characters, multi-byte ones too, stay.
  EXPECT_EQ(control_chars_to_spaces("a\tb\r\nc\x7f\u0085\u009f\u00a0\u00e9"), "a b  c   \u00a0\u00e9");
  EXPECT_EQ(control_chars_to_spaces("bad\xff"), "bad\ufffd");
}

TEST(TextFilters, CompactTextDropsWhiteSpaceAndSeparators) {
  EXPECT_EQ(compact_text("A4 - Portrait"), "A4Portrait");
  EXPECT_EQ(compact_text("ISO\u00a0A4_(210\u3000x\t297)"), "ISOA4(210x297)");
  EXPECT_EQ(compact_text(""), "");
}

TEST(TextFilters, NameMatchKeyLowersAndDropsSeparators) {
  EXPECT_EQ(name_match_key("Total Runout"), "totalrunout");
  EXPECT_EQ(name_match_key("ext-Line_Color"), "extlinecolor");
  EXPECT_EQ(name_match_key("a\tB"), "a\tb");
  // Full Unicode lower case; U+0130 maps to two characters.
  EXPECT_EQ(name_match_key("\u00c9T\u00c9 \u0130"), "\u00e9t\u00e9i\u0307");
}

TEST(TextFilters, TextBeforeBar) {
  EXPECT_EQ(text_before_bar("A|B|C"), "A");
  EXPECT_EQ(text_before_bar("no bar"), "no bar");
  EXPECT_EQ(text_before_bar("|x"), "");
  EXPECT_EQ(text_before_bar(""), "");
}

}  // namespace
}  // namespace quodra::doc
