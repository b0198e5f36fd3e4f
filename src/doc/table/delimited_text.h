// Delimited text (comma, semicolon or tab separated) read into rows of fields and
// written from a table's cells. Reading is bounded by the table limits so a large file
// can never make more rows or fields than a table can hold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "doc/entity/sheet_kinds.h"

namespace quodra::doc {

using DelimitedRows = std::vector<std::vector<std::string>>;

/// Tab for a ".txt" or ".tsv" path (ASCII case ignored); otherwise ";" when the first
/// line holds ";" and no ",", else ",".
char detect_separator(std::string_view path, std::string_view text);

/// Fields split at the separator and at line breaks (LF, CR or CR LF), with double-quote
/// quoting ("" inside quotes is one quote). At most 2000 rows and 200 fields a row; the
/// rest is dropped. A text ending with a line break has no empty last row.
DelimitedRows parse_delimited_text(std::string_view text, char separator);

/// The field as written: enclosed in double quotes, inner quotes doubled, when it holds
/// the separator, a double quote, CR or LF; else unchanged.
std::string csv_field(std::string_view field, char separator);

/// The written fields of the row over the columns [first, end): a cell that `covered`
/// marks as hidden by a merge, or that the row lacks, gives an empty field.
std::vector<std::string> table_row_csv_fields(const Table& t, const std::vector<std::vector<bool>>& covered,
                                              std::size_t row, std::size_t first, std::size_t end, char separator);

/// The table's cells as delimited text, one CR LF ended line per row, at most 2000 rows
/// and 200 columns. Cells covered by a merged area are empty fields.
std::string table_delimited_text(const Table& t, char separator);

}  // namespace quodra::doc
