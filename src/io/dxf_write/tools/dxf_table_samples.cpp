// Writes drawings holding tables with formulas, recalculated through the model, as DXF
// files into a folder: the input of the table checks with an independent reader.
#include <cstdio>
#include <filesystem>
#include <string>

#include "doc/drawing.h"
#include "doc/table/table_recalc.h"
#include "doc/table_style.h"
#include "io/dxf_write/dxf_writer.h"

namespace {

using namespace quodra;

doc::TableCell cell(std::string text, std::optional<std::string> formula = std::nullopt) {
  doc::TableCell c;
  c.text = std::move(text);
  c.formula = std::move(formula);
  return c;
}

// A priced parts list: a title row merged over all columns, a header row, four data
// rows, a totals row and a row of the failures a formula can meet.
doc::Table parts_table(const doc::TableStyle& style) {
  doc::Table t;
  t.insert = {10, 50, 0};
  t.col_widths = {4.0, 2.0, 2.5, 3.0};
  t.row_heights = {1.0, 0.8, 0.6, 0.6, 0.6, 0.6, 0.7, 0.7};
  t.style = style.name;
  t.text_height = style.text_height;
  t.cells = {
      {cell("Parts"), cell(""), cell(""), cell("")},
      {cell("Item"), cell("Qty"), cell("Price"), cell("Amount")},
      {cell("Bolt"), cell("12"), cell("0.35"), cell("", "=B3*C3")},
      {cell("Nut"), cell("12"), cell("0.1"), cell("", "=B4*C4")},
      {cell("Washer"), cell("1,000"), cell("2%"), cell("", "=B5*C5")},
      {cell("Bracket"), cell("3"), cell("4.75"), cell("", "=ROUND(B6*C6/3, 1)+0")},
      {cell("Total"), cell("", "=SUM(B3:B6)"), cell("", "=AVERAGE(C3:C6)"), cell("", "=sum(D3:D6)")},
      {cell("", "=COUNT(A3:C6)"), cell("", "=MAX(B3:B6)^2-MIN(B3:B6)"), cell("", "=1/(B3-12)"), cell("", "=D8+1")},
  };
  t.cells[0][0].merged = std::pair{1u, 4u};
  doc::recalculate_table_formulas(t, style);
  return t;
}

doc::Drawing tables_drawing() {
  doc::Drawing d = doc::new_drawing();
  doc::TableStyle style = doc::standard_table_style();
  style.name = "Parts";
  doc::CellStyle title = doc::table_cell_style(style, "Title");
  title.fill = doc::Color::index(8);
  doc::table_style_put_cell_style(style, title);
  doc::CellStyle data = doc::table_cell_style(style, "Data");
  data.precision = 3;
  doc::table_style_put_cell_style(style, data);
  d.table_styles.push_back(style);
  (void)doc::add_entity(d, doc::Space::model(), {}, parts_table(style));

  // A second table with a merged block in the middle and a cycle.
  doc::Table grid;
  grid.insert = {30, 50, 0};
  grid.col_widths = {1.5, 1.5, 1.5};
  grid.row_heights = {0.5, 0.5, 0.5, 0.5};
  grid.title = grid.header = false;
  grid.cells.assign(4, std::vector<doc::TableCell>(3));
  grid.cells[1][1].merged = std::pair{2u, 2u};
  grid.cells[0][0] = cell("", "=B1+1");
  grid.cells[0][1] = cell("", "=A1");
  grid.cells[0][2] = cell("7");
  grid.cells[3][0] = cell("", "=C1*-2^2");
  grid.cells[3][2] = cell("", "=SUM(C1:C3)/COUNT(C1)");
  doc::recalculate_table_formulas(grid, doc::standard_table_style());
  (void)doc::add_entity(d, doc::Space::model(), {}, grid);
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dxf_table_samples OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const doc::Drawing d = tables_drawing();
  for (int v : {0, 5}) {
    io::DxfWriteOptions o{dxf::DrawingVersion(v), false};
    const auto r = io::save_dxf_file(d, dir / ("tables_" + std::to_string(v) + ".dxf"), o);
    if (!r) {
      std::fprintf(stderr, "%s\n", r.error().c_str());
      return 1;
    }
  }
  return 0;
}
