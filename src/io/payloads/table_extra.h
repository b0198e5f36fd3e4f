// A table's own extension data kept under "TABLEX" in its extended data: row and cell
// style names, cell formulas, break settings and a data link.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "doc/entity/sheet_kinds.h"

namespace quodra::io {

/// One cell entry: row, column, style name (empty for none), formula.
struct TableExtraCell {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  std::string style;
  std::optional<std::string> formula;
  friend bool operator==(const TableExtraCell&, const TableExtraCell&) = default;
};

struct TableExtra {
  std::uint32_t v = 1;
  std::vector<std::string> rows;
  std::vector<TableExtraCell> cells;
  std::optional<doc::TableBreak> breaks;
  std::optional<doc::DataLink> link;
};

std::expected<TableExtra, std::string> parse_table_extra(std::string_view text);

/// Empty when the table has nothing of its own to keep, else "TABLEX" and the pieces
/// of the payload text for 1000 groups.
std::vector<std::string> table_extra_texts(const doc::Table& t);

/// Applies a version-1 payload to a table read from the file, within the table's grid
/// and the model's limits; a payload of another version changes nothing.
void apply_table_extra(const TableExtra& x, doc::Table& t);

}  // namespace quodra::io
