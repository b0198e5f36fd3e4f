/*
 * Tables of inputs and expected results pin down the caption and filter rules, multi-byte
 * characters included.
 */
#include "ui/look/name_text.h"

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

TEST(NameText, HumanizeIdentifier) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The byte strings are split after some escapes because a hex escape takes every hex digit that
  // follows: without the break, the letters 'e' and 'a' would be read as part of it.
  for (const Case& c : {Case{"plotStyle", "Plot Style"}, {"vpFreezeNew", "Vp Freeze New"}, {"ABC", "A B C"},
                        {"", ""}, {"x", "X"}, {"ltscale", "Ltscale"}, {"centerX", "Center X"},
                        {"\xC3\x9F" "e\xC3\x91" "a", "SSe \xC3\x91" "a"},  // ßeÑa: "ß" maps to two letters
                        {"\xC3\xA9t\xC3\x89", "\xC3\x89t \xC3\x89"}})  // étÉ
    EXPECT_EQ(humanize_identifier(c.in), c.out) << c.in;
}

TEST(NameText, WildcardMatch) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  const Case cases[] = {
      {"wall", "exterior_wall_2", true},  // no wildcard: contains
      {"wall*", "exterior_wall_2", false},
      {"*wall*", "exterior_wall_2", true},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "abbc", false},
      {"*", "", true},
      {"*", "anything", true},
      {"", "anything", true},
      {"a*b*c", "aXbYbZc", true},  // backs up to the latest '*'
      {"a*b", "aXbY", false},
      {"w**", "w", true},
      {"?", "\xC3\xA9", false},  // '?' is one byte
      {"??", "\xC3\xA9", true},
      {"Wall", "wall", false},  // case-sensitive
  };
  // Streams the pattern and text so a failure names its row, since the loop reports the same
  // source line for all.
  for (const Case& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

}  // namespace
}  // namespace quodra::ui
