// Bringing the formula cells of the current drawing's tables up to date, for the table
// commands and for a regeneration of the drawing.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "doc/handle.h"
#include "engine/state/command_error.h"

namespace quodra::doc {
struct Drawing;
struct Table;
struct TableStyle;
}  // namespace quodra::doc

namespace quodra::engine {

struct Session;

/// Tables of model space and the layouts with at least one cell holding a formula.
std::vector<doc::Handle> tables_with_formulas(const doc::Drawing& d);

/// The style a table names (ASCII case ignored), else the built-in "Standard".
doc::TableStyle table_style_of(const doc::Drawing& drawing, const doc::Table& table);

/// Recalculates the formula cells of the table with the drawing's style for it; true
/// when a cell's shown text changed.
bool recalculate_table_in(const doc::Drawing& drawing, doc::Table& table);

/// Recalculates the tables of model space and the layouts (the given ones, else all)
/// and stores those whose cells changed; the number stored. A failure stores none.
std::expected<std::uint64_t, CommandError> recalculate_tables(Session& session,
                                                              const std::optional<std::vector<doc::Handle>>& handles);

}  // namespace quodra::engine
