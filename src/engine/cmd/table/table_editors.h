// Table editors that other table commands call once they have read their own
// arguments: cell styles of rows or blocks of cells, the data link, and break settings.
// Each runs the table edit pipeline on the table the arguments name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/entity/sheet_kinds.h"
#include "doc/table_style.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

/// Sets the cell style of rows (`row`, `rows`) or, with `col`, of a block of cells
/// (`cols`); the empty name returns them to the style their position gives.
HandlerResult apply_table_cell_style(Session& session, const Json& args, std::string_view command,
                                     const std::vector<doc::TableStyle>& styles, std::string_view name);

HandlerResult clear_table_data_link(Session& session, const Json& args, std::string_view command);
/// Without a start row the link starts below the title row, when there is one.
HandlerResult set_table_data_link(Session& session, const Json& args, std::string_view command, std::string path,
                                  std::optional<std::uint64_t> start_row);
/// Fills the table from the linked data; `size` receives the rows and columns after it.
HandlerResult refresh_table_from_data_link(Session& session, const Json& args, std::string_view command,
                                           std::uint64_t start_row, const std::vector<std::vector<std::string>>& data,
                                           std::pair<std::uint64_t, std::uint64_t>& size);

/// The break settings given (the callers check them first); `enabled`, `repeatTop`,
/// `repeatBottom` and `resetPositions` are read from the arguments.
struct TableBreakChange {
  std::optional<std::vector<double>> heights;
  std::optional<double> height;
  std::optional<doc::BreakDirection> direction;
  std::optional<double> spacing;
};
HandlerResult apply_table_breaks(Session& session, const Json& args, std::string_view command,
                                 const TableBreakChange& change);

}  // namespace quodra::engine
