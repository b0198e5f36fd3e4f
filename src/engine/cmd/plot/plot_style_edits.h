// The changes the plot style manager's `set` makes to a working copy of a table: its
// own settings, a removed style, and the settings of one, several or all styles.
#pragma once

#include <expected>
#include <string_view>

#include "doc/plot_style_table.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// Applies the call's changes in their fixed order; the first refusal stops (invalid
/// parameters of "stylesmanager") and the caller drops the copy. `table_name` is the
/// name as the call gave it, for messages.
std::expected<void, CommandError> apply_plot_style_edits(doc::PlotStyleTable& table, const Json& args,
                                                         std::string_view table_name);

}  // namespace quodra::engine
