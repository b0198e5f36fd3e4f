// The drawing's unit settings and angle texts under them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/header_vars.h"
#include "engine/units/units_format_settings.h"

namespace quodra::engine {
namespace {

TEST(UnitsFormatSettings, DefaultsAndHeaderValues) {
  doc::Drawing d = doc::new_drawing();
  for (const char* name : {"LUNITS", "LUPREC", "AUPREC", "AUNITS", "ANGBASE", "ANGDIR"}) d.header.erase(name);
  EXPECT_EQ(units_format_settings(d), (UnitsFormatSettings{2, 4, {}, 0}));
  doc::set_header_text(d.header, "LUNITS", "many");
  doc::set_header_var(d.header, "LUPREC", std::int64_t{2});
  doc::set_header_var(d.header, "AUNITS", std::int64_t{1});
  doc::set_header_var(d.header, "ANGBASE", 0.5);
  doc::set_header_var(d.header, "ANGDIR", std::int64_t{1});
  doc::set_header_var(d.header, "AUPREC", std::int64_t{3});
  EXPECT_EQ(units_format_settings(d), (UnitsFormatSettings{2, 2, {1, 0.5, true}, 3}));
}

TEST(FormatAngleText, BaseDirectionBearingsAndDegreeSign) {
  constexpr double deg = 0.017453292519943295;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::int64_t aunits, auprec;
    double angbase;
    bool clockwise;
    double angle, base;
    bool relative;
    const char* text;
  } cases[] = {
      {0, 2, 30 * deg, false, 30 * deg, 30 * deg, true, "0.00°"},  // the base angle itself
      {0, 0, 0, false, nan, 0, true, "0°"},                          // not a number counts as 0
      {0, 0, 0, false, INFINITY, 10 * deg, false, "350°"},           // from the base
      {0, 0, 0, true, 90 * deg, 0, true, "270°"},                    // clockwise
      {0, 0, 0, false, 45 * deg, nan, true, "45°"},                  // no usable base
      {4, 0, 0, false, 45 * deg, 10 * deg, false, "N 45d E"},        // a bearing as it stands
      {4, 0, 0, false, 45 * deg, 10 * deg, true, "35°"},             // a relative bearing in degrees
      {1, 0, 0, false, 45 * deg, 0, true, "45d"},                    // no sign for other formats
      {3, 2, 0, false, 1, 0, true, "1.00r"},
  };
  for (const Case& c : cases) {
    const UnitsFormatSettings s{2, 4, {c.aunits, c.angbase, c.clockwise}, c.auprec};
    EXPECT_EQ(format_angle_text(s, c.angle, c.base, c.relative), c.text) << c.angle << " " << c.aunits;
  }
}

}  // namespace
}  // namespace quodra::engine
