// Numbers, maps, optional texts and header values as JSON values.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "engine/forms/json_helpers.h"

namespace quodra::engine {
namespace {

using nlohmann::json;

TEST(JsonHelpers, HeaderValuesMapsAndOptionalTexts) {
  EXPECT_TRUE(header_value_to_json(doc::HeaderValue(NAN)).get().is_null());
  // Naming std::int64_t selects the integer alternative, hence "-5" with no decimal part. The
  // coordinates below are reals and print as 1.0 even when whole.
  EXPECT_EQ(base::json_text(header_value_to_json(doc::HeaderValue(std::int64_t{-5})).get()), "-5");
  EXPECT_EQ(base::json_text(header_value_to_json(doc::HeaderValue(geom::Vec3{1, 2, 0})).get()),
            R"({"x":1.0,"y":2.0,"z":0.0})");
  std::map<std::string, base::JsonValue> m;
  // "b" is inserted before "a", yet the expected text starts with "a": std::map and the default
  // json object both sort their keys. The infinity must come out as null.
  m["b"] = base::JsonValue(json(INFINITY));
  m["a"] = base::JsonValue(json(1));
  EXPECT_EQ(base::json_text(string_map_to_json_object(m).get()), R"({"a":1,"b":null})");
  EXPECT_TRUE(json_from_opt_string(std::nullopt).get().is_null());
  EXPECT_EQ(json_from_opt_string(std::string("x")).get(), "x");
}

}  // namespace
}  // namespace quodra::engine
