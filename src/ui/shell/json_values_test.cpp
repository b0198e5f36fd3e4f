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
  EXPECT_TRUE(c["b"][0].is_number_unsigned());
  EXPECT_TRUE(c["b"][1].is_number_integer());
  EXPECT_EQ(c["c"], "x");
}

TEST(JsonValues, U8) {
  EXPECT_EQ(json_value_to_u8(Json(0)).value(), 0);
  EXPECT_EQ(json_value_to_u8(Json(255)).value(), 255);
  for (const Json& bad : {Json(256), Json(-1), Json(1.5), Json(3.0), Json("7"), Json(nullptr)})
    EXPECT_FALSE(json_value_to_u8(bad)) << bad.dump();
  EXPECT_EQ(json_value_to_u8(Json(256)).error(), "invalid value: integer `256`, expected u8");
  EXPECT_EQ(json_value_to_u8(Json(3.0)).error(), "invalid type: floating point `3.0`, expected u8");
}

TEST(JsonValues, ColorForms) {
  EXPECT_TRUE(read_color_json(Json::parse(R"(["index", 1])")));
  EXPECT_TRUE(read_color_json(Json::parse(R"({"kind": "byLayer"})")));
  auto three = read_color_json(Json::parse(R"(["index", 1, 2])"));
  ASSERT_FALSE(three);
  EXPECT_NE(three.error().find("fewer elements in array"), std::string::npos);
  auto empty = read_color_json(Json::array());
  ASSERT_FALSE(empty);
  EXPECT_NE(empty.error().find("invalid length"), std::string::npos);
  EXPECT_FALSE(read_color_json(Json("red")));
}

TEST(JsonValues, PointsAndRectangles) {
  EXPECT_EQ(vec2_to_json_array(1, std::nan("")).dump(), "[1.0,null]");
  EXPECT_EQ(rect_to_json_array({0, 1.5f, float(kInf), -2}).dump(), "[0.0,1.5,null,-2.0]");
}

}  // namespace
}  // namespace quodra::ui
