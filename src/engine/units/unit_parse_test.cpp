// Typed lengths and angles read back, and every format round-tripping through its text.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "doc/header_vars.h"
#include "engine/units/julian_date.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_format.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {
namespace {

// Compares typed lengths and angles with expected numbers, and formats values to text that must
// read back within a tolerance. Exact equality is used where one particular double matters, such
// as the radians of a typed 30, and a tolerance where text rounding or trigonometry comes in
// between. The typed-angle test fills a header map, takes settings from it and then reads texts
// under them, so settings have to be taken again after a header change. The last test covers
// dates, folder prefixes and routine file keys, which share no state with the rest.
constexpr double kDeg = std::numbers::pi / 180;

// A zero divisor gives none and not an infinity, and one unreadable side spoils the whole
// fraction.
TEST(ParseFraction, BothSidesOrTheWhole) {
  EXPECT_EQ(parse_fraction("3/4"), 0.75);
  EXPECT_EQ(parse_fraction(" 3 / 4 "), 0.75);
  EXPECT_EQ(parse_fraction("3/0"), std::nullopt);
  EXPECT_EQ(parse_fraction("3/x"), std::nullopt);
  EXPECT_EQ(parse_fraction(" 2"), std::nullopt);  // without '/' the text is read untrimmed
  EXPECT_EQ(parse_fraction("2.5"), 2.5);
}

// A leading minus covers the whole length: -1'-3/4" is -(12 + 0.75) = -12.75. The hyphen after the
// foot mark is a separator, so 5'-6 1/2" is 60 + 6.5 = 66.5, while a second sign as in 6 -1/2
// makes the text unreadable.
TEST(ParseDistance, EveryForm) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"5'6\"", 66},  {"5'-6 1/2\"", 66.5}, {"-5'6", -66},   {"5'", 60},      {"6 1/2", 6.5},   {"13/2", 6.5},
      {"3/4\"", 0.75}, {"1e3", 1000},       {"6\"\"", 6},    {" -2.5 ", -2.5}, {"0", 0},        {"1e308", 1e308},
      {"'6", {}},     {"5'6'", {}},         {"1/0", {}},     {"--5", {}},     {"-+5", {}},      {"1 2 3", {}},
      {"20", 20},     {"6", 6},             {"-0.1", -0.1},  {"1.5e-3", 0.0015}, {"2.5E2", 250}, {"-1'-3/4\"", -12.75},
      {"1'1/2", 12.5}, {"+7", 7},
      {"6 -1/2", {}}, {"inf", {}},          {"nan", {}},     {"", {}},        {"1e400", {}},    {"abc", {}},
  };
  // An optional compares equal to an empty one only when both are empty, so the same line checks
  // the readings and the refusals.
  for (const Case& c : cases) EXPECT_EQ(parse_distance(c.text), c.value) << c.text;
}

// A bearing leans from north or south towards east or west: N 45d30' E is 90 - 45.5 = 44.5 degrees
// counter-clockwise from east, and S 45d W is 270 - 45 = 225. These and the compass letters come
// back as absolute, the other readings as relative.
TEST(ParseAngle, EveryForm) {
  struct Case {
    const char* text;
    std::int64_t aunits;
    std::optional<double> degrees;
    bool absolute;
  } cases[] = {
      {"45", 0, 45, false},          {"100g", 0, 90, false},        {"100", 2, 90, false},
      {"N 45d30' E", 0, 44.5, true}, {"s 45d w", 1, 225, true},     {"n", 4, 90, true},
      {"W", 4, 180, true},           {"45d30'15\"", 0, 45.50416666666667, false},
      {"-10d30'", 3, -10.5, false},  {"-90", 0, -90, false},
  };
  for (const Case& c : cases) {
    auto r = parse_angle(c.text, c.aunits);
    // Stops the test here on a missing reading, because the next lines dereference it.
    ASSERT_TRUE(r) << c.text;
    EXPECT_NEAR(r->radians, *c.degrees * kDeg, 1e-12) << c.text;
    EXPECT_EQ(r->absolute, c.absolute) << c.text;
  }
  // The suffix wins over the unit passed in: aunits 0 would read a bare number as degrees.
  auto rad = parse_angle("1.5708r", 0);
  ASSERT_TRUE(rad);
  EXPECT_DOUBLE_EQ(rad->radians, 1.5708);
  // A tolerance of zero asks for exactly 2.0, as a number typed in radians is not converted.
  EXPECT_NEAR(parse_angle("2", 3)->radians, 2.0, 0);
  // The lone letter n is refused here because the unit is 0; the table above reads it under unit
  // 4. Minutes of 61 and a number too large for a double are refused as well.
  for (const char* bad : {"n", "n 100 e", "d30'", "45d61'", "", "xg", "1e400"}) EXPECT_FALSE(parse_angle(bad, 0)) << bad;
}

