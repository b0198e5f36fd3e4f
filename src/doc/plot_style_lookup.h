// Plot style tables by name: the drawing's own tables, then the five built into the
// program, then the files of the plot styles folder (reached through a source the
// session registers once). Also reading a table file in either form.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.h"
#include "doc/plot_style_table.h"

namespace quodra::doc {

/// The names of the built-in tables in their listing order.
inline constexpr std::string_view BUILTIN_PLOT_STYLE_TABLES[] = {"default.ctb", "monochrome.ctb", "grayscale.ctb",
                                                                 "default.stb", "monochrome.stb"};

/// The built-in table of that name (trimmed, ASCII case ignored, ".ctb" when it has no
/// extension), or none.
std::optional<PlotStyleTable> builtin_plot_style_table(std::string_view name);
/// A normalised named table: "Normal" first, then the given styles.
PlotStyleTable new_named_plot_style_table(std::string name, std::string description, std::vector<PlotStyle> styles);
/// A named table standing for a colour-dependent one: "Normal", then one style "Style
/// {n}" for each distinct colour style (described by its colours when it has no
/// description of its own), and for each colour 1 to 255 the name of its style; none
/// for a named table.
std::optional<std::pair<PlotStyleTable, std::vector<std::string>>> ctb_to_stb(const PlotStyleTable& table,
                                                                              std::string name);
/// "Color 9", "Colors 4-5", "Colors 1-3, 5" for ascending colour numbers.
std::string describe_colors(std::span<const int> colors);
/// True for a blank name or "none" (ASCII case ignored): no table.
bool is_no_plot_style_table(std::string_view name);

/// The plot styles folder as the lookups reach it; both may be called from any thread.
struct PlotStyleSource {
  std::function<std::vector<std::string>()> list;
  std::function<std::optional<PlotStyleTable>(std::string_view name)> load;
};
/// The first registration stays for the rest of the run.
void register_plot_style_source(PlotStyleSource source);

/// A copy of the table the name resolves to, or none.
std::optional<PlotStyleTable> find_plot_style_table(const Drawing& drawing, std::string_view name);
/// The page setup's table name, trimmed, when it names a table (not blank, not "none")
/// that `find_plot_style_table` cannot find; none otherwise.
std::optional<std::string> unresolved_plot_style_table(const PlotSettings& settings, const Drawing& drawing);
/// The drawing's tables as stored, then the built-in and folder names not listed yet.
std::vector<std::string> plot_style_table_names(const Drawing& drawing);

/// A table file's bytes: the binary form when they begin with "PIAFILEVERSION_", else
/// the JSON text form; at most 4 MiB.
std::expected<PlotStyleTable, std::string> read_plot_style_table(std::span<const std::uint8_t> bytes);
/// The bytes of the binary .ctb/.stb form, or none when that form would lose a setting.
std::optional<std::vector<std::uint8_t>> plot_style_table_to_binary(const PlotStyleTable& table);

/// The table's first style whose name equals the name ignoring ASCII case (not trimmed).
const PlotStyle* find_plot_style(const PlotStyleTable& table, std::string_view name);
/// Equal in every field but the name.
bool plot_style_eq_except_name(const PlotStyle& a, const PlotStyle& b);

}  // namespace quodra::doc
