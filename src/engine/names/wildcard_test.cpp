// Wildcard patterns: the three wildcards, Unicode case folding and the length caps.
#include <gtest/gtest.h>

#include <string>

#include <unicode/locid.h>

#include "engine/names/wildcard.h"

namespace quodra::engine {
namespace {

TEST(Wildcard, Patterns) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"a*", "ABC", true},  {"a*", "a", true},    {"*", "", true},      {"", "", true},     {"", "a", false},
      {"?", "é", true},     {"?", "ab", false},   {"#", "7", true},     {"#", "x", false},  {"#", "#", false},
      {"A#", "a1", true},   {"*b*", "abc", true}, {"a*c", "ab", false}, {"ÄB", "äb", true}, {"*x*y", "axbxcy", true},
      {"la*er", "LAYER", true}, {"**", "x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
  {
    // Letter case is Unicode's own, whatever the user's locale: a Turkish one would lower
    // I to a dotless i.
    const icu::Locale before = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
    EXPECT_TRUE(wildcard_match("i*", "ITEM"));
    icu::Locale::setDefault(before, status);
  }

  std::string long_text(4999, 'a');
  long_text += 'x';
  EXPECT_FALSE(wildcard_match("*x", long_text));
  long_text[4095] = 'x';
  EXPECT_TRUE(wildcard_match("*x", long_text));
  std::string long_pattern(1024, '?');
  EXPECT_TRUE(wildcard_match(long_pattern + "zzz", std::string(1024, 'q')));
}

}  // namespace
}  // namespace quodra::engine
