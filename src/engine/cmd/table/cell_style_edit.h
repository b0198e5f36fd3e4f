// Creating, changing and deleting the cell styles of a table style: the structured
// tablestyle.cellstyle and TABLESTYLE.CELLSTYLE typed property by property. Every
// table that uses the edited table style has its formulas recalculated after it.
#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/drawing.h"
#include "doc/properties.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

struct Session;

/// The tables of model space, then of each layout in layout order, each space in draw
/// order, whose table style is the named one in any ASCII case.
std::vector<doc::Handle> tables_using_style(const doc::Drawing& drawing, std::string_view style_name);
/// {style, cellStyles} after the change; nothing is stored when any property fails.
HandlerResult edit_table_cell_style(doc::Drawing& drawing, const Json& args);
HandlerResult tablestyle_cellstyle_api(Session& session, const Json& args);
/// Runs the edit on an object under `cellStyle`, for the table style named; nothing
/// to do without one.
std::expected<void, CommandError> apply_cell_style_arg(doc::Drawing& drawing, std::string_view table_style,
                                                       const Json& args);

/// A colour object ({kind, value}), a colour name, or an index 1..255.
std::optional<doc::Color> json_value_to_color(const Json& v);
/// Millimetres (number or text, "mm" allowed) snapped to a standard width, or
/// ByLayer, ByBlock, Default.
std::optional<doc::Lineweight> json_value_to_lineweight(const Json& v);

std::expected<CommandPtr, CommandError> new_tablestyle_cellstyle_command(Session& session);

}  // namespace quodra::engine
