// Tolerance frames: the text codes, the layout of lines and cells, the symbols, and
// the frame text built from its fields.
#include "doc/tolerance_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/utf8.h"
#include "doc/tolerance_text.h"

namespace quodra::doc {
namespace {

using geom::Vec2;

// Checks the parser and the layout on their own, then the text builder, and joins them where built
// text is parsed again. The helper here makes a text as wide as its character count times the
// height, which lets the expected positions be worked out by hand. describe turns parsed lines
// into one string, so that a whole parse compares in one step. The layout tests mostly use height
// 1 and gap 0.25, whose fractions are exact in binary, so unturned frames can be compared with
// plain equality.
double chars_times_height(std::string_view t, double h) { return double(base::utf8_to_u32(t).size()) * h; }

// Lines joined by '/', cells by '|', symbols as <name>.
std::string describe(const std::vector<ToleranceLine>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '/';
    for (std::size_t c = 0; c < lines[i].size(); ++c) {
      if (c) out += '|';
      for (const ToleranceRun& r : lines[i][c])
        out += std::holds_alternative<std::string>(r) ? std::get<std::string>(r)
                                                      : "<" + std::string(gdt_symbol_name(std::get<GdtSymbol>(r))) + ">";
    }
  }
  return out;
}

TEST(ToleranceText, CodesParseIntoLinesCellsAndRuns) {
  // A break opens a line with an empty cell, so a text ending in "^j" ends in a slash. In the
  // nine-line case the ninth line is dropped.
  const std::pair<std::string, std::string> cases[] = {
      {"{\\Fgdt;j}%%v0.05%%vA", "<position>|0.05|A"},
      {"{\\Fgdt;j}j", "<position>j"},
      {"\\Fgdt;jb{\\fArial;j}j", "<position><perpendicularity>j<position>"},
      {"\\F gd;j", "j"},
      {"%%d%%P%%C%%%%%z", "\u00B0\u00B1<diameter>%%%z"},
      {"a\\S1^2;b\\~c\\X\\\\\\{\\}", "ab c\\X\\{}"},
      {"\\Lu\\lv\\O\\K", "uv"},
      {"x^Jy\r\nz\\Pw^j", "x/y/z/w/"},
      {"50%^x", "50%^x"},
      {"A%%", "A"},
      {"A\\", "A"},
      {"A\\Hx", "A"},
      {"A\\Fgdt", "A"},
      {"1\\P2\\P3\\P4\\P5\\P6\\P7\\P8\\P9", "1/2/3/4/5/6/7/8"},
      {"", ""},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(describe(parse_frame_text(text)), want) << text;

  std::string thirteen;
  // Thirteen separators ask for fourteen cells, the first one empty. The twelfth cell takes "10",
  // and "11" and "12" run on behind it.
  for (int i = 0; i < 13; ++i) thirteen += "%%v" + std::to_string(i);
  const auto lines = parse_frame_text(thirteen);
  ASSERT_EQ(lines[0].size(), 12u);
  EXPECT_EQ(std::get<std::string>(lines[0][11].at(0)), "101112");
}

TEST(ToleranceText, MalformedTextStaysBounded) {
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  // Characters are drawn byte by byte, so the two-byte letter is often split and 0xFF, which UTF-8
  // never uses, turns up as well.
  const std::string alphabet = "%%v^J\\PFgdt;{}jn\n\rAS~\xC3\xA9\xFF";
  for (int round = 0; round < 2000; ++round) {
    std::string t;
    const std::size_t n = rng() % 60;
    for (std::size_t i = 0; i < n; ++i) t += alphabet[rng() % alphabet.size()];
    const auto lines = parse_frame_text(t);
    ASSERT_LE(lines.size(), kMaxToleranceLines) << t;
    for (const auto& l : lines) ASSERT_LE(l.size(), kMaxToleranceCells) << t;
    const FrameLayout f = layout_tolerance_frame(t, {0, 0}, 0, 1, 0.25, chars_times_height);
    // Holds even when nothing shows, as the insertion point is then added.
    ASSERT_FALSE(f.extents.is_empty()) << t;
  }
  // Only the first 4096 characters are read.
  EXPECT_EQ(describe(parse_frame_text(std::string(5000, 'a') + "^Jb")), std::string(4096, 'a'));
  // More than 64 nested braces: the switch still closes.
  EXPECT_EQ(describe(parse_frame_text(std::string(70, '{') + "\\Fgdt;j" + std::string(70, '}') + "j")), "<position>j");
}

// Points are compared in order, so the ends have to be given as the layout gives them: left to
// right or top to bottom.
FramePolyline edge(double x0, double y0, double x1, double y1) { return {{{x0, y0}, {x1, y1}}}; }

TEST(ToleranceFrameLayout, CellsEdgesTextsAndSymbols) {
  const FrameLayout f = layout_tolerance_frame("{\\Fgdt;j}%%v0.05%%vA", {0, 0}, 0, 1, 0.25, chars_times_height);
  // The cells are 2, 4.5 and 2 wide. The single symbol needs only 1 + 2 * 0.25 = 1.5 and is raised
  // to the least width of 2h, while "0.05" needs 4 + 0.5. The order is left edges, right edge,
  // top, bottom.
  const std::vector<FramePrimitive> want = {edge(0, 1, 0, -1),  edge(2, 1, 2, -1),  edge(6.5, 1, 6.5, -1),
                                            edge(8.5, 1, 8.5, -1), edge(0, 1, 8.5, 1), edge(0, -1, 8.5, -1)};
  EXPECT_EQ(f.frame, want);
  EXPECT_EQ(f.extents.min, (Vec2{0, -1}));
  EXPECT_EQ(f.extents.max, (Vec2{8.5, 1}));
  ASSERT_EQ(f.symbols.size(), 3u);
  // The symbol box starts at x 0.5 and y -0.5, so its middle falls on (1, 0).
  EXPECT_EQ(f.symbols[0], FramePrimitive(FrameCircle{{1, 0}, 0.3}));
  ASSERT_EQ(f.texts.size(), 2u);
  // Texts are centred in their cells: 2 + (4.5 - 4) / 2 = 2.25, and for "A" 6.5 + (2 - 1) / 2 = 7.
  EXPECT_EQ(f.texts[0], (PlacedText{"0.05", 2.25, -0.5, 1, 0}));
  EXPECT_EQ(f.texts[1], (PlacedText{"A", 7, -0.5, 1, 0}));

  // Turned a quarter at (10, 0): the frame stands up from the point, arcs turn too.
  const FrameLayout r = layout_tolerance_frame("{\\Fgdt;k}", {10, 0}, geom::kPi / 2, 1, 0.25, chars_times_height);
  // The 2 by 2 cell now runs up from y 0 to 2 and reaches 1 to each side of x 10. The checks allow
  // a small error, since the cosine of a quarter turn is not exactly zero in floating point.
  EXPECT_NEAR(r.extents.min.x, 9, 1e-12);
  EXPECT_NEAR(r.extents.max.x, 11, 1e-12);
  EXPECT_NEAR(r.extents.max.y, 2, 1e-12);
  const auto& arc = std::get<FrameArc>(r.symbols.at(0));
  // The arc runs from 0 to pi in its unit box, and a quarter turn is added to both ends.
  EXPECT_NEAR(arc.start, geom::kPi / 2, 1e-12);
  EXPECT_NEAR(arc.end, 3 * geom::kPi / 2, 1e-12);
  EXPECT_DOUBLE_EQ(arc.radius, 0.45);
}

TEST(ToleranceFrameLayout, NothingToShowGivesThePoint) {
  // Nothing at all, cells of blanks, bare line breaks and a font switch without a letter are each
  // a way to show nothing.
  for (const char* t : {"", "%%v %%v  ", "\\P^J", "{\\Fgdt;}"}) {
    const FrameLayout f = layout_tolerance_frame(t, {3, 4}, 0, 1, 0.25, chars_times_height);
    EXPECT_TRUE(f.frame.empty() && f.symbols.empty() && f.texts.empty()) << t;
    EXPECT_EQ(f.extents.min, (Vec2{3, 4}));
    EXPECT_EQ(f.extents.max, (Vec2{3, 4}));
  }
  // One NaN coordinate replaces the whole point with the origin, so the y of 1 is lost too.
  const FrameLayout f = layout_tolerance_frame("A", {NAN, 1}, NAN, 1, 0.25, chars_times_height);
  EXPECT_EQ(f.extents.min, (Vec2{0, -1}));
}

// The width of the frame's only cell.
double one_cell_width(std::string_view text, double height, double gap, const TextWidthFn& w = chars_times_height) {
  const FrameLayout f = layout_tolerance_frame(text, {0, 0}, 0, height, gap, w);
  return f.extents.max.x - f.extents.min.x;
}

TEST(ToleranceFrameLayout, HeightGapAndWidthsBroughtIntoRange) {
  const std::string twelve(12, 'A');  // 24 wide at height 2
  // The cell is 24 plus twice the gap. At height 2 the gap 0 is raised to 0.5, 10 is cut to 4, -1
  // counts as 1 and NaN becomes half the height, also 1.
  EXPECT_DOUBLE_EQ(one_cell_width(twelve, 2, 0), 25);
  EXPECT_DOUBLE_EQ(one_cell_width(twelve, 2, 10), 32);
  EXPECT_DOUBLE_EQ(one_cell_width(twelve, 2, -1), 26);
  EXPECT_DOUBLE_EQ(one_cell_width(twelve, 2, NAN), 26);
  for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)})
    EXPECT_DOUBLE_EQ(layout_tolerance_frame("A", {0, 0}, 0, bad, 0, chars_times_height).texts.at(0).height, 0.18);
  EXPECT_DOUBLE_EQ(layout_tolerance_frame("A", {0, 0}, 0, 1e13, 0, chars_times_height).texts.at(0).height, 1e12);
  // An unusable width counts as 0, which leaves the least cell width of 2h.
  for (double w : {double(NAN), -5.0})
    EXPECT_DOUBLE_EQ(one_cell_width("A", 1, 0.25, [w](std::string_view, double) { return w; }), 2);
  // The width is cut to 4096 heights, and the two gaps add 0.5.
  EXPECT_DOUBLE_EQ(one_cell_width("A", 1, 0.25, [](std::string_view, double) { return 1e9; }), 4096.5);
}