// Grads go through degrees: 30 grads are 30 * 0.9 = 27 degrees, about 0.4712 radians. Under unit 3
// the number stays 30 radians, and N 60d E is 90 - 60 = 30 degrees with the same last bit as a
// typed 30.
TEST(ParseAngle, DegreesAndGradsAreMultipliedByARoundedPiOver180) {
  // A typed angle is the number times 0.017453292519943295 (grads times 0.9 first), so
  // 30 degrees is 0.5235987755982988, a step below the double nearest pi/6, and turned
  // back by the plain degree factor it is 29.999999999999996.
  struct Case {
    const char* text;
    std::int64_t aunits;
    double radians;
    bool absolute = false;
  } cases[] = {
      {"30", 0, 0.5235987755982988},  {"30", 1, 0.5235987755982988},  {"30", 4, 0.5235987755982988},
      {"-30", 0, -0.5235987755982988}, {"15", 0, 0.2617993877991494},  {"60", 0, 1.0471975511965976},
      {"120", 1, 2.0943951023931953},  {"330", 0, 5.759586531581287},   {"90", 0, std::numbers::pi / 2},
      {"180", 0, std::numbers::pi},    {"0", 0, 0},                     {"3e1", 0, 0.5235987755982988},
      {"30d", 0, 0.5235987755982988},  {"30", 2, 0.47123889803846897}, {"33g", 0, 0.5183627878423158},
      {"30", 3, 30},                   {"N 60d E", 0, 0.5235987755982988, true},
  };
  for (const Case& c : cases) {
    auto r = parse_angle(c.text, c.aunits);
    ASSERT_TRUE(r) << c.text << " " << c.aunits;
    // Exact on purpose: a tolerance would also accept the neighbouring double, which is the
    // difference this test is there to notice.
    EXPECT_EQ(r->radians, c.radians) << c.text << " " << c.aunits;
    EXPECT_EQ(r->absolute, c.absolute) << c.text;
  }
  EXPECT_EQ(parse_angle("30", 0)->radians * (180 / std::numbers::pi), 29.999999999999996);
}

TEST(DegreesOfRadians, ShowsTheDegreesThatReadBackAsTheSameRadians) {
  // 30 read as a typed angle and as a number of degrees: a step apart, both shown as 30.
  EXPECT_EQ(degrees_of_radians(radians_of_degrees(30)), 30.0);
  // This product lands a step away from the value of radians_of_degrees, yet both have to show as
  // 30.
  EXPECT_EQ(degrees_of_radians(30 * (std::numbers::pi / 180)), 30.0);
  for (double d : {0.0, 45.0, 90.0, 123.456, 359.9, -30.0, 1e-9})
    EXPECT_EQ(degrees_of_radians(radians_of_degrees(d)), d) << d;
  // An angle no typed decimal gives keeps its plain product.
  for (double r : {1.0, 0.1, std::nextafter(radians_of_degrees(30), 1.0)})
    EXPECT_EQ(degrees_of_radians(r), r * (180 / std::numbers::pi)) << r;
}

