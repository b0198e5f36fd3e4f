// Parameter expressions: values, syntax errors and limits, names and renaming.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "constraints/expr.h"

namespace quodra::constraints {
namespace {

// Exercises the expression functions through their public interface, with a table of texts and
// expected results, then the depth limit, name resolution with its cache, and the text helpers.
// Errors are compared by their full message, so a change of wording in ExprError::message shows up
// here.
TEST(Expressions, EvaluateOrGiveTheirError) {
  struct Case {
    std::string text;
    double value;          // when error is empty
    std::string error;
  };
  // The last three entries sit at the limits: 1025 characters is one over the length allowed, and
  // 64 parentheses are one too many because the outer sum takes a level as well.
  const std::vector<Case> cases = {
      {"-(-3)", 3, ""}, {"2*-3", -6, ""}, {"2-3-4", -5, ""}, {"2/4/2", 0.25, ""}, {"2e+3", 2000, ""},
      {".5 + 5.", 5.5, ""}, {"PI", 3.141592653589793, ""}, {"(1+2)*3", 9, ""},
      {"", 0, "syntax error: empty expression"}, {"   ", 0, "syntax error: empty expression"},
      {"2 +", 0, "syntax error: unexpected end"}, {"(1+2", 0, "syntax error: missing `)`"},
      {"1.2.3", 0, "syntax error: bad number `1.2.3`"}, {"2e", 0, "syntax error: unexpected `e`"},
      {"3 4", 0, "syntax error: unexpected `4`"}, {"2 # x", 0, "syntax error: unexpected `# x`"},
      {"2 * #", 0, "syntax error: unexpected `#`"}, {"10/(1-1)", 0, "division by zero"},
      {"1e308*10", 0, "result is not a finite number"}, {"1e999", 0, "result is not a finite number"},
      {"pi2", 0, "unknown parameter `pi2`"}, {std::string(1025, '1'), 0, "expression too long or too deeply nested"},
      {std::string(64, '(') + "1" + std::string(64, ')'), 0, "expression too long or too deeply nested"},
      {std::string(63, '(') + "1" + std::string(63, ')'), 1, ""},
  };
  for (const Case& c : cases) {
    // A new environment for each case keeps cached values apart and leaves every parameter name
    // undefined.
    ParamEnv env;
    auto v = evaluate_expression(env, c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(v) << c.text << ": " << v.error().message();
      EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
    } else {
      ASSERT_FALSE(v) << c.text;
      EXPECT_EQ(v.error().message(), c.error) << c.text;
    }
  }
}

TEST(Expressions, OperandChainsAreBoundedByTreeDepth) {
  ParamEnv env;
  std::string ones = "1";
  // Adds 63 operators to the first operand. They group to the left, so the tree has 63 operator
  // levels and one leaf level, exactly the 64 allowed.
  for (int i = 1; i < 64; ++i) ones += "+1";
  EXPECT_EQ(evaluate_expression(env, ones).value_or(0), 64);
  EXPECT_FALSE(evaluate_expression(env, ones + "+1"));
}

TEST(Expressions, NamesResolveThroughTheEnvironmentAndCyclesAreCaught) {
  ParamEnv env;
  set_parameter_expression(env, "w", "4");
  set_parameter_expression(env, "h", "w * 2");
  // Evaluates h as 8 and w as 4, and leaves both in the cache that the next redefinition has to
  // empty.
  EXPECT_EQ(evaluate_expression(env, "h + w").value_or(0), 12);
  set_parameter_expression(env, "w", "h");  // empties the cache: w → h → w
  auto cyc = parameter_value(env, "w");
  ASSERT_FALSE(cyc);
  // The error names the parameter that was met a second time, which is the one the evaluation
  // began with: w leads to h, and h back to w.
  EXPECT_EQ(cyc.error().message(), "parameter `w` refers to itself");
  set_parameter_expression(env, "a", "a+1");
  EXPECT_EQ(parameter_value(env, "a").error().message(), "parameter `a` refers to itself");
}

TEST(Expressions, NameChecksRenamingAndNumberText) {
  EXPECT_TRUE(is_valid_parameter_name("_d1"));
  // `pI` is refused as the constant in another letter case, and `é` because its bytes are not
  // ASCII letters.
  for (const char* bad : {"", "1d", "pI", "a-b", "é"}) EXPECT_FALSE(is_valid_parameter_name(bad)) << bad;
  EXPECT_FALSE(is_valid_parameter_name(std::string(65, 'a')));
  // `w2` stays as it is because whole tokens are compared, not substrings.
  EXPECT_EQ(rename_in_expression("w*2 + w2", "w", "width"), "width*2 + w2");
  auto tree = parse_expression("b + a*b - c");
  ASSERT_TRUE(tree);
  EXPECT_EQ(expression_names(**tree), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(format_expr_number(12.5), "12.5");
  EXPECT_EQ(format_expr_number(100), "100");
  EXPECT_EQ(format_expr_number(0.1234567), "0.123457");
  // Rounds to -0.000000, is trimmed to `-0`, and then loses its sign.
  EXPECT_EQ(format_expr_number(-0.0000001), "0");
}

}  // namespace
}  // namespace quodra::constraints