TEST(ToleranceFrameLayout, LaterLinesAddOnlyTheTopEdgeThatSticksOut) {
  const FrameLayout wider = layout_tolerance_frame("A^JA%%vB", {0, 0}, 0, 1, 0.25, chars_times_height);
  // The first line gives four pieces. The second gives two left edges, the right edge, the top
  // piece from 2 to 4 and the bottom, so the extra top is at index 7.
  ASSERT_EQ(wider.frame.size(), 9u);
  EXPECT_EQ(wider.frame[7], FramePrimitive(edge(2, -1, 4, -1)));
  const FrameLayout narrower = layout_tolerance_frame("A%%vB^JA", {0, 0}, 0, 1, 0.25, chars_times_height);
  // Five pieces for the first line and three for the second, which lies wholly under the first and
  // needs no top.
  ASSERT_EQ(narrower.frame.size(), 8u);
  EXPECT_EQ(narrower.frame[7], FramePrimitive(edge(0, -3, 2, -3)));
}

TEST(ToleranceFrameLayout, SymbolShapes) {
  for (std::size_t i = 0; i < kGdtSymbolCount; ++i) EXPECT_FALSE(gdt_symbol_geometry(GdtSymbol(i)).empty()) << i;
  const auto runout = gdt_symbol_geometry(GdtSymbol::CircularRunout);
  const auto& head = std::get<FrameTriangle>(runout.at(1));
  // Repeats the steps of the layout's arrow so that the points can be compared exactly.
  const Vec2 u = geom::unit_or_zero({0.5, 0.9}), b = Vec2{0.7, 0.95} - u * 0.3, n{-u.y, u.x};
  EXPECT_EQ(head.points[0], (Vec2{0.7, 0.95}));
  EXPECT_EQ(head.points[1], b + n * 0.1);
  EXPECT_EQ(head.points[2], b - n * 0.1);
}

