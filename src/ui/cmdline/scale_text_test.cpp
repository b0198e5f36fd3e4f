/*
 * Runs parse_scale_text over a table of texts, where nullopt marks those that must be refused.
 */
#include "ui/cmdline/scale_text.h"

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

TEST(ScaleText, RatiosAndFactors) {
  struct Case {
    std::string_view text;
    std::optional<double> factor;
  };
  // "2 x" is refused because the blank left after dropping the x is not trimmed again.
  const Case cases[] = {
      {"1:50", 0.02},  {"1/50", 0.02},       {" 2 : 1 ", 2.0},    {"2x", 2.0},         {"2X", 2.0},
      {"2xx", 2.0},    {"0.5", 0.5},         {"2 x", std::nullopt}, {"0", std::nullopt}, {"-1", std::nullopt},
      {"1:0", std::nullopt}, {"0:1", std::nullopt}, {"1:2:3", std::nullopt}, {"", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt}, {"x", std::nullopt}, {"1:", std::nullopt},
      {" 0.02x ", 0.02}, {"abc", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<double> got = parse_scale_text(c.text);
    // This must be an ASSERT: after a mismatch the code below would dereference an empty expected
    // factor.
    ASSERT_EQ(got.has_value(), c.factor.has_value()) << '"' << c.text << '"';
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.factor) << '"' << c.text << '"';
    }
  }
}

}  // namespace
}  // namespace quodra::ui
