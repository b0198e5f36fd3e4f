// The plot devices a page setup, a plot or an export can name: the three built-in
// devices (PDF, PNG, SVG), the plotter configurations of the settings folder's
// `plotters` folder and the system printers. Nothing is cached: every call reads the
// folder and asks the printer listing again, so a saved configuration is seen at once.
#pragma once
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/plotter_config.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

/// Either spelling of a built-in device ("Vantel PDF" / "Quodra PDF" ...), any ASCII case.
bool is_builtin_plot_device(std::string_view name);
/// 300 dpi, landscape, the 25 standard papers with their margins, ISO A4 by default.
doc::PlotterConfig standard_plotter_config(std::string name, doc::PlotOutput output, std::string description);
/// The papers a new configuration starts with: every standard paper, with margins of
/// 6.35 mm for the inch sizes and 5 mm for the others.
std::vector<doc::DevicePaper> default_device_papers();

/// The installed printers with usable, distinct names that are no built-in device or
/// "none"; empty without printer hooks or on the assistant's thread.
std::vector<doc::PrinterInfo> system_printers();
std::optional<doc::PrinterInfo> find_system_printer(std::string_view name);
/// The first printer whose name, white space at its ends removed, equals the key ignoring
/// ASCII case; null when none does.
const doc::PrinterInfo* find_printer_ci(std::span<const doc::PrinterInfo> printers, std::string_view key);
/// The first configuration whose name equals the key ignoring ASCII case; null when none does.
const doc::PlotterConfig* find_plotter_ci(std::span<const doc::PlotterConfig> configs, std::string_view key);
doc::PlotterConfig printer_plotter_config(const doc::PrinterInfo& printer);

/// The readable configurations of the plotters folder, sorted by lower-cased name, the
/// first of each name (ASCII case ignored) kept; built-in names are skipped.
/// Reads one file of the plotter folder by name.
using PlotterFileRead = std::function<std::expected<std::string, std::string>(std::string_view)>;
/// The configurations of the first 1000 named files, in name order; a file that cannot
/// be read or parsed, or that names a built-in device, is passed over.
std::vector<doc::PlotterConfig> user_plotter_configs(const std::vector<std::string>& names, const PlotterFileRead& read);
std::vector<doc::PlotterConfig> load_plotter_configs();
/// The device names of the built-in devices, in their fixed order.
std::vector<std::string> builtin_device_names();
/// Printers (a configuration of a printer's name shadows it), then the configurations.
std::vector<doc::PlotterConfig> installed_plot_devices();
/// Built-in devices, then the installed ones.
std::vector<doc::PlotterConfig> list_plot_devices();
/// "None" in any letter case, blanks around it ignored: the name of no device.
bool names_no_plot_device(std::string_view name);
/// Built-in devices first, then a configuration (by its file name, else by its name),
/// then a printer; none for an empty name or "none".
std::optional<doc::PlotterConfig> find_plot_device(std::string_view name);
/// Writes the configuration's file, replacing one of the same name; failures are
/// invalid parameters of "plottermanager".
std::expected<void, CommandError> save_plotter_config(const doc::PlotterConfig& config);
/// "unknown plotter `{name}` (devices: ...)" listing every device by its shown name.
CommandError unknown_plotter_error(std::string_view command, std::string_view requested);

}  // namespace quodra::engine
