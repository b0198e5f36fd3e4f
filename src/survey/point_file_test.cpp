/*
 * Checks reading and writing of survey points, the order names, the number format, level labels
 * and the numbering of unnamed points against literal texts. Tests of the reader go through read
 * or read_error, which expect parse_survey_points to succeed or to fail and hand back a plain
 * value to compare. Messages are compared word for word, so rewording one in the reader means
 * changing it here too.
 */
#include "survey/point_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quodra::survey {
namespace {

using enum SurveyPointOrder;

// A failed parse is recorded with its error text and gives an empty file, so the calling test
// keeps running; callers therefore check sizes before they index.
SurveyPointFile read(std::string_view text, SurveyPointOrder order) {
  auto r = parse_survey_points(text, order);
  EXPECT_TRUE(r) << (r ? "" : r.error().text());
  return r ? *r : SurveyPointFile{};
}

std::string read_error(std::string_view text, SurveyPointOrder order) {
  auto r = parse_survey_points(text, order);
  EXPECT_FALSE(r);
  return r ? "" : r.error().text();
}

TEST(SurveyPointFile, HeadingIsPassedOverOnlyAsTheFirstContentRow) {
  const auto f = read("P,E,N,Z,D\n1,100,200,30,TREE\nP,E,N,Z,D\n", PENZD);
  ASSERT_EQ(f.points.size(), 1u);
  EXPECT_EQ(f.points[0], (SurveyPoint{"1", 100, 200, 30, "TREE"}));
  ASSERT_EQ(f.bad_rows.size(), 1u);
  EXPECT_EQ(f.bad_rows[0].line, 3u);
  EXPECT_EQ(f.bad_rows[0].message, "column 2 is not a number");

  // A value out of range is never taken for a heading.
  const auto g = read("1,100,200,1e99\n1,100,200,abc\n2,1,2,3\n", PENZ);
  ASSERT_EQ(g.bad_rows.size(), 2u);
  EXPECT_EQ(g.bad_rows[0].message, "column 4 is not finite or beyond 1e9");
  EXPECT_EQ(g.bad_rows[1].message, "column 4 is not a number");

  // A first row with a number among its columns is a damaged point, counted and named;
  // only a row of words is a heading.
  struct Case {
    std::string_view first_row;
    SurveyPointOrder order;
    std::string_view message;  // empty: passed over as a heading
  };
  // In "7 x y z" only the point number is numeric, and that is enough to make the row a damaged
  // point.
  for (const Case& c : {Case{"1,nan,200,25,A", PENZD, "column 2 is not a number"},
                        Case{"1,100,200,abc", PENZ, "column 4 is not a number"},
                        Case{"a,2,3", ENZ, "column 1 is not a number"},
                        Case{"7 x y z", PENZ, "column 2 is not a number"},
                        Case{"Point,East,North,Level,Code", PENZD, ""},
                        Case{"E\tN\tZ", ENZ, ""}}) {
    // The added row has four fields and reads as a point in each order used here. After the tabbed
    // heading it also shows that a heading does not settle the delimiter.
    const auto h = read(std::string(c.first_row) + "\n2,1,2,3\n", c.order);
    EXPECT_EQ(h.points.size(), 1u) << c.first_row;
    EXPECT_EQ(h.bad_row_count, c.message.empty() ? 0u : 1u) << c.first_row;
    if (!c.message.empty() && !h.bad_rows.empty()) {
      EXPECT_EQ(h.bad_rows[0].line, 1u) << c.first_row;
      EXPECT_EQ(h.bad_rows[0].message, c.message) << c.first_row;
    }
  }
}

TEST(SurveyPointFile, ACarriageReturnAloneEndsARow) {
  // Line feeds elsewhere: the stray carriage return ends the second row, so the third is
  // a point of its own and the second keeps its own description.
  const auto f = read("1,100,200,25,A\n2,101,201,26,B\r3,102,202,27,C\n4,1,2,3,D\r\n", PENZD);
  ASSERT_EQ(f.points.size(), 4u);
  EXPECT_EQ(f.points[1].description, "B");
  EXPECT_EQ(f.points[2], (SurveyPoint{"3", 102, 202, 27, "C"}));
  EXPECT_EQ(f.bad_row_count, 0u);
  // Each such ending counts as one line; a carriage return and line feed as one too.
  const auto g = read("1,1,2,3\r\n1,2\r1,2,3,4\n1,2\r\n", PENZ);
  ASSERT_EQ(g.bad_rows.size(), 2u);
  EXPECT_EQ(g.bad_rows[0].line, 2u);
  EXPECT_EQ(g.bad_rows[1].line, 4u);
}

TEST(SurveyPointFile, DelimiterIsGuessedFromTheFirstRowThatReads) {
  // A blank before the first comma: white space is tried first and fails, then the comma.
  const auto f = read("P 1,100.5,200.25,35.1\n2 7 8 9\n", PENZ);
  // Split at white space, the first row has only two fields, too few for PENZ. The comma then
  // gives four, with the blank kept inside the number.
  ASSERT_EQ(f.points.size(), 2u);
  EXPECT_EQ(f.points[0].number, "P 1");
  EXPECT_EQ(f.points[0].easting, 100.5);
  EXPECT_EQ(f.points[1], (SurveyPoint{"2", 7, 8, 9, std::nullopt}));  // the white-space retry

  // The byte order mark is a literal of its own because a hex escape takes in the hex digits that
  // follow it, and would swallow the 1.
  for (std::string_view text : {"1\t10\t20\t30\r\n2\t11\t21\t31\r\n", "1   10  20 30\n2 11    21  31\n",
                                "1;10;20;30\n2;11;21;31", "\xEF\xBB\xBF" "1,10,20,30\r2,11,21,31\r"}) {
    const auto g = read(text, PENZ);
    EXPECT_EQ(g.points.size(), 2u) << text;
    EXPECT_EQ(g.bad_row_count, 0u) << text;
    // EXPECT lets the loop go on to the other texts after a miss, so the index needs this guard.
    if (g.points.size() == 2) {
      EXPECT_EQ(g.points[1], (SurveyPoint{"2", 11, 21, 31, std::nullopt})) << text;
    }
  }

  // The separator is settled once for the file; a row with another one keeps the plain
  // column message, which is all a caller shows.
  const auto mixed = read("# survey\n1,10,20,30\n2;11;21;31\n3\t12\t22\t32\n", PENZ);
  EXPECT_EQ(mixed.points.size(), 2u);  // the tab row reads with the white-space retry
  ASSERT_EQ(mixed.bad_rows.size(), 1u);
  EXPECT_EQ(mixed.bad_rows[0].line, 3u);
  EXPECT_EQ(mixed.bad_rows[0].message, "column 2 is missing");
  // Here white space is settled first, so the comma row is a single field. at(0) throws when there
  // is no bad row, which fails the test instead of reading past the end.
  EXPECT_EQ(read("1 10 20 30\n2,11,21,31\n", PENZ).bad_rows.at(0).message, "column 2 is missing");
}

TEST(SurveyPointFile, DescriptionsAndQuotedFields) {
  struct Case {
    std::string_view row;
    std::optional<std::string> number, description;
  };
  // The description takes the rest of the row, commas included. A doubled quote gives one, and
  // text after a closing quote is joined on. In the last row a comma follows the quoted part, and
  // the description keeps its quotes.
  for (const Case& c : {Case{"1,10,20,30,fence, north side", "1", "fence, north side"},
                        Case{"1,10,20,30,\"fence, north side\"", "1", "fence, north side"},
                        Case{"\"a\"\"b\",10,20,30,", "a\"b", std::nullopt},
                        Case{"\"ab\"cd,10,20,30,x", "abcd", "x"},
                        Case{",10,20,30,\"q\" tail", std::nullopt, "q tail"},
                        Case{",10,20,30,\"q\", tail", std::nullopt, "\"q\", tail"}}) {
    const auto f = read(c.row, PENZD);
    ASSERT_EQ(f.points.size(), 1u) << c.row;
    EXPECT_EQ(f.points[0].number, c.number) << c.row;
    EXPECT_EQ(f.points[0].description, c.description) << c.row;
  }
}

TEST(SurveyPointFile, NumberSyntaxAndRange) {
  struct Case {
    std::string_view field;
    std::optional<double> value;  // none: the row is refused with the message
    std::string_view message;
  };
  // The limit of 1e9 itself is accepted on both sides. 1e-9999 underflows to 0 and is read, while
  // 1e00001 is refused as syntax although its value would be 10.
  for (const Case& c : {Case{"1e9", 1e9, ""}, Case{"-1e9", -1e9, ""}, Case{"+.5", 0.5, ""}, Case{"5.", 5, ""},
                        Case{"1e-9999", 0, ""}, Case{"1e10", {}, "column 3 is not finite or beyond 1e9"},
                        Case{"1e00001", {}, "column 3 is not a number"}, Case{".", {}, "column 3 is not a number"},
                        Case{"-", {}, "column 3 is not a number"}, Case{"1.2.3", {}, "column 3 is not a number"},
                        Case{"1e", {}, "column 3 is not a number"}, Case{"", {}, "column 3 is empty"}}) {
    // The good first row fixes the comma, so the case row is never taken for a heading.
    const std::string text = "1,2,3\n1,2," + std::string(c.field) + "\n";
    const auto f = read(text, ENZ);
    if (c.value) {
      ASSERT_EQ(f.points.size(), 2u) << c.field;
      EXPECT_EQ(f.points[1].level, *c.value) << c.field;
    } else {
      ASSERT_EQ(f.bad_rows.size(), 1u) << c.field;
      EXPECT_EQ(f.bad_rows[0].message, c.message) << c.field;
    }
  }
  // Without a comma after the 2 there is no third column, so it is missing; the empty case above
  // has the comma.
  EXPECT_EQ(read("1,2,3\n1,2\n", ENZ).bad_rows.at(0).message, "column 3 is missing");
}

TEST(SurveyPointFile, ColumnOrdersPlaceEastingAndNorthing) {
  for (SurveyPointOrder o : ALL_SURVEY_POINT_ORDERS) {
    // Easting and northing differ, so swapped columns would show. The values are exact in binary
    // and need at most three decimals, so they survive the text and compare equal.
    const SurveyPoint p{"7", 100.25, 200.5, 12.125, "KERB"};
    const bool with_number = survey_point_order_name(o).starts_with('P');
    const bool with_description = survey_point_order_name(o).ends_with('D');
    const std::string text = write_survey_points_text(std::span(&p, 1), o);
    const auto f = read(text, o);
    ASSERT_EQ(f.points.size(), 1u) << survey_point_order_name(o);
    EXPECT_EQ(f.points[0], (SurveyPoint{with_number ? p.number : std::nullopt, 100.25, 200.5, 12.125,
                                        with_description ? p.description : std::nullopt}))
        << survey_point_order_name(o);
  }
  const SurveyPoint p{std::nullopt, 1, 2, 3, std::nullopt};
  EXPECT_EQ(write_survey_points_text(std::span(&p, 1), NEZ), "2.000,1.000,3.000\r\n");
  // An absent number or description still keeps its column, hence the leading and trailing commas.
  EXPECT_EQ(write_survey_points_text(std::span(&p, 1), PENZD), ",1.000,2.000,3.000,\r\n");
}

TEST(SurveyPointFile, WriterQuotesWhatWouldNotReadBack) {
  const std::vector<SurveyPoint> points = {{"#12", 1, 2, 3, "a,b"},
                                           {"p 1", -0.0004, 2, 3, "say \"hi\"\nthere"},
                                           {"3", 1, 2, NAN, "lost"},
                                           {"//x", 1, 2, 3, "ok"}};
  const std::string text = write_survey_points_text(points, PENZD);
  // Unquoted, #12 and //x would start comment rows. The line break becomes a blank so that the
  // point stays on one line.
  EXPECT_EQ(text,
            "\"#12\",1.000,2.000,3.000,\"a,b\"\r\n"
            "\"p 1\",0.000,2.000,3.000,\"say \"\"hi\"\" there\"\r\n"
            "\"//x\",1.000,2.000,3.000,ok\r\n");
  const auto f = read(text, PENZD);
  ASSERT_EQ(f.points.size(), 3u);
  EXPECT_EQ(f.points[0].number, "#12");
  EXPECT_EQ(f.points[0].description, "a,b");
  EXPECT_EQ(f.points[1].description, "say \"hi\" there");
  EXPECT_EQ(f.points[2].number, "//x");
}

TEST(SurveyPointFile, FailuresAndBadRowBookkeeping) {
  EXPECT_EQ(read_error("\n# note\n\n// x\n", PENZD), "the file has no survey points");
  EXPECT_EQ(read_error("P,E,N,Z\n", PENZ), "the file has no survey points");
  EXPECT_EQ(read_error("# c\n\nE,N,Z\n1,2\n", ENZ), "no survey points could be read (line 4: column 3 is missing)");
  EXPECT_EQ(read_error("# c\n\na,2,3\n1,2\n", ENZ), "no survey points could be read (line 3: column 1 is not a number)");

  std::string text;
  for (int i = 0; i < 25; ++i) text += "1,2\n";
  text += "1,2,3\n";
  const auto f = read("1,2,3\n" + text, ENZ);
  EXPECT_EQ(f.points.size(), 2u);
  EXPECT_EQ(f.bad_rows.size(), 20u);
  EXPECT_EQ(f.bad_row_count, 25u);
  EXPECT_EQ(f.bad_rows[0].line, 2u);

  std::string many;
  // The <= adds one row more than the limit.
  for (std::size_t i = 0; i <= MAX_SURVEY_POINTS; ++i) many += "1,2,3\n";
  EXPECT_EQ(read_error(many, ENZ), "too many survey points (the limit is 100000)");
  // A blank text would otherwise give the message about no survey points, so the size has to be
  // checked first.
  EXPECT_EQ(read_error(std::string(MAX_SURVEY_FILE_BYTES + 1, ' '), ENZ),
            "too many bytes in a survey file (the limit is 67108864)");
}

TEST(SurveyPointFile, OrderNamesAndNumberFormat) {
  EXPECT_EQ(survey_point_order_from_name(" penzd "), PENZD);
  EXPECT_EQ(survey_point_order_from_name("Nez"), NEZ);
  EXPECT_EQ(survey_point_order_from_name("PEN"), std::nullopt);
  EXPECT_EQ(survey_point_order_names(), "PENZD, PNEZD, ENZ, NEZ, PENZ, PNEZ, ENZD, NEZD");
  struct Case {
    double v;
    std::string_view text;
  };
  // 0.5625 is exact in binary and lies halfway, so it goes to the even digit.
  for (const Case& c : {Case{12.3456, "12.346"}, Case{-0.0004, "0.000"}, Case{1e9, "1000000000.000"},
                        Case{0.5625, "0.562"}, Case{-2.5, "-2.500"}})
    EXPECT_EQ(format_survey_number(c.v), c.text) << c.v;
}

TEST(SurveyPointFile, LevelLabels) {
  struct Case {
    std::string_view text;
    bool integers;
    std::optional<double> level;
  };
  // Apart from the first 25, the refused texts allow whole numbers, so something else refuses
  // them, such as a point without digits on both sides or a blank after the sign.
  for (const Case& c : {Case{"R.L. 12.345", false, 12.345}, Case{"rl-3.20m", false, -3.2}, Case{"LVL 25.340 M", false, 25.34},
                        Case{"R.L.12.345", false, 12.345}, Case{"25", false, {}}, Case{"25", true, 25},
                        Case{"12.", true, {}}, Case{".5", true, {}}, Case{"RL", true, {}}, Case{"- 1.5", true, {}},
                        Case{"1.2.3", true, {}}, Case{"2000000000.0", true, {}}, Case{"m", true, {}},
                        Case{std::string_view("1.0000000000000000000000000000000000000000"), true, {}}})
    EXPECT_EQ(parse_level_text(c.text, c.integers), c.level) << c.text;
}

}  // namespace
}  // namespace quodra::survey

namespace quodra::survey {
namespace {

TEST(SurveyPointNumbers, UnnamedPointsTakeTheFreeNumbersInOrder) {
  // 1 is taken, so the first unnamed point gets 2. 3 is taken too, so the next two get 4 and 5.
  std::vector<SurveyPoint> points{{"1", 0, 0, 0, {}}, {std::nullopt, 1, 0, 0, {}}, {" 3 ", 2, 0, 0, {}},
                                  {std::nullopt, 3, 0, 0, {}}, {std::nullopt, 4, 0, 0, {}}};
  number_unnamed_points(points);
  std::vector<std::string> numbers;
  for (const SurveyPoint& p : points) numbers.push_back(p.number.value_or("-"));
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", " 3 ", "4", "5"}));
}

}  // namespace
}  // namespace quodra::survey
