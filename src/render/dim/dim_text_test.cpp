// Dimension text: the unit formats, the whole text with its options, percent codes.
#include "render/dim/dim_text.h"

#include <cmath>

#include <gtest/gtest.h>

namespace quodra::render {
namespace {

// Flag 4 drops the leading zero, 8 the trailing ones and 12 both, but a plain zero keeps its "0"
// even then. Ties that binary holds exactly go to the even digit: 0.125 gives "0.12" and 2.5 gives
// "2". A negative value that rounds to zero loses its sign, NaN prints as zero, and a request for
// 12 decimals yields 8.
TEST(DimText, DecimalRoundingAndZeroSuppression) {
  struct Case { double value; int precision, flags; const char* sep; const char* text; };
  for (const Case& c : {Case{1.5, 4, 0, ".", "1.5000"}, {1.5, 4, 8, ".", "1.5"}, {0.5, 4, 4, ".", ".5000"},
                        {0.5, 4, 12, ".", ".5"}, {0, 4, 12, ".", "0"}, {-0.00001, 4, 0, ".", "0.0000"},
                        {-0.4, 0, 0, ".", "0"}, {1.5, 4, 0, ",", "1,5000"}, {1.25, 2, 0, "::", "1::25"},
                        {100, 0, 8, ".", "100"}, {0.125, 2, 0, ".", "0.12"}, {2.5, 0, 0, ".", "2"},
                        {-0.5, 1, 4, ".", "-.5"}, {1.0, 12, 0, ".", "1.00000000"}, {NAN, 2, 0, ".", "0.00"}})
    EXPECT_EQ(format_dim_decimal(c.value, c.precision, c.flags, c.sep), c.text) << c.value << " p" << c.precision;
}

// The edge cases here are carries. 23.99 inches is 1'-11.99", which rounds up to 12 inches and so
// becomes 2' with the zero inches dropped; 9.999 in scientific form rounds to 10.00 and has to
// move the exponent, giving 1.00E+01. The fraction format changes only the mtext form: "/" for 0,
// "#" for 1, and for 2 the same text as the plain form.
TEST(DimText, NumbersInEveryUnit) {
  struct Case { double value; int unit, precision, fraction, zeros; const char* plain; const char* mtext; };
  for (const Case& c : {Case{1.5, 4, 4, 0, 0, "1 1/2\"", "1\\S1/2;\""},
                        {30.5, 4, 4, 0, 0, "2'-6 1/2\"", "2'-6\\S1/2;\""},
                        {23.99, 4, 4, 0, 0, "2'", "2'"},
                        {30.5, 3, 2, 0, 0, "2'-6.50\"", "2'-6.50\""},
                        {-30.5, 3, 2, 0, 0, "-2'-6.50\"", "-2'-6.50\""},
                        {0.5, 5, 4, 1, 0, "1/2", "\\S1#2;"},
                        {1.5, 5, 4, 2, 0, "1 1/2", "1 1/2"},
                        {-0.75, 5, 2, 0, 0, "-3/4", "-\\S3/4;"},
                        {1.5, 1, 4, 0, 0, "1.5000E+00", "1.5000E+00"},
                        {0.00123, 1, 2, 0, 0, "1.23E-03", "1.23E-03"},
                        {9.999, 1, 2, 0, 0, "1.00E+01", "1.00E+01"},
                        {0, 1, 2, 0, 0, "0.00E+00", "0.00E+00"},
                        {2.5, 2, 2, 0, 0, "2.50", "2.50"}}) {
    // The separator and the rounding step keep their defaults, so a failure points to the unit,
    // decimals, fraction format or suppression of the case.
    DimNumberFormat f;
    f.unit = static_cast<std::uint8_t>(c.unit);
    f.decimals = static_cast<std::uint8_t>(c.precision);
    f.fraction_format = static_cast<std::uint8_t>(c.fraction);
    f.zero_suppression = static_cast<std::uint8_t>(c.zeros);
    DimNumberText t = format_dim_number(c.value, f);
    EXPECT_EQ(t.plain, c.plain) << c.value << " unit " << c.unit;
    EXPECT_EQ(t.mtext, c.mtext) << c.value << " unit " << c.unit;
  }
  // The step applies before the decimals: 1.13 / 0.25 = 4.52 goes to 5 steps, which is 1.25.
  // Formatting to two decimals alone would leave 1.13.
  DimNumberFormat stepped;
  stepped.round = 0.25;
  stepped.decimals = 2;
  EXPECT_EQ(format_dim_number(1.13, stepped).plain, "1.25");
}

// Rule 0 drops zero feet and zero inches, 1 keeps both, 2 keeps only the zero feet and 3 only the
// zero inches. Something must remain for a length of zero, so rule 0 still gives 0" there.
TEST(DimText, FeetAndInchesBySuppressionRule) {
  // Columns: feet 0 inches 6, feet 0 inches 0, feet 2 inches 6, feet 2 inches 0.
  const char* expected[4][4] = {{"6\"", "0\"", "2'-6\"", "2'"},
                                {"0'-6\"", "0'-0\"", "2'-6\"", "2'-0\""},
                                {"0'-6\"", "0'", "2'-6\"", "2'"},
                                {"6\"", "0\"", "2'-6\"", "2'-0\""}};
  for (int z = 0; z < 4; ++z) {
    // The column runs through feet in the outer loop and zero inches in the inner one, which has
    // to match the column order of the table.
    int col = 0;
    for (std::int64_t feet : {0, 2})
      for (bool zero : {false, true}) {
        // Whole inches have no fraction to stack, so both forms are the same text. Whether they
        // are zero is passed separately from the text.
        DimNumberText in{zero ? "0" : "6", zero ? "0" : "6"};
        EXPECT_EQ(feet_inches_text(false, feet, in, zero, static_cast<std::uint8_t>(z)).plain, expected[z][col])
            << "Z " << z << " column " << col;
        ++col;
      }
  }
}

// One radian is 57.2958 degrees, or 57 degrees and 17.75 minutes: with seconds that gives 17'45",
// while precision 1 stops at minutes and rounds to 18'. In this unit a negative angle shows as
// zero degrees, not as -6. The literals are split after the degree sign because a hex escape would
// otherwise take the digits that follow as part of itself.
TEST(DimText, Angles) {
  struct Case { double rad; int unit, precision; const char* text; };
  for (const Case& c : {Case{1, 1, 3, "57\xC2\xB0" "17'45\""}, {1, 1, 1, "57\xC2\xB0" "18'"}, {-0.1, 1, 0, "0\xC2\xB0"},
                        {M_PI / 2, 0, 2, "90.00\xC2\xB0"}, {M_PI / 2, 2, 0, "100g"}, {1.5, 3, 2, "1.50r"}})
    EXPECT_EQ(format_dim_angle(c.rad, c.unit, c.precision, 0, "."), c.text) << c.rad << " unit " << c.unit;
}

// Each case changes a few options and checks the whole string, so the order of number, suffix,
// tolerance and alternate text is covered too. Limits stack 2.5 + 0.1 over 2.5 - 0.05. The lower
// deviation is printed as the negative of tol_minus, so -0.2 appears as +0.2. A zero deviation
// still gets its sign when a suffix is attached, because "0.00mm" is more than zeros and
// separators.
TEST(DimText, WholeTextWithStyleOptions) {
  struct Case { const char* name; void (*setup)(doc::DimStyle&, doc::Dimension&); const char* prefix; const char* text; };
  const Case cases[] = {
      {"plain", [](doc::DimStyle&, doc::Dimension&) {}, "", "2.5000"},
      {"post", [](doc::DimStyle& s, doc::Dimension&) { s.post = "<> mm"; }, "", "2.5000 mm"},
      {"post without mark", [](doc::DimStyle& s, doc::Dimension&) { s.post = "mm"; }, "", "2.5000mm"},
      {"symmetric", [](doc::DimStyle& s, doc::Dimension&) { s.tolerance = true; s.tol_plus = s.tol_minus = 0.05; s.tol_decimals = 2; },
       "", "2.5000%%p0.05"},
      {"deviation", [](doc::DimStyle& s, doc::Dimension&) { s.tolerance = true; s.tol_plus = 0.1; s.tol_minus = 0.05; s.tol_decimals = 2; },
       "", "2.5000{\\H1.4286x;\\S+0.10^-0.05;}"},
      {"deviation bottom", [](doc::DimStyle& s, doc::Dimension&) {
         s.tolerance = true; s.tol_plus = 0.1; s.tol_minus = 0.05; s.tol_decimals = 2; s.tol_just = 0; },
       "", "2.5000{\\H1.4286x;\\A0;\\S+0.10^-0.05;}"},
      {"zero deviation with suffix", [](doc::DimStyle& s, doc::Dimension&) {
         s.tolerance = true; s.tol_plus = 0; s.tol_minus = 0.05; s.tol_decimals = 2; s.post = "mm"; },
       "", "2.5000mm{\\H1.4286x;\\S+0.00mm^-0.05mm;}"},
      {"negative deviations", [](doc::DimStyle& s, doc::Dimension&) {
         s.tolerance = true; s.tol_plus = -0.1; s.tol_minus = -0.2; s.tol_decimals = 1; },
       "", "2.5000{\\H1.4286x;\\S-0.1^+0.2;}"},
      {"alternate", [](doc::DimStyle& s, doc::Dimension&) { s.alt = true; }, "", "2.5000 [63.50]"},
      {"limits drop the prefix", [](doc::DimStyle& s, doc::Dimension&) { s.limits = true; s.tol_plus = 0.1; s.tol_minus = 0.05; },
       "R", "{\\H1.4286x;\\S2.6000^2.4500;}"},
      {"prefix", [](doc::DimStyle&, doc::Dimension&) {}, "R", "R2.5000"},
      {"override", [](doc::DimStyle&, doc::Dimension& d) { d.text = "<> TYP"; }, "", "2.5000 TYP"},
      {"override twice", [](doc::DimStyle&, doc::Dimension& d) { d.text = "<>/<>"; }, "", "2.5000/2.5000"},
      {"override replaces", [](doc::DimStyle&, doc::Dimension& d) { d.text = "X"; }, "", "X"},
      {"blank override hides", [](doc::DimStyle&, doc::Dimension& d) { d.text = " "; }, "", ""},
      {"inspection", [](doc::DimStyle&, doc::Dimension& d) { d.marks.inspect = doc::Inspection{0, "A", "100%"}; },
       "", "A  2.5000  100%"},
  };
  for (const Case& c : cases) {
    // A fresh style and dimension for each case keep one setup's options from leaking into the
    // next.
    doc::DimStyle s = doc::standard_dim_style();
    doc::Dimension d;
    c.setup(s, d);
    EXPECT_EQ(format_dimension_text(2.5, d, s, c.prefix), c.text) << c.name;
  }
}

TEST(DimText, MeasurementInEveryUnitOfTheStyle) {
  // 12.5 drawing units in each primary unit, then in each alternate unit after the
  // default primary text; Windows desktop and unknown codes format as decimal.
  struct Case { int unit; const char* text; };
  // Units 3 and 4 take the drawing unit as an inch, so 12.5 is one foot and half an inch. With a
  // fraction present the zero whole inch is left out: 1'-1/2", where the engineering form keeps
  // 0.50.
  for (const Case& c : {Case{1, "1.25E+01"}, {2, "12.50"}, {3, "1'-0.50\""}, {4, "1'-\\S1/2;\""}, {5, "12\\S1/2;"},
                        {6, "12.50"}, {9, "12.50"}}) {
    doc::DimStyle s = doc::standard_dim_style();
    s.linear_unit = static_cast<std::uint8_t>(c.unit);
    s.decimals = 2;
    EXPECT_EQ(format_dimension_text(12.5, doc::Dimension{}, s, ""), c.text) << "unit " << c.unit;
  }
  // Alternate units 4 and 5 stack their fractions, while 6 and 7 write the same values unstacked.
  for (const Case& c : {Case{1, "[1.25E+01]"}, {2, "[12.50]"}, {3, "[1'-0.50\"]"}, {4, "[1'-\\S1/2;\"]"},
                        {5, "[12\\S1/2;]"}, {6, "[1'-1/2\"]"}, {7, "[12 1/2]"}, {8, "[12.50]"}}) {
    doc::DimStyle s = doc::standard_dim_style();
    s.alt = true;
    // A factor of 1 makes the alternate number equal the primary one, so only the unit format
    // differs.
    s.alt_factor = 1;
    s.alt_unit = static_cast<std::uint8_t>(c.unit);
    EXPECT_EQ(format_dimension_text(12.5, doc::Dimension{}, s, ""), std::string("12.5000 ") + c.text)
        << "alternate unit " << c.unit;
  }
  // The linear factor scales both; the alternate rounding step applies to the alternate only.
  doc::DimStyle s = doc::standard_dim_style();
  // 12.5 × 2 = 25 is the primary number. The alternate starts from that scaled value: 25 × 0.1 =
  // 2.5, which the step of 1 takes up to 3, shown with one decimal as 3.0. A tie goes up here,
  // unlike in the decimal formatter, where 2.5 without decimals gives 2.
  s.linear_factor = 2;
  s.alt = true;
  s.alt_round = 1;
  s.alt_factor = 0.1;
  s.alt_decimals = 1;
  EXPECT_EQ(format_dimension_text(12.5, doc::Dimension{}, s, ""), "25.0000 [3.0]");
}

TEST(DimText, PostAndOverridesStayBounded) {
  // Doubled, this template is 80,004 bytes long, well past the 65,536 bytes that the result may
  // hold, so the substitution has to cut it.
  std::string big(40000, 'a');
  big += "<>";
  std::string out = substitute_measurement(big + big, "\xE2\x8C\x80\xE2\x8C\x80");
  EXPECT_LE(out.size(), 65536u);
  EXPECT_NE(static_cast<unsigned char>(out.back()) & 0xC0, 0x80u);  // never half a character
  // The sign depends on the characters, not on the value: digits of zero alone stay bare, and a
  // suffix is enough to bring the sign back.
  EXPECT_EQ(signed_unless_zero("0.00", '+'), "0.00");
  EXPECT_EQ(signed_unless_zero("0.00mm", '+'), "+0.00mm");
}

// In "%%" the first sign stands before another and becomes three, the second stays single, which
// makes four. In "%⌀" the three from the percent sign are followed by "%%c", which makes five and
// a "c". A percent sign before anything else, or at the end, is left alone.
TEST(DimText, PercentCodesForTheDrawingFile) {
  struct Case { const char* in; const char* out; };
  for (const Case& c : {Case{"\xE2\x8C\x80" "10", "%%c10"}, {"%%", "%%%%"}, {"50%", "50%"},
                        {"%\xE2\x8C\x80", "%%%%%c"}, {"a%b", "a%b"}})
    EXPECT_EQ(text_to_dxf_percent_codes(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quodra::render
