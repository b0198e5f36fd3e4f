// UTF-8 checks, decoding and repair at the edges where the copies used to disagree:
// overlong forms, surrogates, truncated sequences and the ASCII fast path's boundary.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/utf8.h"

namespace quodra::base {
namespace {

const std::string kAscii40(40, 'a');

TEST(Utf8, FirstInvalidSequence) {
  const struct {
    std::string bytes;
    std::optional<std::size_t> bad;
  } cases[] = {
      {"", std::nullopt},
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", std::nullopt},  // a, é, €, U+1F600
      {"\xC0\xAF", 0},                                          // overlong '/'
      {"x\xED\xA0\x80", 1},                                     // a surrogate
      {"\xF4\x90\x80\x80", 0},                                  // past U+10FFFF
      {"ab\xE2\x82", 2},                                        // truncated at the end
      {"\x80", 0},                                              // stray continuation byte
      {kAscii40 + "\xFF", 40},                                  // after the 32-byte run
  };
  for (const auto& c : cases) {
    EXPECT_EQ(first_invalid_utf8(c.bytes), c.bad) << c.bytes;
    EXPECT_EQ(is_valid_utf8(c.bytes), !c.bad) << c.bytes;
  }
  EXPECT_TRUE(is_ascii(kAscii40));
  EXPECT_FALSE(is_ascii(kAscii40 + "\xC3\xA9"));
}

TEST(Utf8, RepairReplacesEachMaximalIllFormedPrefixOnce) {
  const struct {
    std::string bytes, repaired;
  } cases[] = {
      {"a\xE2\x82z", "a\uFFFDz"},                        // one U+FFFD for a cut sequence
      {"\xE0\x80\x80", "\uFFFD\uFFFD\uFFFD"},            // E0 80 is no prefix of anything
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // nor is ED A0 (a surrogate)
      {"\xF0\x9F\x98", "\uFFFD"},
      {"\xC3\xA9\xFF" + kAscii40, "\xC3\xA9\uFFFD" + kAscii40},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_lossy(c.bytes), c.repaired) << c.bytes;
    // Decoding steps over the same units that repair replaces.
    EXPECT_EQ(u32_to_utf8(utf8_to_u32(c.bytes)), c.repaired) << c.bytes;
  }
  std::size_t i = 1;
  EXPECT_EQ(next_code_point("a\xE2\x82\xAC", i), U'\u20AC');
  EXPECT_EQ(i, 4u);
  EXPECT_EQ(u32_to_utf8(std::u32string{U'a', char32_t(0xD800), char32_t(0x110000)}), "a\uFFFD\uFFFD");
}

TEST(Utf8, TrimAndCut) {
  EXPECT_EQ(trim_unicode("\u3000\t a b\u00A0\u2029\n"), "a b");
  EXPECT_EQ(trim_unicode(" \u2000 "), "");
  // Ill-formed bytes are never white space, not even an overlong blank or a cut one.
  EXPECT_EQ(trim_unicode(" \xC0\xA0 "), "\xC0\xA0");
  EXPECT_EQ(trim_unicode("a\x80\x80\x80\x80 "), "a\x80\x80\x80\x80");
  EXPECT_EQ(trim_unicode("\xE3\x80 x"), "\xE3\x80 x");

  EXPECT_EQ(first_chars("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 3), "a\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(first_chars("ab", 5), "ab");
  EXPECT_EQ(first_chars("\xFF\xFFz", 2), "\xFF\xFF");
  EXPECT_EQ(first_chars("abc", 0), "");
}

TEST(Utf8, SplitFirstWord) {
  struct Case {
    std::string_view text, word, rest;
  };
  const Case cases[] = {
      {"", "", ""},
      {"  saveas  ", "saveas", ""},
      {"\u3000menubar 1 ", "menubar", "1"},
      {"saveas  my  plan.dwg\t", "saveas", "my  plan.dwg"},
      {"a\xC0\xA0" "b c", "a\xC0\xA0" "b", "c"},  // an overlong blank is no blank
  };
  for (const Case& c : cases) {
    const FirstWord split = split_first_word(c.text);
    EXPECT_EQ(split.word, c.word) << c.text;
    EXPECT_EQ(split.rest, c.rest) << c.text;
  }
}

}  // namespace
}  // namespace quodra::base
