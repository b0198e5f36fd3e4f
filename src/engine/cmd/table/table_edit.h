// What every table call shares: reading the table and a cell from the arguments, the
// table style of a new table, and the edit pipeline that changes a copy of a stored
// table and stores it only when the whole edit succeeded.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity/sheet_kinds.h"
#include "doc/handle.h"
#include "doc/table_style.h"
#include "engine/entities/table_recalculation.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

struct Session;

/// The longest text a table call writes into one cell. Longer texts are refused: a
/// table of 400,000 cells must stay a size that saves, draws and undoes quickly.
inline constexpr std::size_t kMaxTableCellTextBytes = 65536;

/// The table stored under the handle (model space first, then the layouts), or null.
const doc::Table* stored_table(const doc::Drawing& drawing, doc::Handle handle);

/// The member of an argument object, null values included; null when absent.
const nlohmann::json* arg_member(const nlohmann::json& args, std::string_view key);


/// A handle written in hexadecimal, blanks around it and one leading "+" allowed.
std::optional<doc::Handle> hex_handle_text(std::string_view text);

/// A span: a whole number, 0 counting as 1, absent or not a whole number 1; at most `room`.
std::size_t span_arg(const nlohmann::json& args, std::string_view key, std::size_t room);

/// The table the call names (`handle`, hexadecimal text or a whole number), else the
/// first table of the current selection.
std::expected<doc::Handle, CommandError> table_handle_arg(const Session& session, const nlohmann::json& args,
                                                          std::string_view command);

struct CellPosition {
  std::size_t row = 0;
  std::size_t col = 0;
};
/// `row` and `col` inside a grid of that many columns and rows, or the message.
std::expected<CellPosition, std::string> cell_position_arg(const nlohmann::json& args, std::size_t cols,
                                                           std::size_t rows);

/// The table style a new table of the current drawing takes: CTABLESTYLE, else the
/// first style, else the built-in "Standard".
doc::TableStyle current_table_style(const Session& session);

/// The edit a call makes on the normalised copy; a failure leaves the drawing unchanged.
using TableCopyEdit = std::function<std::expected<void, CommandError>(doc::Table&)>;

/// Finds the table, refuses one that may not be edited, edits a normalised copy,
/// recalculates its formulas and stores it: {"handle": ...}.
HandlerResult edit_table(Session& session, const nlohmann::json& args, std::string_view command,
                         const TableCopyEdit& edit);

/// The error code ("#SYNTAX", "#LIMIT", ...) of a formula the formula language refuses.
std::optional<std::string> formula_refusal(std::string_view formula);

// The family's own names, apart so that their plain names meet no other family's.
namespace table_detail {

/// The outcome of one step of an edit: nothing, or why the edit is refused.
using Edit = std::expected<void, CommandError>;

}  // namespace table_detail

}  // namespace quodra::engine
