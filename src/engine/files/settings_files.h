// The plotter configurations ("plotters", *.plotter.json) and plot style tables
// ("plotstyles", *.ctb / *.stb) of the settings folder: read, write and delete, every
// step guarded, failures as the user's text.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::engine {

bool is_plotter_file_name(std::string_view name);
bool is_plot_style_table_file_name(std::string_view name);
/// The file in the settings folder's "plotters" / "plotstyles" folder, or the text why not.
std::expected<std::filesystem::path, std::string> plotter_file_path(std::string_view name);
std::expected<std::filesystem::path, std::string> plot_style_file_path(std::string_view name);

inline constexpr std::size_t kMaxListedSettingsFiles = 1000;
/// The folder's configuration / table file names in the system's order (at most 1000);
/// a missing folder gives an empty list, one that can't be read the system's text.
/// The names of a folder listing that end with ".plotter.json" (exact case) and are
/// UTF-8, in listing order, until `limit` are produced; the listing is taken over.
std::vector<std::string> plotter_file_names(std::filesystem::directory_iterator listing, std::size_t limit);
std::expected<std::vector<std::string>, std::string> list_plotter_files();
std::expected<std::vector<std::string>, std::string> list_plot_style_files();

/// At most 1 MiB of UTF-8 text.
std::expected<std::string, std::string> read_plotter_file(std::string_view name);
std::expected<void, std::string> write_plotter_file(std::string_view name, std::string_view bytes);
std::expected<void, std::string> delete_plotter_file(std::string_view name);
/// At most 4 MiB of bytes.
std::expected<std::string, std::string> read_plot_style_file(std::string_view name);
std::expected<void, std::string> write_plot_style_file(std::string_view name, std::string_view bytes);
std::expected<void, std::string> delete_plot_style_file(std::string_view name);

}  // namespace quodra::engine
