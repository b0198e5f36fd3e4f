// A table laid out into drawing-space pieces: cell fills, border segments and placed
// cell texts, in the cell styles of its table style. Text is not measured: column
// widths and row heights are taken as stored. The renderer, the DXF block writer and the
// table tools all use this one layout, so a table looks the same everywhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/sheet_kinds.h"
#include "doc/entity/text_kinds.h"
#include "geom/types.h"

namespace quodra::render {

using geom::Vec2;

/// Corners (left, bottom), (right, bottom), (right, top), (left, top).
struct TableFill {
  std::array<Vec2, 4> corners;
  doc::Color color;
  friend bool operator==(const TableFill&, const TableFill&) = default;
};

struct TableBorderSegment {
  Vec2 start;
  Vec2 end;
  doc::Color color;
  doc::Lineweight lineweight;
  friend bool operator==(const TableBorderSegment&, const TableBorderSegment&) = default;
};

struct TableCellText {
  std::string text_style;
  std::string text;
  std::size_t row = 0;  // the anchor cell, in the whole table
  std::size_t col = 0;
  Vec2 position;
  double height = 0.0;
  /// The width the text wraps at: its cell's (or merged span's) width inside the margins.
  double width = 0.0;
  doc::Color color;
  std::uint8_t align = 1;  // 1 top left … 9 bottom right
  friend bool operator==(const TableCellText&, const TableCellText&) = default;
};

struct TableLayout {
  std::vector<TableFill> fills;
  std::vector<TableBorderSegment> borders;
  std::vector<TableCellText> texts;
  friend bool operator==(const TableLayout&, const TableLayout&) = default;
};

/// Rows and columns laid out at most, each; a layout covers at most kMaxLayoutCells.
inline constexpr std::size_t kMaxLayoutRowsCols = 10000;
inline constexpr std::size_t kMaxLayoutCells = 1000000;

/// The whole table, fragment by fragment when its break settings split it.
TableLayout table_layout(const doc::Drawing& d, const doc::Table& t);

/// One table or fragment, without break handling.
TableLayout layout_table_cells(const doc::Drawing& d, const doc::Table& t);

/// Which positions another cell's merge covers (1) and whether marking stopped early.
struct TableCellGrid {
  bool overflow = false;
  std::vector<std::vector<std::uint8_t>> grid;
};
TableCellGrid table_cell_grid(const doc::Table& t);

/// 0, then the running sums of the first min(size, cap) sizes (non-finite sizes count 0).
std::vector<double> cumulative_offsets(const std::vector<double>& sizes, std::size_t cap);

/// The table's row heights, each raised where a text of a cell one row high, wrapped at its
/// cell's width, needs more than the row holds (its lines and the cell's margins); rows of
/// a table too big to lay out cell by cell stay as they are.
std::vector<double> table_row_heights_for_texts(const doc::Drawing& d, const doc::Table& t);

/// A placed cell text as the multiline text that shows it: at its position and height,
/// attached by the cell's alignment, wrapped at its cell's width, in the cell's text style.
doc::MText table_text_mtext(const TableCellText& text);

/// A layout kept between edits of one table: when only cell texts changed since the last
/// layout (same sizes, merges, styles and table style), only those cells' texts are
/// placed again; any other change lays the table out anew.
class TableLayoutCache {
 public:
  TableLayoutCache();
  ~TableLayoutCache();
  TableLayoutCache(TableLayoutCache&&) noexcept;
  TableLayoutCache& operator=(TableLayoutCache&&) noexcept;

  /// The layout of the table as it is now.
  const TableLayout& layout(const doc::Drawing& d, const doc::Table& t);
  /// Texts placed again by the last call, or every text when it laid the table out anew.
  std::size_t last_relaid_texts() const { return last_relaid_; }
  /// Counts the calls that changed the layout: equal before and after a call when the
  /// table came back as it was.
  std::uint64_t version() const { return version_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::size_t last_relaid_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace quodra::render
