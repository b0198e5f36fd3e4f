// The .lin reader: what each pattern line gives, what each refused line reports, and
// the limits that keep a huge or hostile text cheap.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "doc/lin_file.h"

namespace quodra::doc {
namespace {

// Runs short linetype texts through parse_lin_file and compares the definitions and warnings it
// returns with exact expectations. dash and text_at build the expected elements, and tables of
// cases are walked in loops that name the failing case by SCOPED_TRACE. Warning texts are compared
// whole and in order, so a change of wording, line counting or sequence in the reader fails here.
// The shared warning functions and the angle and number parsers are also called directly.
LinetypeElement dash(double length) {
  LinetypeElement e;
  e.length = length;
  return e;
}

// Starts from dash and fills every other field except shape. Text and style are set together
// because an element has either both or neither.
LinetypeElement text_at(double length, std::string text, std::string style, double scale, double rotation, double x,
                        double y, bool absolute = false) {
  LinetypeElement e = dash(length);
  e.text = std::move(text);
  e.style = std::move(style);
  e.scale = scale;
  e.rotation = rotation;
  e.x_offset = x;
  e.y_offset = y;
  e.absolute_rotation = absolute;
  return e;
}

TEST(LinFile, PatternLinesGiveTheirElements) {
  struct Case {
    const char* pattern;
    std::vector<LinetypeElement> elements;
  };
  // A text joins the dash or gap just before it and adds no element: the HW line has four fields
  // after the A but gives three elements, with HW on the -0.2 gap. The table also fixes that the
  // leading A may be missing or lower case, that empty fields are dropped, that the later of two X
  // values wins, and that commas and brackets inside quotes belong to the text. Both 90 degrees
  // and 100 grads come to π/2.
  const Case cases[] = {
      {"A,.5,-.25", {dash(0.5), dash(-0.25)}},
      {".5,-.25", {dash(0.5), dash(-0.25)}},
      {"a, 0 , -.2", {dash(0), dash(-0.2)}},
      {"A,.5,,-.25,", {dash(0.5), dash(-0.25)}},
      {"A,5.,-1e-1", {dash(5), dash(-0.1)}},
      {"A,.5,-.2,[\"HW\",STANDARD,S=.1,R=0.0,X=-0.1,Y=-.05],-.25",
       {dash(0.5), text_at(-0.2, "HW", "STANDARD", 0.1, 0, -0.1, -0.05), dash(-0.25)}},
      // A text with no dash before it, or after another text, gets a dot of its own.
      {"A,[\"X\",ST],[\"Y\",ST],1", {text_at(0, "X", "ST", 1, 0, 0, 0), text_at(0, "Y", "ST", 1, 0, 0, 0), dash(1)}},
      {"A,1,[\"a,b]\" , ST ,s=2,x=1,X=3,u=90]", {text_at(1, "a,b]", "ST", 2, std::numbers::pi / 2, 3, 0)}},
      {"A,1,[\"\",ST,A=100g]", {text_at(1, "", "ST", 1, std::numbers::pi / 2, 0, 0, true)}},
      {"A,1,[\"t\",ST,r=90d]", {text_at(1, "t", "ST", 1, std::numbers::pi / 2, 0, 0)}},
      {"A,1,[\"t\",ST,R=1.5r]", {text_at(1, "t", "ST", 1, 1.5, 0, 0)}},
      {"A,.5,[BOX,shapes.shx,S=.1],-.25", {dash(0.5), dash(-0.25)}},
      {"A,0,[\"o\",ST],0", {text_at(0, "o", "ST", 1, 0, 0, 0), dash(0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // The header is the same for every case, so a failure can only come from the pattern line.
    ResourceParseReport<Linetype> got = parse_lin_file(std::string("*L,desc\n") + c.pattern + "\n");
    // Stops the test on a wrong count, because the lines below index definitions[0]. The count can
    // be wrong with no warning given, so the message checks for one before calling front.
    ASSERT_EQ(got.definitions.size(), 1u) << (got.warnings.empty() ? "" : got.warnings.front());
    EXPECT_EQ(got.definitions[0].elements.size(), c.elements.size());
    // The size check above does not stop the test, so the loop is bounded by both lists.
    for (std::size_t i = 0; i < c.elements.size() && i < got.definitions[0].elements.size(); ++i) {
      const LinetypeElement& g = got.definitions[0].elements[i];
      const LinetypeElement& w = c.elements[i];
      EXPECT_EQ(g.text, w.text) << i;
      EXPECT_EQ(g.style, w.style) << i;
      EXPECT_EQ(g.length, w.length) << i;
      EXPECT_EQ(g.scale, w.scale) << i;
      // Converting degrees or grads multiplies by a rounded π, so only the rotation gets a
      // tolerance. The other numbers must be the very double that the literal gives.
      EXPECT_NEAR(g.rotation, w.rotation, 1e-15) << i;
      EXPECT_EQ(g.x_offset, w.x_offset) << i;
      EXPECT_EQ(g.y_offset, w.y_offset) << i;
      EXPECT_EQ(g.absolute_rotation, w.absolute_rotation) << i;
      EXPECT_FALSE(g.shape) << i;
    }
  }
}

TEST(LinFile, HeadersDescriptionsAndByteOrderMarks) {
  ResourceParseReport<Linetype> got = parse_lin_file(
      "\xEF\xBB\xBF\xEF\xBB\xBF;; comment\r\n"
      "*DASHED,Dashed __ __\r\n"
      "\r\n"
      "; between header and pattern\r\n"
      "A,.5,-.25\r\n"
      "  *Mixed Case , a\tb " + std::string(300, 'd') + "\n"
      "A,1,-1\n");
  ASSERT_EQ(got.definitions.size(), 2u);
  // The message is only evaluated when the check fails, that is, when there is a first warning to
  // print.
  EXPECT_TRUE(got.warnings.empty()) << got.warnings.front();
  EXPECT_EQ(got.definitions[0], (Linetype{"DASHED", "Dashed __ __", {dash(0.5), dash(-0.25)}}));
  EXPECT_EQ(got.definitions[1].name, "Mixed Case");
  // The tab is dropped before the cut to 255 characters: "ab " takes 3 and leaves room for 252 of
  // the 300 letters.
  EXPECT_EQ(got.definitions[1].description, "ab " + std::string(252, 'd'));
}

TEST(LinFile, RefusedLinesAreWarningsNamingTheirLine) {
  struct Case {
    std::string text;
    std::vector<std::string> kept;
    std::vector<std::string> warnings;
  };
  auto one = [](std::string pattern, std::string error) {
    return Case{"*L\n" + pattern + "\n", {}, {"line 2: linetype L: " + error + "; skipped"}};
  };
  // A pattern line uses up its header, so a second one in a row is reported as having none. A
  // header that is followed by another header, or by the end of the text, is reported under its
  // own line number. For a repeated name the duplicate is reported and not the bad field zzz, and
  // a shape's warning stays even when a later field refuses the linetype.
  const Case cases[] = {
      one("A,0,0", "every element has zero length"),
      one("A", "no dashes"),
      one("B,.5,-.25", "unknown alignment `B` (expected A)"),
      one(",.5", "unknown alignment `` (expected A)"),
      one("A,.5,x", "`x` is not a dash length"),
      one("A,.5,1e7", "`1e7` is not a dash length"),
      one("A,.5,nan", "`nan` is not a dash length"),
      one("A,.5]", "a ] without its ["),
      one("A,[\"x\",ST", "an unclosed [ or \""),
      one("A,\"x", "an unclosed [ or \""),
      one("A,1,[\"x\",ST]x", "`[\"x\",ST]x` is not a complete [ ] element"),
      one("A,1,[\"x]", "an unclosed [ or \""),
      one("A,1,[\"" + std::string(256, 't') + "\",ST]", "embedded text that is too long or has control characters"),
      one("A,1,[\"a\tb\",ST]", "embedded text that is too long or has control characters"),
      one("A,1,[\"x\" y,ST]", "text element: expected a comma after the text"),
      one("A,1,[\"x\"]", "text element: the text style is missing"),
      one("A,1,[\"x\", ,S=1]", "text element: the text style is missing"),
      one("A,1,[\"x\",S=1]", "text element: the text style is missing"),
      one("A,1,[\"x\",ST,S]", "text element: `S` is not key=value"),
      one("A,1,[\"x\",ST,S=0]", "text element: bad scale `0`"),
      one("A,1,[\"x\",ST,S=-1]", "text element: bad scale `-1`"),
      one("A,1,[\"x\",ST,R=100001]", "text element: bad rotation `100001`"),
      one("A,1,[\"x\",ST,R=45q]", "text element: bad rotation `45q`"),
      one("A,1,[\"x\",ST,X=a]", "text element: bad X offset `a`"),
      one("A,1,[\"x\",ST,y= 2e9]", "text element: bad Y offset ` 2e9`"),
      one("A,1,[\"x\",ST,Sx=1]", "text element: unknown option `SX`"),
      {"A,1\n*L\nA,1\nA,2\n",
       {"L"},
       {"line 1: pattern line without a *NAME line before it; skipped",
        "line 4: pattern line without a *NAME line before it; skipped"}},
      {"*Border\nA,1\n*BORDER\nA,zzz\n", {"Border"}, {"line 4: linetype BORDER is defined twice; the first definition is kept"}},
      {"*A\n*B\nA,1\n*C\n", {"B"}, {"line 1: linetype A has no pattern line; skipped", "line 4: linetype C has no pattern line; skipped"}},
      {"*,x\nA,1\n",
       {},
       {"line 1: a definition without a name; skipped", "line 2: pattern line without a *NAME line before it; skipped"}},
      {"*" + std::string(256, 'n') + "\nA,1\n",
       {},
       {"line 1: a definition name that is too long or has control characters; skipped",
        "line 2: pattern line without a *NAME line before it; skipped"}},
      // A too-long line between a header and its pattern line leaves the header pending.
      {"*L\n" + std::string(4097, '1') + "\nA,1\n", {"L"}, {"line 2: line too long; skipped"}},
      {"*L\nA,.5,[BOX,shapes.shx],x\n",
       {},
       {"line 2: linetype L: shape BOX needs an SHX shape file, which Quodra can't read; left out",
        "line 2: linetype L: `x` is not a dash length; skipped"}},
  };
  for (const Case& c : cases) {
    // Some cases hold lines of thousands of characters, so the trace shows only the first 80.
    SCOPED_TRACE(c.text.substr(0, 80));
    ResourceParseReport<Linetype> got = parse_lin_file(c.text);
    std::vector<std::string> kept;
    for (const Linetype& lt : got.definitions) kept.push_back(lt.name);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(got.warnings, c.warnings);
  }
}

TEST(LinFile, LimitsOnElementsLinetypesAndWarnings) {
  std::string elements = "*L\nA";
  for (int i = 0; i < 256; ++i) elements += ",1";
  EXPECT_EQ(parse_lin_file(elements).definitions.at(0).elements.size(), 256u);
  EXPECT_EQ(parse_lin_file(elements + ",1").warnings,
            (std::vector<std::string>{"line 2: linetype L: more than 256 elements; skipped"}));
  // Empty fields do not get round the limit: this line has 513 commas and just one dash, and is
  // refused with the same message.
  EXPECT_EQ(parse_lin_file("*L\nA" + std::string(513, ',') + "1").warnings,
            (std::vector<std::string>{"line 2: linetype L: more than 256 elements; skipped"}));

  std::string many;
  for (int i = 0; i < 4097; ++i) many += "*L" + std::to_string(i) + "\nA,1\n";
  many += "garbage\n";
  ResourceParseReport<Linetype> got = parse_lin_file(many);
  EXPECT_EQ(got.definitions.size(), kMaxLinFileLinetypes);
  EXPECT_EQ(got.warnings, (std::vector<std::string>{"line 8194: more than 4096 linetypes; the rest are skipped"}));

  std::string noisy;
  for (int i = 0; i < 150; ++i) noisy += "A,1\n";
  got = parse_lin_file(noisy);
  ASSERT_EQ(got.warnings.size(), kMaxReportWarnings + 1);
  EXPECT_EQ(got.warnings[99], "line 100: pattern line without a *NAME line before it; skipped");
  EXPECT_EQ(got.warnings.back(), "more problems not listed");

  // An 8 MB line without a line feed costs one pass and one warning.
  got = parse_lin_file("*L\n" + std::string(8 << 20, '['));
  EXPECT_EQ(got.warnings,
            (std::vector<std::string>{"line 2: line too long; skipped", "line 1: linetype L has no pattern line; skipped"}));
}

TEST(ResourceParseReport, WarningsStopAtOneHundredAndAClosingLine) {
  std::vector<std::string> warnings;
  push_warning(warnings, 7, "");
  EXPECT_EQ(warnings.back(), "line 7: ");
  for (std::uint64_t line = 8; line < 200; ++line) push_line_warning(warnings, line, "bad");
  ASSERT_EQ(warnings.size(), kMaxReportWarnings + 1);
  EXPECT_EQ(warnings[99], "line 106: bad");
  EXPECT_EQ(warnings.back(), "more problems not listed");
}

TEST(LinFile, AnglesAndNumbers) {
  EXPECT_NEAR(*parse_lin_angle("45"), std::numbers::pi / 4, 1e-15);
  EXPECT_NEAR(*parse_lin_angle(" 45D "), std::numbers::pi / 4, 1e-15);
  EXPECT_NEAR(*parse_lin_angle("50g"), std::numbers::pi / 4, 1e-15);
  // Radians need no conversion, so this value is compared exactly.
  EXPECT_EQ(*parse_lin_angle("-2r"), -2);
  EXPECT_TRUE(parse_lin_angle("100000"));
  // Refused are a unit without a number, a second unit letter, a space inside the number and
  // values beyond the bound; 100000 itself is accepted above.
  for (const char* bad : {"", "d", "100001", "1e300", "inf", "4 5", "45dd"}) EXPECT_FALSE(parse_lin_angle(bad)) << bad;
  EXPECT_EQ(*parse_lin_number(" -1000000 "), -1000000);
  for (const char* bad : {"", ".", "1,5", "0x10", "1000000.5", "+-1"}) EXPECT_FALSE(parse_lin_number(bad)) << bad;
}

}  // namespace
}  // namespace quodra::doc
