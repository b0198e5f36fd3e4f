// Trimming blanks and byte-order marks.
#include "base/text_trim.h"

#include <gtest/gtest.h>

namespace quodra::base {
namespace {

TEST(TrimSpaceAndBom, Cases) {
  struct Case {
    std::string_view in, out;
  };
  // U+200B and U+180E stay because they lack White_Space, and \xFF because it decodes as U+FFFD.
  // Literals are split before "a", which a hex escape would otherwise swallow as another digit.
  const Case cases[] = {
      {"", ""},
      {" \t\r\n\xC2\xA0\xE3\x80\x80\xEF\xBB\xBF", ""},
      {" a ", "a"},
      {"\xE3\x80\x80" "a b\xE2\x81\x9F", "a b"},
      {"\xEF\xBB\xBF" "a\xEF\xBB\xBF", "a"},
      {"\xC2\xA0" "a\xC2\xA0", "a"},
      {"\xC2\x85" "a\xC2\x85", "\xC2\x85" "a\xC2\x85"},
      {"\xC2\x85", "\xC2\x85"},
      {"\xE2\x80\x8B" "a\xE1\xA0\x8E", "\xE2\x80\x8B" "a\xE1\xA0\x8E"},
      {"  \xC3\xA9", "\xC3\xA9"},
      {" \xFF ", "\xFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(trim_space_and_bom(c.in), c.out) << c.in;
  // Comparing data() shows that an all-blank input yields an empty view into its own bytes.
  const std::string_view blank = "   ";
  EXPECT_EQ(trim_space_and_bom(blank).data(), blank.data());
}

}  // namespace
}  // namespace quodra::base
