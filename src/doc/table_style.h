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
/// Stores the normalised cell style in place of every one of the same name (ASCII case
/// ignored), at the end; one equal to the standard cell style of its name is not kept,
/// and a style that already holds 64 takes no new one.
void table_style_put_cell_style(TableStyle& t, CellStyle s);
/// The cell style that applies to a name (stored, standard, then the Data fallbacks).
CellStyle table_cell_style(const TableStyle& t, std::string_view name);
/// True for a standard name or the name of a stored cell style (ASCII case ignored).
bool table_has_cell_style(const TableStyle& t, std::string_view name);
/// "Title", "Header", "Data", then the stored names that are not standard ones.
std::vector<std::string> table_cell_style_names(const TableStyle& t);

/// The cell style put into range: text height positive and at most 1e9 (else 0.18),
/// margins not negative and at most 1e9 (else 0), alignment 1 to 9 (else 4), precision
/// at most 8, the name trimmed and cut to 255 characters, an empty text style
/// "Standard". Colours, fill, borders and merge are kept.
CellStyle normalize_cell_style(CellStyle s);

/// A number as a cell's text by the style's format and precision (at most 8 decimals):
/// decimal keeps every decimal, percent writes the value × 100 and "%", general and text
/// drop trailing zeros (and "-0" becomes "0"). "#NUM" for a value that is not finite.
std::string format_cell_number(const CellStyle& style, double value);

}  // namespace quodra::doc
