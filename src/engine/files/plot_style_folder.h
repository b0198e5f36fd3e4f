// The plot style tables of the settings folder's `plotstyles` folder as the lookups see
// them: a sorted listing read once and each table parsed once, until a write or delete
// through the settings files clears the cache.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/plot_style_table.h"

namespace quodra::engine {

/// The stored spelling of the file of that name (trimmed, ASCII case ignored), or none.
std::optional<std::string> find_plot_style_file(std::string_view name);
/// The table files in ASCII lower-case order, at most 1000.
std::vector<std::string> plot_style_file_names();
/// The file's table, named by its stored file name; none for a file that can't be read
/// (logged once while the cache lives).
std::optional<doc::PlotStyleTable> load_plot_style_file(std::string_view name);
/// The next use reads the folder again.
void clear_plot_style_cache();
/// Makes the lookups of plot style tables by name reach this folder.
void register_plot_style_folder();

}  // namespace quodra::engine