// The table includes negative angles and more than a full turn: 390 is 360 + 30 and must equal the
// row for 30, and -720 is two whole turns back to east.
TEST(UnitDirection, ExactAtThirtyAndFortyFiveDegreeMultiples) {
  const double h = std::sqrt(3.0) / 2, q = std::sqrt(0.5);
  struct Case { double degrees, x, y; } cases[] = {
      {0, 1, 0},   {30, h, 0.5},  {45, q, q},   {60, 0.5, h},   {90, 0, 1},     {135, -q, q},
      {180, -1, 0}, {210, -h, -0.5}, {270, 0, -1}, {-30, h, -0.5}, {390, h, 0.5},  {-720, 1, 0},
  };
  // Each angle as a typed angle is read and as a number of degrees times π/180.
  for (const Case& c : cases)
    for (double r : {radians_of_degrees(c.degrees), c.degrees * (std::numbers::pi / 180)}) {
      // Comparing without a tolerance shows that the table values are returned themselves; the
      // cosine of a rounded 90 degrees would be a tiny number and not 0.
      const UnitDirection u = unit_direction(r);
      EXPECT_EQ(u.x, c.x) << c.degrees << " as " << r;
      EXPECT_EQ(u.y, c.y) << c.degrees << " as " << r;
    }
  // Other angles are the plain cosine and sine.
  for (double r : {0.1, 1.0, radians_of_degrees(10), radians_of_degrees(15)}) {
    // 15 degrees is whole but a multiple of neither 30 nor 45, so it takes the plain path like 0.1
    // radians.
    EXPECT_EQ(unit_direction(r).x, std::cos(r)) << r;
    EXPECT_EQ(unit_direction(r).y, std::sin(r)) << r;
  }
}

TEST(Units, FormattedTextsReadBack) {
  // Whatever the format, the text a value is written as reads back within its precision.
  const double values[] = {0.0, 1.5, -1234.5625, 15.5, 1e6, 0.25, -0.75, 123456.789};
  for (std::int64_t lunits : {1, 2, 3, 4, 5})
    for (double v : values) {
      std::string t = format_distance(v, lunits, 8);
      auto back = parse_distance(t);
      ASSERT_TRUE(back) << lunits << " " << t;
      // The tolerance grows with the value, because a fractional format rounds to a step: for
      // 123456.789 it is about 0.0123, for 1.5 it stays at 1e-6.
      EXPECT_NEAR(*back, v, std::max(1e-6, std::fabs(v) * 1e-7)) << lunits << " " << t;
    }
  const double degrees[] = {0.0, 30.0, 45.5, 90.0, 135.25, 180.0, 269.75, 300.0};
  for (std::int64_t aunits : {0, 1, 2, 3, 4})
    for (double d : degrees) {
      std::string t = format_angle(d * kDeg, aunits, 8);
      auto back = parse_angle(t, aunits);
      ASSERT_TRUE(back) << aunits << " " << t;
      // The remainder drops whole turns from the difference, so an angle written as its equal one
      // turn away still passes.
      EXPECT_NEAR(std::remainder(back->radians - d * kDeg, 2 * std::numbers::pi), 0.0, 1e-7) << aunits << " " << t;
    }
}