TEST(ToleranceFrameText, RowsBecomeCells) {
  FrameLine row;
  row.symbol = GdtSymbol::Position;
  row.tol1 = ToleranceValue{"0.05", "M", true};
  // Only three datums are written, so "D" must not appear.
  row.datums = {{"A", std::nullopt}, {"B", std::nullopt}, {"C", "rfs"}, {"D", std::nullopt}};
  FrameLine only_tol2;
  only_tol2.tol2 = ToleranceValue{" 0.1 ", std::nullopt, false};
  FrameSpec content;
  // The empty row in the middle leaves no blank line behind.
  content.lines = {row, FrameLine{}, only_tol2};
  // The missing second tolerance still takes a cell, which keeps the datums in their column; empty
  // cells are dropped only at the end of a row.
  EXPECT_EQ(build_tolerance_text(content),
            "{\\Fgdt;j}%%v{\\Fgdt;n}0.05{\\Fgdt;m}%%v%%vA%%vB%%vC{\\Fgdt;s}^J%%v%%v0.1");
  EXPECT_EQ(build_tolerance_text({}), "");

  FrameSpec zone;
  zone.projected = true;
  zone.datum_id = " -A- ";
  EXPECT_EQ(build_tolerance_text(zone), "{\\Fgdt;p}^J-A-");
  zone.height = "12";
  EXPECT_EQ(build_tolerance_text(zone), "12{\\Fgdt;p}^J-A-");

  EXPECT_EQ(tolerance_cell_text(ToleranceValue{"  ", "L", false}), "{\\Fgdt;l}");
  // "X" is no material condition, so a blank value with it counts as no content.
  EXPECT_EQ(tolerance_cell_text(ToleranceValue{"  ", "X", false}), "");
  EXPECT_EQ(tolerance_cell_text(ToleranceValue{"", std::nullopt, true}), "{\\Fgdt;n}");
  EXPECT_EQ(tolerance_cell_text(std::nullopt), "");
  FrameSpec nothing;
  nothing.lines = {FrameLine{std::nullopt, ToleranceValue{" ", "X", false}, std::nullopt, {}}};
  EXPECT_EQ(build_tolerance_text(nothing), "");
}

