#include "ui/look/name_text.h"

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

TEST(NameText, UpperFirst) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Only the first character changes; a later capital gets no blank before it.
  for (const Case& c : {Case{"plotStyle", "PlotStyle"}, {"aX", "AX"}, {"ltscale", "Ltscale"}, {"ABC", "ABC"},
                        {"", ""}, {"x", "X"}, {"\xC3\xB1" "and\xC3\xBA", "\xC3\x91" "and\xC3\xBA"},  // ñandú
                        {"\xC3\x9F" "e", "SSe"}})  // ß
    EXPECT_EQ(upper_first(c.in), c.out) << c.in;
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
  for (const Case& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

}  // namespace
}  // namespace quodra::ui
