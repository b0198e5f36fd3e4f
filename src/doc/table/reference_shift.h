// Keeping formula references on their cells when rows or columns are inserted or
// deleted: only the reference tokens of a formula are rewritten, every other character
// the user typed stays as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "doc/entity/sheet_kinds.h"

namespace quodra::doc {

/// An insertion at index i makes a new row (column) i; a deletion removes row (column) i.
enum class TableEdit : std::uint8_t { InsertRow, DeleteRow, InsertColumn, DeleteColumn };

/// The formula text after the edit. A reference to a deleted row or column becomes
/// "#REF"; a formula that does not tokenise comes back unchanged.
std::string shift_formula_references(std::string_view formula, TableEdit edit, std::uint64_t index);

/// Shifts the formula of every cell of the table for one edit (call it before the rows
/// or columns themselves are inserted or removed, or after: only formulas change).
/// True when a formula changed.
bool shift_table_formula_references(Table& t, TableEdit edit, std::uint64_t index);

}  // namespace quodra::doc
