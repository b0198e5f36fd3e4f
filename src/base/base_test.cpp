// Value semantics of the small containers, ASCII case rules.
#include <gtest/gtest.h>

#include <string>

#include "base/ascii.h"
#include "base/box.h"
#include "base/thin_vec.h"

namespace quodra::base {
namespace {

TEST(Box, CopiesAreDeepAndCompareByValue) {
  Box<std::string> a{std::string("abc")};
  Box<std::string> b = a;
  EXPECT_EQ(a, b);
  *b += "d";
  EXPECT_EQ(*a, "abc");
  EXPECT_NE(a, b);
  a = b;
  EXPECT_EQ(*a, "abcd");
  EXPECT_NE(a.get(), b.get());
}

TEST(ThinVec, EmptyCostsOnePointerAndCopiesAreDeep) {
  static_assert(sizeof(ThinVec<std::string>) == sizeof(void*));
  ThinVec<std::string> a;
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.begin(), a.end());
  a.push_back("x");
  ThinVec<std::string> b = a;
  b.push_back("y");
  EXPECT_EQ(a.size(), 1u);
  EXPECT_EQ(b.size(), 2u);
  EXPECT_NE(a, b);
  ThinVec<std::string> c{"x"};
  EXPECT_EQ(a, c);
  // An emptied list equals one that never held anything.
  b.vec().clear();
  EXPECT_EQ(b, ThinVec<std::string>{});
  // Order counts.
  EXPECT_NE((ThinVec<std::string>{"a", "b"}), (ThinVec<std::string>{"b", "a"}));
}

TEST(Ascii, CaseFoldsAsciiLettersOnly) {
  EXPECT_TRUE(ascii_iequal("Layer-A", "LAYER-a"));
  EXPECT_FALSE(ascii_iequal("\xC3\xA9", "\xC3\x89"));  // é and É differ
  EXPECT_FALSE(ascii_iequal("ab", "abc"));
  EXPECT_EQ(ascii_to_upper("abc\xC3\xA9"), "ABC\xC3\xA9");
  EXPECT_EQ(trim_ascii("  \t x y \r\n"), "x y");
  EXPECT_EQ(trim_ascii("   "), "");
}

}  // namespace
}  // namespace quodra::base
