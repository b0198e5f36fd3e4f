// Find and replace inside one text: counting, case folding, whole words, replaced ranges.
#include "text/text_match.h"

#include <gtest/gtest.h>

namespace quodra::text {
namespace {

TEST(TextMatch, CountsAndReplacements) {
  struct Case {
    const char* source;
    const char* find;
    const char* replace;
    bool match_case;
    bool whole_word;
    const char* want;
    std::uint64_t count;
  };
  const Case cases[] = {
      {"abc", "", "x", false, true, "abc", 0},
      {"aaa", "aa", "b", true, false, "ba", 1},  // resumes after the occurrence, not inside it
      {"cat Cat", "Cat", "dog", true, false, "cat dog", 1},
      {"cat Cat", "CAT", "dog", false, false, "dog dog", 2},
      {"concat cat", "cat", "dog", false, true, "concat dog", 1},
      {"cat_1", "cat", "dog", false, true, "dog_1", 1},  // the underscore is no word character
      {"cats cat1", "cat", "dog", false, true, "cats cat1", 0},
      {"cat", "cat", "dog", false, true, "dog", 1},  // both ends of the text are boundaries
      {"a cat, a cat", "cat", "", false, false, "a , a ", 2},
      {"l\u00e9t L\u00c9T", "L\u00c9T", "x", false, true, "x x", 2},
      {"\u00e9t\u00e9", "t", "x", false, true, "\u00e9t\u00e9", 0},  // letters beyond ASCII are word characters
      {"\u03c3 \u03c2 \u03a3", "\u03c3", "s", false, false, "s s s", 3},
      {"\u0130x", "i", "j", false, false, "jx", 1},  // the whole source character is replaced
      {"one\\Ptwo", "p", "-", false, false, "one\\-two", 1},  // formatting codes are characters
      {"\u0130", "\u0307", "", false, false, "", 1},
  };
  for (const Case& c : cases) {
    auto [text, count] = find_replace_in_text(c.source, c.find, c.replace, c.match_case, c.whole_word);
    EXPECT_EQ(text, c.want) << c.source << " / " << c.find;
    EXPECT_EQ(count, c.count) << c.source << " / " << c.find;
  }
}

TEST(TextMatch, FoldingIsTheFullLowerCaseWithOneSigma) {
  EXPECT_EQ(fold_case("AbC \u0130 \u03a3\u03c2"), "abc i\u0307 \u03c3\u03c3");
  EXPECT_TRUE(is_word_char(U'\u00aa'));
  EXPECT_TRUE(is_word_char(U'\u00b2'));
  EXPECT_FALSE(is_word_char(U'_'));
  EXPECT_FALSE(is_word_char(U'\u00a9'));
}

TEST(TextMatch, InvalidBytesStayAsTheyWere) {
  const std::string source = "x\xff" "cat\xc3";
  auto [text, count] = find_replace_in_text(source, "CAT", "dog", false, false);
  EXPECT_EQ(text, "x\xff" "dog\xc3");
  EXPECT_EQ(count, 1u);
}

}  // namespace
}  // namespace quodra::text
