/*
 * Checks the conversions by the types held in memory and by the dumped text, where a whole double
 * still shows its fraction, as in 1.0.
 */
#include "ui/shell/json_values.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quodra::ui {
namespace {

using Json = nlohmann::json;
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(JsonValues, CloneWritesNonFiniteNumbersAsNull) {
  Json v = {{"a", kInf}, {"b", {1, -2, 2.5, std::nan("")}}, {"c", "x"}};
  Json c = clone_json_value(v);
  EXPECT_TRUE(c["a"].is_null());
  EXPECT_EQ(c["b"].dump(), "[1,-2,2.5,null]");
  // The literal 1 went in as a signed int, so this shows the change of type made by the clone.
  EXPECT_TRUE(c["b"][0].is_number_unsigned());
  EXPECT_TRUE(c["b"][1].is_number_integer());
  EXPECT_EQ(c["c"], "x");
}

TEST(JsonValues, PointsAndRectangles) {
  EXPECT_EQ(vec2_to_json_array(1, std::nan("")).dump(), "[1.0,null]");
  EXPECT_EQ(rect_to_json_array({0, 1.5f, float(kInf), -2}).dump(), "[0.0,1.5,null,-2.0]");
}

}  // namespace
}  // namespace quodra::ui
