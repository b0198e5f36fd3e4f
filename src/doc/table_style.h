// Table styles and their named cell styles ("Title", "Header", "Data" are standard).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/properties.h"

namespace quodra::doc {

struct CellBorder {
  bool visible = true;
  Color color = Color::by_block();
  Lineweight lineweight = Lineweight::by_block();
  friend bool operator==(const CellBorder&, const CellBorder&) = default;
};

struct CellBorders {
  CellBorder top;
  CellBorder inside_h;
  CellBorder bottom;
  CellBorder left;
  CellBorder inside_v;
  CellBorder right;
  friend bool operator==(const CellBorders&, const CellBorders&) = default;
};

enum class CellFormat : std::uint8_t { General, Decimal, Percent, Text };

/// The default value is the standard "Data" cell style.
struct CellStyle {
  std::string name = "Data";
  std::string text_style = "Standard";
  double text_height = 0.18;
  Color text_color = Color::by_block();
  std::optional<Color> fill;  // absent: no fill
  std::uint8_t align = 4;     // 1 top left … 9 bottom right
  double margin_h = 0.06;
  double margin_v = 0.06;
  CellBorders borders;
  CellFormat format = CellFormat::General;
  std::uint8_t precision = 2;
  bool merge = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

/// A table style stores a standard cell style only where it differs from the standard
/// one; at most 64 cell styles.
struct TableStyle {
  std::string name;
  double text_height = 0.18;
  double margin = 0.06;
  bool title = true;
  bool header = true;
  std::vector<CellStyle> cell_styles;
  friend bool operator==(const TableStyle&, const TableStyle&) = default;
};

/// The imperial "Standard" table style.
inline TableStyle standard_table_style() { return TableStyle{"Standard", 0.18, 0.06, true, true, {}}; }
/// The "Standard" table style of a new metric drawing.
inline TableStyle metric_table_style() { return TableStyle{"Standard", 2.5, 1.0, true, true, {}}; }
inline CellStyle standard_data_cell_style() { return CellStyle{}; }

/// "Data", "Title" or "Header", ASCII case ignored.
bool is_standard_cell_style_name(std::string_view name);
/// The standard cell style of that name for the table style, or none.
std::optional<CellStyle> standard_cell_style_of(const TableStyle& t, std::string_view name);
/// Stores a cell style: replaces the one of the same name (ASCII case ignored); one
/// equal to the standard cell style of its name is not kept, and at most 64 are.
void table_style_put_cell_style(TableStyle& t, CellStyle s);
/// The cell style that applies to a name (stored, standard, then the Data fallbacks).
CellStyle table_cell_style(const TableStyle& t, std::string_view name);

}  // namespace quodra::doc
