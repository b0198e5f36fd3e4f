// Plot style tables a sheet names but the drawing cannot find. Such a sheet still plots,
// with the objects' own colours and lineweights, and the user is told so once per table.
// Also the check that a sheet's table is of the drawing's plot style kind.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "doc/plot_style_lookup.h"
#include "engine/state/command_error.h"
#include "engine/sysvars/drawing_helpers.h"

namespace quodra::engine {

/// A plot style table name given in the arguments is cut to this many characters.
inline constexpr std::size_t kMaxPlotStyleTableNameChars = 260;

struct Session;

/// "Plot style table `{name}` was not found: the sheet plots with ...".
std::string missing_plot_style_warning(std::string_view table);

/// One sheet: model space (none) or a layout name.
using SheetName = std::optional<std::string>;

/// The distinct warnings of the sheets, in sheet order: the listed sheets (at most the
/// first 256), else model space when the arguments hold `pages`, else the current
/// space. `plotStyleTable` and `plotWithPlotStyles` in the arguments override each
/// sheet's page setup.
std::vector<std::string> plot_style_warnings(const doc::Drawing& drawing, const SheetName& current,
                                             std::optional<std::span<const SheetName>> sheets,
                                             const nlohmann::json& args);

/// When the page setup plots with a table that cannot be found: the warning goes to the
/// command line and, for an object result, under `warning`.
std::expected<void, CommandError> report_missing_plot_style(Session& session, const doc::PlotSettings& settings,
                                                            nlohmann::json& result);

using doc::plot_style_table_names;

/// Refuses a new table of the other plot style kind than the drawing uses; passes when
/// the name did not change (trimmed, ASCII case ignored) or names no known kind of
/// table. `space` is the sheet whose page setup changes (a layout name or "model"),
/// none for a named page setup; its own table does not decide the drawing's kind.
std::expected<void, CommandError> check_plot_style_table_mode(std::string_view command, const doc::Drawing& drawing,
                                                              std::optional<std::string_view> space,
                                                              std::string_view previous, std::string_view next);

}  // namespace quodra::engine
