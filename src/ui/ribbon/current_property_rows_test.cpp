#include "ui/ribbon/current_property_rows.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quodra::ui {
namespace {

TEST(CurrentPropertyRows, ColourArgumentValueTakesTheColourCommandsForms) {
  struct Case {
    doc::Color colour;
    nlohmann::json value;
  };
  for (const Case& c : {Case{doc::Color::by_layer(), "ByLayer"}, {doc::Color::by_block(), "ByBlock"},
                        {doc::Color::index(1), 1}, {doc::Color::index(255), 255},
                        {doc::Color::rgb(255, 128, 0), "255,128,0"}, {doc::Color::rgb(0, 0, 0), "0,0,0"}})
    EXPECT_EQ(colour_argument_value(c.colour), c.value) << c.value;
}

}  // namespace
}  // namespace quodra::ui
