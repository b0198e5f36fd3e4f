// Storing, naming and normalising cell styles, and cell numbers as text.
#include "doc/table_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/test_util.h"

namespace quodra::doc {
namespace {

using testing::kInf;

// The default precision of 3 differs from the standard 2, so a style made here never equals a
// standard one and is not dropped for that reason.
CellStyle named(std::string name, std::uint8_t precision = 3) {
  CellStyle s;
  s.name = std::move(name);
  s.precision = precision;
  return s;
}

TEST(TableStylePut, StandardValuesAreNotStored) {
  TableStyle t = standard_table_style();
  table_style_put_cell_style(t, named("title"));  // differs: stored, under its own spelling
  ASSERT_EQ(t.cell_styles.size(), 1u);
  // The earlier "title" is erased first, as names match without regard to case. The new style then
  // equals the standard one and is not added, which leaves the list empty.
  table_style_put_cell_style(t, *standard_cell_style_of(t, "Title"));
  EXPECT_TRUE(t.cell_styles.empty()) << "the standard title replaces the stored one by not being kept";

  CellStyle data = standard_data_cell_style();
  // Normalising trims the name to "data". Only its spelling then differs from the standard style,
  // and that is enough for the comparison to fail and the style to be stored.
  data.name = " data ";
  table_style_put_cell_style(t, data);
  ASSERT_EQ(t.cell_styles.size(), 1u) << "\"data\" is not spelled as the standard name";
  EXPECT_EQ(t.cell_styles[0].name, "data");
  EXPECT_TRUE(table_has_cell_style(t, "DATA") && table_has_cell_style(t, "header"));
  EXPECT_FALSE(table_has_cell_style(t, "Notes"));
}

TEST(TableStylePut, SixtyFourAtMostAndReplacementsGoLast) {
  TableStyle t = standard_table_style();
  for (int i = 0; i < 64; ++i) table_style_put_cell_style(t, named("S" + std::to_string(i)));
  table_style_put_cell_style(t, named("Extra"));
  ASSERT_EQ(t.cell_styles.size(), 64u);
  EXPECT_FALSE(table_has_cell_style(t, "Extra"));
  // Replacement works on a full list because "S3" is erased before the size is tested: 64 drops to
  // 63, then "s3" is appended.
  table_style_put_cell_style(t, named("s3", 7));
  ASSERT_EQ(t.cell_styles.size(), 64u);
  EXPECT_EQ(t.cell_styles.back().name, "s3");
  EXPECT_EQ(table_cell_style(t, "S3").precision, 7);

  TableStyle u = standard_table_style();
  // The list is assigned directly, so nothing is normalised or filtered. The stored "header" is
  // left out of the names because the standard "Header" already stands for it.
  u.cell_styles = {named("Mine"), named("header"), named("Other")};
  EXPECT_EQ(table_cell_style_names(u), (std::vector<std::string>{"Title", "Header", "Data", "Mine", "Other"}));
}

TEST(CellStyleValues, NormaliseIntoRange) {
  struct Case {
    const char* what;
    CellStyle in;
    CellStyle out;
  };
  auto with = [](auto edit) {
    CellStyle s;
    edit(s);
    return s;
  };
  // An expected `CellStyle{}` works because the fallback values (0.18, 4, "Standard") are also the
  // member defaults. Too large a finite size is clamped to 1e9, while an infinite one counts as
  // invalid and takes the fallback.
  const Case cases[] = {
      {"zero height", with([](CellStyle& s) { s.text_height = 0; }), CellStyle{}},
      {"negative height", with([](CellStyle& s) { s.text_height = -1; }), CellStyle{}},
      {"huge height", with([](CellStyle& s) { s.text_height = 5e9; }), with([](CellStyle& s) { s.text_height = 1e9; })},
      {"bad margins", with([](CellStyle& s) { s.margin_h = -1, s.margin_v = NAN; }),
       with([](CellStyle& s) { s.margin_h = s.margin_v = 0; })},
      {"infinite margin", with([](CellStyle& s) { s.margin_h = kInf; }), with([](CellStyle& s) { s.margin_h = 0; })},
      {"alignment 0", with([](CellStyle& s) { s.align = 0; }), CellStyle{}},
      {"alignment 10", with([](CellStyle& s) { s.align = 10; }), CellStyle{}},
      {"precision 12", with([](CellStyle& s) { s.precision = 12; }), with([](CellStyle& s) { s.precision = 8; })},
      {"blank text style", with([](CellStyle& s) { s.text_style = "   "; }), CellStyle{}},
      {"text style kept as it is", with([](CellStyle& s) { s.text_style = " Notes "; }),
       with([](CellStyle& s) { s.text_style = " Notes "; })},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_cell_style(c.in), c.out) << c.what;

  std::string long_name(300, 'n');
  long_name = "\u00a0" + long_name;
  // The order matters: cutting first would keep the no-break space and 254 letters, and trimming
  // would then leave 254 instead of 255.
  CellStyle cut = normalize_cell_style(named(long_name));
  EXPECT_EQ(cut.name, std::string(255, 'n')) << "trimmed of Unicode blanks, then cut";
  // Negative zero passes the `>= 0` test and keeps its sign. Since -0.0 == 0.0, only `signbit` can
  // show this.
  EXPECT_TRUE(std::signbit(normalize_cell_style(with([](CellStyle& s) { s.margin_v = -0.0; })).margin_v));
}

TEST(CellStyleValues, NumbersAsCellText) {
  struct Case {
    CellFormat format;
    std::uint8_t precision;
    double value;
    const char* text;
  };
  // General and Text strip zeros only after a decimal point, so 1500 keeps its own. At precision
  // 2, -0.001 goes from "-0.00" to "-0" and then "0", whereas Decimal leaves "-0" alone. 1e308 is
  // finite but overflows when multiplied by 100 for Percent.
  const Case cases[] = {
      {CellFormat::Decimal, 2, 2.5, "2.50"},
      {CellFormat::Decimal, 0, -0.4, "-0"},
      {CellFormat::Percent, 1, 0.125, "12.5%"},
      {CellFormat::General, 2, 2.5, "2.5"},
      {CellFormat::General, 3, 3, "3"},
      {CellFormat::General, 0, -0.4, "0"},
      {CellFormat::Text, 2, -0.001, "0"},
      {CellFormat::General, 3, 7.25, "7.25"},
      {CellFormat::General, 12, 1.0 / 3, "0.33333333"},
      {CellFormat::General, 0, 1500, "1500"},
      {CellFormat::Decimal, 2, kInf, "#NUM"},
      {CellFormat::General, 2, NAN, "#NUM"},
      {CellFormat::Percent, 2, 1e308, "#NUM"},
  };
  for (const Case& c : cases) {
    CellStyle s;
    s.format = c.format;
    s.precision = c.precision;
    EXPECT_EQ(format_cell_number(s, c.value), c.text) << c.value << " at " << int(c.precision);
  }
}

}  // namespace
}  // namespace quodra::doc