TEST(ToleranceFrameText, ValuesAreEscapedAndShowAsTyped) {
  EXPECT_EQ(escape_tolerance_value("50%"), "50%%%");
  EXPECT_EQ(escape_tolerance_value("{x}"), "\\{x\\}");
  EXPECT_EQ(escape_tolerance_value("a\nb^Jc\r\\"), "a b Jc \\\\");
  // The cut to 256 characters comes before escaping, so 256 percent signs grow to 768 characters.
  EXPECT_EQ(escape_tolerance_value(std::string(300, 'x')), std::string(256, 'x'));
  EXPECT_EQ(escape_tolerance_value(std::string(300, '%')), std::string(768, '%'));

  // What a user types comes back from the frame as that text, never as codes.
  const std::string typed = "5%{\\Fgdt;j}%%v^J\\P";
  FrameSpec content;
  content.lines = {FrameLine{std::nullopt, ToleranceValue{typed, std::nullopt, false}, std::nullopt, {}}};
  const auto lines = parse_frame_text(build_tolerance_text(content));
  // The leading bar is the empty symbol cell. Only the caret differs from what was typed, as it
  // turns into a space.
  EXPECT_EQ(describe(lines), "|5%{\\Fgdt;j}%%v J\\P");
}

TEST(ToleranceFrameText, SymbolsByNameAndFontLetter) {
  const std::pair<const char*, std::optional<GdtSymbol>> names[] = {
      {" Perpendicularity ", GdtSymbol::Perpendicularity},
      {"True Position", GdtSymbol::Position},
      {"profile-of-a-surface", GdtSymbol::SurfaceProfile},
      {"Total_Runout", GdtSymbol::TotalRunout},
      {"%%C", GdtSymbol::Diameter},
      {"\u00D8", GdtSymbol::Diameter},
      {"\u2300", GdtSymbol::Diameter},
      {"MMC", GdtSymbol::Mmc},
      {"s", GdtSymbol::Rfs},
      {"x", std::nullopt},
      {"POS\u0130TION", std::nullopt},  // a dotted capital I lower-cases to i and a dot
      {"j", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, want] : names) EXPECT_EQ(gdt_symbol_by_name(name), want) << name;
  EXPECT_EQ(gdt_symbol_by_font_letter(U'j'), GdtSymbol::Position);
  // No symbol uses the letter o, and capitals are not matched.
  EXPECT_EQ(gdt_symbol_by_font_letter(U'o'), std::nullopt);
  EXPECT_EQ(gdt_symbol_by_font_letter(U'J'), std::nullopt);
  // Each symbol must be found again by its own name and letter, which ties the name table in the
  // builder to GDT_SYMBOLS.
  for (std::size_t i = 0; i < kGdtSymbolCount; ++i) {
    EXPECT_EQ(gdt_symbol_by_name(gdt_symbol_name(GdtSymbol(i))), GdtSymbol(i));
    EXPECT_EQ(gdt_symbol_by_font_letter(char32_t(gdt_symbol_font_letter(GdtSymbol(i)))), GdtSymbol(i));
  }
}

}  // namespace
}  // namespace quodra::doc
