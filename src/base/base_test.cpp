// Value semantics of the small containers, ASCII case rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <nlohmann/json.hpp>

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

TEST(Ascii, LookupsGiveTheFirstMatchIgnoringAsciiCase) {
  const std::vector<std::string> styles{"Normal", "DASHED", "dashed", "\xC3\x89t"};
  EXPECT_EQ(find_named_ci(styles, "dashed"), 1u);  // the first of two matches
  EXPECT_EQ(find_named_ci(styles, "\xC3\xA9t"), std::nullopt);  // accented letters are not folded
  EXPECT_EQ(find_named_ci(styles, "Dash"), std::nullopt);

  const std::vector<std::string> names{"xref", "XREF|Layer1", "xre", "Other", "xref|Walls", "xref|"};
  std::vector<std::string> found;
  for (auto it = find_prefixed_ci(names.begin(), names.end(), "xref|"); it != names.end();
       it = find_prefixed_ci(std::next(it), names.end(), "xref|"))
    found.push_back(*it);
  EXPECT_EQ(found, (std::vector<std::string>{"XREF|Layer1", "xref|Walls", "xref|"}));
  // A prefix that ends inside a character of the name does not match it.
  const std::vector<std::string> accented{"A\xC3\xA9"};
  EXPECT_EQ(find_prefixed_ci(accented.begin(), accented.end(), "a\xC3"), accented.end());
  EXPECT_EQ(find_prefixed_ci(accented.begin(), accented.end(), "a"), accented.begin());
}

}  // namespace
}  // namespace quodra::base

#include "base/json_parse.h"

namespace quodra::base {
namespace {

TEST(ParseJson, KeepsKeyOrderAndLimitsNesting) {
  auto ok = parse_json(R"({"b": 1, "a": [true, null, "x"]})");
  ASSERT_TRUE(ok.has_value()) << ok.error();
  EXPECT_EQ(ok->begin().key(), "b");
  EXPECT_EQ(ok->dump(), R"({"b":1,"a":[true,null,"x"]})");

  std::string deep(129, '[');
  deep += std::string(129, ']');
  auto too_deep = parse_json(deep);
  ASSERT_FALSE(too_deep.has_value());
  EXPECT_EQ(too_deep.error(), "JSON nests deeper than 128 levels");
  EXPECT_TRUE(parse_json(std::string(128, '[') + std::string(128, ']')).has_value());

  // A hostile million-deep text fails quickly instead of exhausting the stack.
  std::string huge(1'000'000, '[');
  EXPECT_FALSE(parse_json(huge).has_value());

  auto bad = parse_json(R"({"a": })");
  ASSERT_FALSE(bad.has_value());
  EXPECT_NE(bad.error().find("invalid JSON at byte"), std::string::npos) << bad.error();
}

}  // namespace
}  // namespace quodra::base