// A plain number is turned by ANGDIR and then added to ANGBASE. The prefix << reads degrees from
// east and leaves ANGBASE, ANGDIR and AUNITS aside, while <<< still reads in AUNITS: with grads
// set, <<100 is 100 degrees and <<<100 is 90.
TEST(TypedAngle, SettingsAndOverrides) {
  doc::HeaderMap h;
  doc::set_header_var(h, "ANGBASE", std::numbers::pi / 2);
  AngleSettings s = angle_settings(h);
  EXPECT_NEAR(*parse_angle_text(s, "0"), std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(*parse_angle_text(s, "90"), std::numbers::pi, 1e-12);
  EXPECT_EQ(*parse_angle_text(s, "<<0"), 0.0);
  EXPECT_EQ(*parse_angle_text(s, "<<<0"), 0.0);
  EXPECT_FALSE(parse_angle_text(s, "<<"));

  doc::set_header_var(h, "ANGDIR", std::int64_t{1});
  s = angle_settings(h);
  // Clockwise from a base of 90 degrees, 30 ends at 90 - 30 = 60 degrees.
  EXPECT_NEAR(*parse_angle_text(s, "30"), -30 * kDeg + std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(*parse_angle_text(s, "<<30"), 30 * kDeg, 1e-12);

  doc::HeaderMap g;
  doc::set_header_var(g, "AUNITS", std::int64_t{2});
  s = angle_settings(g);
  EXPECT_NEAR(*parse_angle_text(s, "100"), 90 * kDeg, 1e-12);
  EXPECT_NEAR(*parse_angle_text(s, "<<100"), 100 * kDeg, 1e-12);
  EXPECT_NEAR(*parse_angle_text(s, "<<<100"), 90 * kDeg, 1e-12);

  doc::HeaderMap b;
  doc::set_header_var(b, "AUNITS", std::int64_t{4});
  doc::set_header_var(b, "ANGBASE", 1.0);
  doc::set_header_var(b, "ANGDIR", std::int64_t{1});
  // A bearing is already a direction, so neither the base of 1.0 nor the clockwise setting moves
  // it.
  EXPECT_NEAR(*parse_angle_text(angle_settings(b), "N 45d E"), 45 * kDeg, 1e-12);

  doc::HeaderMap t;
  doc::set_header_text(t, "ANGBASE", " 0.5 ");
  // Header text that holds a number counts, with its spaces ignored; a point does not and leaves
  // the base at 0.
  EXPECT_EQ(angle_settings(t).angbase, 0.5);
  doc::set_header_var(t, "ANGBASE", geom::Vec3{1, 2, 3});
  EXPECT_EQ(angle_settings(t).angbase, 0.0);
}

// Whole numbers fall on midnight here: second 0 is 2440588.0, and 946684800 seconds are 10957
// days, giving 2451545.0. Half a day, 43200 seconds, adds 0.5, and a count of seconds that is too
// large gives none.
TEST(JulianDates, DatesAndFileTexts) {
  EXPECT_EQ(julian_date_from_unix_seconds(0), 2440588.0);
  EXPECT_NEAR(*julian_date_from_unix_seconds(86399), 2440588.99998842, 1e-8);
  EXPECT_EQ(julian_date_from_unix_seconds(946684800), 2451545.0);
  EXPECT_EQ(julian_date_from_unix_seconds(946684800 + 43200), 2451545.5);
  EXPECT_FALSE(julian_date_from_unix_seconds(185480451504000ULL));

  struct Folder {
    const char* path;
    const char* prefix;
  };
  // A .. step removes the folder before it but never climbs above the root, and a doubled slash
  // counts as one. The prefix keeps its closing separator, so a file name can follow directly.
  for (const Folder& f : {Folder{"C:\\Plans\\site.dxf", "C:\\Plans\\"}, {"C:\\site.dxf", "C:\\"},
                          {"C:\\Plans\\..\\Old\\.\\site.dxf", "C:\\Old\\"}, {"C:\\..\\site.dxf", "C:\\"},
                          {"/home/plans/site.dxf", "/home/plans/"}, {"/home/plans/../site.dxf", "/home/"},
                          {"/home/./plans//site.dxf", "/home/plans/"}, {"/../site.dxf", "/"}, {"", ""}})
    EXPECT_EQ(drawing_folder_prefix(f.path), f.prefix) << f.path;
  // A relative path is taken from the current folder, its ".." resolved.
  const std::filesystem::path here = std::filesystem::current_path();
  EXPECT_EQ(drawing_folder_prefix("site.dxf"), drawing_folder_prefix((here / "site.dxf").string()));
  EXPECT_EQ(drawing_folder_prefix("../site.dxf"), drawing_folder_prefix((here.parent_path() / "site.dxf").string()));
  EXPECT_TRUE(drawing_folder_prefix("site.dxf").ends_with("/"));

  // Keys are lower case and lose .lsp in any letter case, while .lisp stays part of the name.
  EXPECT_EQ(routine_file_key("C:\\Tools\\Draw.LSP"), "draw");
  EXPECT_EQ(routine_file_key("lib/util.lisp"), "util.lisp");
  EXPECT_EQ(routine_file_key(".lsp"), "");
  // Without a file-name part, or with one that is not valid text, the whole path is the key.
  EXPECT_EQ(routine_file_key("Lib/"), "lib/");
  EXPECT_EQ(routine_file_key("lib/a\xFF.LSP"), "lib/a\xff");
}

}  // namespace
}  // namespace quodra::engine
