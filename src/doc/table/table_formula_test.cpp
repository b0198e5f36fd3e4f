/*
 * Checks single formulas, whole-table recalculation and the rewriting of references against small
 * tables built in memory. Most tests go through the same few helpers: one builds a grid of texts,
 * one a single row of formulas, and others turn results or cells into strings to compare. Single
 * formulas are evaluated with no results of other formulas, so their tables hold plain text only.
 * Dependencies between formula cells are covered by the recalculation tests, which compare the
 * texts written into the cells.
 */
#include "doc/table/table_formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "doc/table/reference_shift.h"
#include "doc/table/table_recalc.h"

namespace quodra::doc {
namespace {

// A rows × cols table whose cells hold the given texts, row by row ("" blank).
Table text_grid(std::size_t rows, std::size_t cols, std::vector<std::string> texts = {}) {
  Table t;
  t.col_widths.assign(cols, 1.0);
  t.row_heights.assign(rows, 1.0);
  t.cells.assign(rows, std::vector<TableCell>(cols));
  // Texts fill the grid row by row: with three columns, index 4 lands in row 1, column 1. Fewer
  // texts leave the remaining cells blank; more than rows × cols would run past the grid.
  for (std::size_t i = 0; i < texts.size(); ++i) t.cells[i / cols][i % cols].text = texts[i];
  // Title and header are switched off so that the first rows are styled like data rows unless a
  // test turns them on.
  t.title = t.header = false;
  return t;
}

// One formula text parsed and evaluated against the table, as a recalculation does for
// each formula cell.
FormulaResult evaluate_formula_text(const Table& t, std::string_view formula) {
  std::expected<FormulaExpr, FormulaError> e = parse_table_formula(formula);
  if (!e) return std::unexpected(e.error());
  // The context is made without results, so a reference to a formula cell would read as a cycle
  // here.
  return evaluate_formula(formula_context(t), *e);
}

// Gives errors and numbers one comparable form. Numbers are printed with six decimals, so the
// value 1 is "1.000000", which is why expectations use std::to_string too.
std::string shown(const FormulaResult& r) {
  if (!r) return std::string(formula_error_text(r.error()));
  return std::to_string(*r);
}

TEST(TableFormula, EvaluatesTheLanguage) {
  // A1..A3 blank; B1 abc, B2 12%, B3 1,5; C1 2, C2 3, C3 4.
  const Table t = text_grid(3, 3, {"", "abc", "2", "", "12%", "3", "", "1,5", "4"});
  // NaN in the value marks a row that expects an error, and only then is the error field looked
  // at. The {} in the other rows is just a filler.
  struct Case {
    const char* formula;
    double value;  // NaN: an error
    FormulaError error;
  };
  const double e = NAN;
  const Case cases[] = {
      {"=", e, FormulaError::Syntax},
      {"", e, FormulaError::Syntax},
      {"==1", e, FormulaError::Syntax},
      {"= 1 +\t2", 3, {}},
      {"  =1+2  ", 3, {}},
      {"1+2", 3, {}},
      {"-2^2", 4, {}},
      {"2^-2", 0.25, {}},
      {"2^3^2", 512, {}},
      {"-(2^2)", -4, {}},
      {"=1e999+0", e, FormulaError::Value},
      {"=c1", 2, {}},
      {"=$C$2", 3, {}},
      {"=C$2+$C3", 7, {}},
      {"=A0", e, FormulaError::Syntax},
      {"=AAAA1", e, FormulaError::Syntax},
      {"=A12345678", e, FormulaError::Syntax},
      {"=A1B", e, FormulaError::Syntax},
      {"=sum()", e, FormulaError::Syntax},
      {"=ABS(1,2)", e, FormulaError::Syntax},
      {"=ROUND(1,2,3)", e, FormulaError::Syntax},
      {"=foo(1)", e, FormulaError::Syntax},
      {"=sum 1", e, FormulaError::Syntax},
      {"=(1+2", e, FormulaError::Syntax},
      {"=1 2", e, FormulaError::Syntax},
      {"=SUM(1;2)", 3, {}},
      {"=avg(1,2,6)", 3, {}},
      {"=ROUND(2.5)", 3, {}},
      {"=ROUND(-2.5)", -3, {}},
      {"=ROUND(1234.5678,-2)", 1200, {}},
      {"=ROUND(1.123456789123,12)", 1.12345679, {}},
      {"=ABS(-3)", 3, {}},
      {"=AVERAGE(A1:A3)", e, FormulaError::DivZero},
      {"=COUNT(A1:A3)", 0, {}},
      {"=MIN(A1:A3)", 0, {}},
      {"=MAX(A1:A3)", 0, {}},
      {"=SUM(A1:A3)", 0, {}},
      {"=MIN(C1:C3)", 2, {}},
      {"=MAX(C3:C1)", 4, {}},
      {"=B1", e, FormulaError::Value},
      {"=SUM(B1)", 0, {}},
      {"=COUNT(B1)", 0, {}},
      {"=A1", 0, {}},
      {"=B2", 0.12, {}},
      {"=B3", 15, {}},
      {"=C1:C3*2", 18, {}},
      {"=Z99", e, FormulaError::Ref},
      {"=SUM(A1:Z99)", e, FormulaError::Ref},
      {"=SUM(A1:Z10000)", e, FormulaError::Limit},
      {"=1/0", e, FormulaError::DivZero},
      {"=1/-0", e, FormulaError::DivZero},
      {"=(-8)^(1/3)", e, FormulaError::Value},
      {"=#ref", e, FormulaError::Ref},
      {"=A1:#REF", e, FormulaError::Ref},
      {"=#REF:A1", e, FormulaError::Syntax},
      {"=#RE", e, FormulaError::Syntax},
      {"=50%", e, FormulaError::Syntax},
      {"=1.2.3", e, FormulaError::Syntax},
      {"=.", e, FormulaError::Syntax},
      {"=1e", e, FormulaError::Syntax},  // "e" left over as a word that is no function
      {"=\xC3\xA9", e, FormulaError::Syntax},
      {"=1\n+1", e, FormulaError::Syntax},
  };
  for (const Case& c : cases) {
    const FormulaResult r = evaluate_formula_text(t, c.formula);
    if (std::isnan(c.value)) {
      EXPECT_EQ(shown(r), formula_error_text(c.error)) << c.formula;
    } else {
      ASSERT_TRUE(r.has_value()) << c.formula << " gave " << shown(r);
      EXPECT_DOUBLE_EQ(*r, c.value) << c.formula;
    }
  }
  // A lone literal is not checked for finiteness, so it comes back as infinity, while the row
  // "=1e999+0" above passes through an addition and expects the Value error.
  const FormulaResult inf = evaluate_formula_text(t, "=1e999");
  ASSERT_TRUE(inf.has_value());
  EXPECT_TRUE(std::isinf(*inf));
}

TEST(TableFormula, LimitsOfOneFormula) {
  const Table t = text_grid(1, 1);
  auto result = [&](const std::string& f) { return shown(evaluate_formula_text(t, f)); };
  // 32 signs are the most allowed, and being an even number of minus signs they cancel out to 1.
  EXPECT_EQ(result("=" + std::string(32, '-') + "1"), std::to_string(1.0));
  EXPECT_EQ(result("=" + std::string(33, '-') + "1"), "#LIMIT");
  // The outermost expression uses one of the 32 levels itself, which leaves 31 for parentheses.
  EXPECT_EQ(result("=" + std::string(31, '(') + "1" + std::string(31, ')')), std::to_string(1.0));
  EXPECT_EQ(result("=" + std::string(32, '(') + "1" + std::string(32, ')')), "#LIMIT");
  std::string args = "=SUM(1";
  // The text starts with one argument and the loop adds 255, reaching the limit of 256 exactly;
  // one more must fail.
  for (int i = 1; i < 256; ++i) args += ",1";
  EXPECT_EQ(result(args + ")"), std::to_string(256.0));
  EXPECT_EQ(result(args + ",1)"), "#LIMIT");
  // 1024 characters after the "=" are accepted, 1025 are not.
  EXPECT_EQ(result("=1" + std::string(1021, ' ') + "+1"), std::to_string(2.0));
  // The body is 1 + 1022 + 2 = 1025 characters long. The blanks count because they lie inside the
  // formula, where trimming does not reach them.
  EXPECT_EQ(result("=1" + std::string(1022, ' ') + "+1"), "#LIMIT");
}

TEST(TableFormula, CellReferencesReadAndWritten) {
  struct Case {
    const char* text;
    std::uint64_t row, col;
  };
  // The columns sit where the number of letters changes: Z is 25 and AA is 26, ZZ is 701 and AAA
  // is 702. The last reference but one is the largest that can be read, with row and column both
  // at their maximum.
  for (const Case c : {Case{"A1", 0, 0}, {"z10", 9, 25}, {"AA3", 2, 26}, {"$ZZ$1", 0, 701}, {"AAA1", 0, 702},
                       {"ZZZ9999999", 9999998, 18277}, {" B$2 ", 1, 1}}) {
    const auto r = parse_cell_reference(c.text);
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(r->row, c.row) << c.text;
    EXPECT_EQ(r->col, c.col) << c.text;
  }
  for (const char* bad : {"A", "1", "A0", "AAAA1", "A12345678", "A1B", "A-1", ""})
    EXPECT_FALSE(parse_cell_reference(bad)) << bad;
  EXPECT_EQ(format_cell_reference(0, 0), "A1");
  EXPECT_EQ(format_cell_reference(9, 25), "Z10");
  EXPECT_EQ(format_cell_reference(2, 26), "AA3");
  EXPECT_EQ(format_cell_reference(0, 18277), "ZZZ1");
}

// A 1 × n table whose first cells hold the given formulas (the rest blank).
Table formulas(std::vector<const char*> fs, std::size_t cols = 0) {
  Table t = text_grid(1, std::max(cols, fs.size()));
  // An empty string leaves the cell without any formula, which is different from a cell whose
  // formula is empty. Entries must not be null.
  for (std::size_t i = 0; i < fs.size(); ++i)
    if (*fs[i]) t.cells[0][i].formula = fs[i];
  return t;
}

std::vector<std::string> texts(const Table& t) {
  std::vector<std::string> out;
  for (const auto& row : t.cells)
    for (const auto& c : row) out.push_back(c.text);
  return out;
}

using Texts = std::vector<std::string>;

TEST(TableRecalc, OrdersByDependencyAndMarksCycles) {
  const TableStyle style = standard_table_style();
  // Each formula depends on a cell to its right, so evaluating from left to right would fail. The
  // values arise as C1 = 1.5 + 2 = 3.5, B1 = 4.5 and A1 = 9.
  Table t = formulas({"=B1*2", "=C1+1", "=SUM(D1:E1)", "", ""});
  t.cells[0][3].text = "1.5";
  t.cells[0][4].text = "2";
  EXPECT_TRUE(recalculate_table_formulas(t, style));
  EXPECT_EQ(texts(t), (Texts{"9", "4.5", "3.5", "1.5", "2"}));
  EXPECT_FALSE(recalculate_table_formulas(t, style)) << "a second run changes nothing";

  // A1 and B1 refer to each other and D1 to itself. C1 is on no loop but reads one, so it shows
  // the cycle error too, and F1 takes over the syntax error of E1.
  Table cyc = formulas({"=B1", "=A1", "=A1+1", "=D1", "=1+", "=E1*2"});
  recalculate_table_formulas(cyc, style);
  EXPECT_EQ(texts(cyc), (Texts{"#CYCLE", "#CYCLE", "#CYCLE", "#CYCLE", "#SYNTAX", "#SYNTAX"}));

  // With no formula in the table, nothing may be touched, which the comparison with the copy
  // confirms.
  Table plain = text_grid(2, 2, {"1", "2", "3", "x"});
  const Table before = plain;
  EXPECT_FALSE(recalculate_table_formulas(plain, style));
  EXPECT_EQ(plain, before);
}

TEST(TableRecalc, WritesInTheCellStyleAndKeepsCellsOutsideTheGrid) {
  TableStyle style = standard_table_style();
  CellStyle text_style = table_cell_style(style, "Data");
  text_style.name = "AsText";
  text_style.format = CellFormat::Text;
  table_style_put_cell_style(style, text_style);
  CellStyle pct = table_cell_style(style, "Data");
  pct.name = "Pct";
  pct.format = CellFormat::Percent;
  pct.precision = 1;
  table_style_put_cell_style(style, pct);

  Table t = formulas({"=1+2", "=1/4", "=1e999", "=1/3"});
  // Written in another case than the style's own name, and the row style below has blanks around
  // it as well; the expected texts show that both are still matched.
  t.cells[0][0].style = "astext";
  t.row_styles = {" pct "};
  // A style on the cell wins over the row's percent style, and an infinite result is written as
  // "#NUM". The blank style name on the next cell counts as none, so that cell falls back to the
  // row style and shows 33.3%.
  t.cells[0][2].style = "Data";
  t.cells[0][3].style = " ";
  // A formula in a row without a height takes no part.
  t.cells.push_back({TableCell{"old", std::nullopt, "", "=1+1", std::nullopt}});
  recalculate_table_formulas(t, style);
  EXPECT_EQ(texts(t), (Texts{"=1+2", "25.0%", "#NUM", "33.3%", "old"}));
}

TEST(TableRecalc, StyleOfTheTitleAndHeaderRows) {
  TableStyle style = standard_table_style();
  for (const char* name : {"Title", "Header"}) {
    CellStyle s = table_cell_style(style, name);
    s.format = CellFormat::Decimal;
    // Different precisions make the style visible in the text: three decimals for the title row,
    // one for the header row.
    s.precision = name[0] == 'T' ? 3 : 1;
    table_style_put_cell_style(style, s);
  }
  Table t = text_grid(3, 1);
  for (auto& row : t.cells) row[0].formula = "=2";
  t.title = true;
  t.header = true;
  recalculate_table_formulas(t, style);
  EXPECT_EQ(texts(t), (Texts{"2.000", "2.0", "2"}));
  // Without a title the header style moves up to the first row, so the same formulas give "2.0"
  // there and plain "2" below.
  t.title = false;
  recalculate_table_formulas(t, style);
  EXPECT_EQ(texts(t), (Texts{"2.0", "2", "2"}));
}

TEST(TableRecalc, BoundsOnFormulasAndVisits) {
  const TableStyle style = standard_table_style();
  // Runs once at the limit and once just above it. Looking at both the first and the last cell
  // shows that exceeding the limit refuses them both, not only the surplus formula.
  for (std::size_t n : {kMaxFormulaCells, kMaxFormulaCells + 1}) {
    Table t = text_grid(1, n);
    for (auto& c : t.cells[0]) c.formula = "=1";
    recalculate_table_formulas(t, style);
    EXPECT_EQ(t.cells[0].front().text, n > kMaxFormulaCells ? "#LIMIT" : "1");
    EXPECT_EQ(t.cells[0].back().text, n > kMaxFormulaCells ? "#LIMIT" : "1");
  }
  // 42 formulas in column A each summing the same 100000 blank cells B1:K10000:
  // the first 40 spend the visit budget exactly, the rest are refused.
  Table big;
  big.title = big.header = false;
  big.col_widths.assign(11, 1.0);
  big.row_heights.assign(10000, 1.0);
  big.cells.resize(10000);
  // These rows hold a single cell although the grid has 11 columns; the missing cells of B to K
  // read as blank. The range covers 10000 × 10 = 100000 cells, the most one range may have, so
  // only the total over all formulas can fail.
  for (std::size_t r = 0; r < 42; ++r) big.cells[r] = {TableCell{"", std::nullopt, "", "=SUM(B1:K10000)", std::nullopt}};
  recalculate_table_formulas(big, style);
  // Index 39 is the fortieth formula, the last one within 40 × 100000 = 4000000 visits.
  EXPECT_EQ(big.cells[39][0].text, "0");
  EXPECT_EQ(big.cells[40][0].text, "#LIMIT");
  EXPECT_EQ(big.cells[41][0].text, "#LIMIT");
}

TEST(ReferenceShift, FollowsInsertedAndDeletedRowsAndColumns) {
  struct Case {
    const char* formula;
    TableEdit edit;
    std::uint64_t at;
    const char* expected;
  };
  // Indices are zero-based, so deleting at 2 removes row 3: A3 becomes "#REF" and B5 moves to B4.
  // A range shrinks when one of its ends is deleted and is lost only when nothing of it remains.
  // References that move are written anew, without dollar signs and with ordered corners, while
  // unaffected ones keep their spelling. The formula with "&" does not tokenise and is returned
  // unchanged.
  const Case cases[] = {
      {"=A3+B5", TableEdit::InsertRow, 3, "=A3+B6"},
      {"=A3+B5", TableEdit::DeleteRow, 2, "=#REF+B4"},
      {"=SUM(A1:A5)", TableEdit::DeleteRow, 0, "=SUM(A1:A4)"},
      {"=SUM(A1:A5)", TableEdit::DeleteRow, 5, "=SUM(A1:A5)"},
      {"=SUM(A1:A5)", TableEdit::InsertRow, 2, "=SUM(A1:A6)"},
      {"=SUM(A3:A5)", TableEdit::DeleteRow, 0, "=SUM(A2:A4)"},
      {"=SUM(B2:B2)", TableEdit::DeleteRow, 1, "=SUM(#REF)"},
      {"=SUM(B2:C2)", TableEdit::DeleteColumn, 1, "=SUM(B2:B2)"},
      {"=$A$1*2", TableEdit::InsertRow, 0, "=A2*2"},
      {"=$A$1*2", TableEdit::InsertRow, 5, "=$A$1*2"},
      {"=SUM(B5:A1)", TableEdit::InsertColumn, 1, "=SUM(A1:C5)"},
      {"=SUM(B5:A1)", TableEdit::InsertColumn, 3, "=SUM(B5:A1)"},
      {"=SUM(A1 : B2)", TableEdit::InsertRow, 9, "=SUM(A1 : B2)"},
      {"=A1:#REF+C1", TableEdit::DeleteColumn, 0, "=#REF:#REF+B1"},
      {"  =A1", TableEdit::InsertRow, 4, "=A1"},
      {"=A1 & B1", TableEdit::InsertRow, 0, "=A1 & B1"},
      {"A1+1", TableEdit::InsertRow, 0, "A2+1"},
      {"=sum(z1, b1)", TableEdit::InsertColumn, 2, "=sum(AA1, b1)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shift_formula_references(c.formula, c.edit, c.at), c.expected)
        << c.formula << " edit " << int(c.edit) << " at " << c.at;

  Table t = formulas({"=B1+1", "", "=SUM(A1:B1)"});
  // Only the formula texts change; the cells stay in their places, so the second formula is still
  // found at column index 2.
  EXPECT_TRUE(shift_table_formula_references(t, TableEdit::InsertColumn, 1));
  EXPECT_EQ(*t.cells[0][0].formula, "=C1+1");
  EXPECT_EQ(*t.cells[0][2].formula, "=SUM(A1:C1)");
  // No formula refers to a row at or below the insertion, so nothing changes and the result is
  // false.
  EXPECT_FALSE(shift_table_formula_references(t, TableEdit::InsertRow, 5));
}

}  // namespace
}  // namespace quodra::doc
