/*
 * Resolves device names to plotter configurations by merging three sources: a fixed table of
 * built-in devices, configurations read from files, and the printers given by the installed hooks.
 * Files pass through user_plotter_configs, which filters them, then load_plotter_configs, which
 * orders them and drops repeats; printers pass through system_printers and are turned into
 * configurations by printer_plotter_config. Listing and lookup share these steps. Built-in names
 * win over both other sources, and a configuration wins over a printer of the same name.
 */
#include "engine/plotting/plot_devices.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/layout.h"
#include "doc/text_filters.h"
#include "engine/args/sort_orders.h"
#include "engine/files/settings_files.h"
#include "engine/plotting/printer_hooks.h"
#include "engine/session/session.h"
#include "render/paper_sizes.h"

namespace quodra::engine {

namespace {

struct BuiltinDevice {
  std::string_view name;
  doc::PlotOutput output;
  std::string_view description;
};
constexpr BuiltinDevice BUILTIN_PLOT_DEVICES[] = {
    {"Vantel PDF", doc::PlotOutput::Pdf, "Vector PDF"},
    {"Vantel PNG", doc::PlotOutput::Png, "Raster PNG image"},
    {"Vantel SVG", doc::PlotOutput::Svg, "Vector SVG image"},
};

// Counts the file names tried, not the configurations kept: unreadable files among the first 1000
// use up the limit too.
constexpr std::size_t kMaxConfigs = 1000;

std::string_view trimmed(std::string_view s) { return base::trim_unicode(s); }

bool same_trimmed_name(std::string_view a, std::string_view b) { return base::ascii_iequal(trimmed(a), trimmed(b)); }

// An alternative spelling is first mapped to a device name, then compared. The pointer leads into
// the constant table, so it stays valid and needs no owner.
const BuiltinDevice* builtin_row(std::string_view name) {
  std::string_view device = name;
  if (auto d = doc::builtin_plot_device(name)) device = d->first;
  for (const BuiltinDevice& b : BUILTIN_PLOT_DEVICES)
    if (same_trimmed_name(device, b.name)) return &b;
  return nullptr;
}

doc::PlotterConfig builtin_config(const BuiltinDevice& b) {
  return standard_plotter_config(std::string(b.name), b.output, std::string(b.description));
}

}  // namespace

// The reader is passed in, so the same filter serves the whole folder in load_plotter_configs and
// a single file in find_plot_device. Two files holding the same device name both come through.
std::vector<doc::PlotterConfig> user_plotter_configs(const std::vector<std::string>& names, const PlotterFileRead& read) {
  std::vector<doc::PlotterConfig> out;
  for (std::size_t i = 0; i < names.size() && i < kMaxConfigs; ++i) {
    auto text = read(names[i]);
    if (!text) continue;
    auto config = doc::parse_plotter_config(*text);
    // A user file never stands in for a built-in device.
    if (!config || is_builtin_plot_device(config->name)) continue;
    out.push_back(std::move(*config));
  }
  return out;
}

bool names_no_plot_device(std::string_view name) { return base::ascii_iequal(trimmed(name), "none"); }

bool is_builtin_plot_device(std::string_view name) { return builtin_row(name) != nullptr; }

std::vector<doc::DevicePaper> default_device_papers() {
  std::vector<doc::DevicePaper> out;
  for (const render::PaperSize& p : render::PAPER_SIZES) {
    // 6.35 mm is a quarter of an inch; all four sides get the same margin.
    const double m = p.inches ? 6.35 : 5.0;
    out.push_back({std::string(p.name), p.width_mm, p.height_mm, {m, m, m, m}});
  }
  return out;
}

doc::PlotterConfig standard_plotter_config(std::string name, doc::PlotOutput output, std::string description) {
  doc::PlotterConfig c;
  c.name = std::move(name);
  c.description = std::move(description);
  c.output = output;
  c.resolution = 300;
  c.landscape = true;
  c.papers = default_device_papers();
  if (auto a4 = render::paper_size_by_name("A4")) c.default_paper = std::string(a4->name);
  return c;
}

std::vector<doc::PrinterInfo> system_printers() {
  const PrinterHooks* hooks = printer_hooks();
  if (!hooks || !hooks->list || assistant_file_flag()) return {};
  auto listed = hooks->list();
  if (!listed) return {};
  // In the order the spooler lists them, so that of two printers named alike the first
  // listed stays with its own description and default flag.
  std::vector<doc::PrinterInfo> out;
  for (std::size_t i = 0; i < listed->size() && i < 1000; ++i) {
    const doc::PrinterInfo& p = (*listed)[i];
    // Dropping these names keeps a printer from being listed under a name that find_plot_device
    // would resolve to a built-in device or to nothing.
    if (!doc::is_usable_printer_name(p.name) || is_builtin_plot_device(p.name) || names_no_plot_device(p.name)) continue;
    if (std::any_of(out.begin(), out.end(),
                    [&](const doc::PrinterInfo& q) { return same_trimmed_name(q.name, p.name); }))
      continue;
    out.push_back(p);
  }
  return out;
}

// The key has to arrive trimmed, because only the printer's side is trimmed here. The result
// points into the printers passed in and lives no longer than they do.
const doc::PrinterInfo* find_printer_ci(std::span<const doc::PrinterInfo> printers, std::string_view key) {
  for (const doc::PrinterInfo& p : printers)
    if (base::ascii_iequal(trimmed(p.name), key)) return &p;
  return nullptr;
}

const doc::PlotterConfig* find_plotter_ci(std::span<const doc::PlotterConfig> configs, std::string_view key) {
  for (const doc::PlotterConfig& c : configs)
    if (base::ascii_iequal(c.name, key)) return &c;
  return nullptr;
}

std::optional<doc::PrinterInfo> find_system_printer(std::string_view name) {
  const std::string_view key = trimmed(name);
  if (key.empty()) return std::nullopt;
  const std::vector<doc::PrinterInfo> printers = system_printers();
  if (const doc::PrinterInfo* p = find_printer_ci(printers, key)) return *p;
  return std::nullopt;
}

// Builds the description in parts: a default printer that writes a file and is described as
// "Office" becomes "System printer (writes a file): Office (default)".
doc::PlotterConfig printer_plotter_config(const doc::PrinterInfo& printer) {
  std::string description = printer.writes_to_file ? "System printer (writes a file)" : "System printer";
  if (std::string_view d = trimmed(printer.description); !d.empty()) description += fmt::format(": {}", d);
  if (printer.is_default) description += " (default)";
  doc::PlotterConfig c = standard_plotter_config(printer.name, doc::PlotOutput::Printer, "");
  c.description = doc::printable_prefix(description, 1000);
  return c;
}

std::vector<doc::PlotterConfig> load_plotter_configs() {
  auto files = list_plotter_files();
  if (!files) return {};
  std::vector<doc::PlotterConfig> read = user_plotter_configs(*files, read_plotter_file);
  // Stability matters: configurations with equal names stay in the order the files were listed,
  // which decides the one kept below.
  std::stable_sort(read.begin(), read.end(), [](const doc::PlotterConfig& a, const doc::PlotterConfig& b) {
    return lowercase_less(a.name, b.name);
  });
  std::vector<doc::PlotterConfig> out;
  // Sorting has put equal names side by side, so comparing with the last one kept is enough: Big,
  // alpha, BIG gives alpha, Big.
  for (doc::PlotterConfig& c : read)
    if (out.empty() || !base::ascii_iequal(out.back().name, c.name)) out.push_back(std::move(c));
  return out;
}

std::vector<std::string> builtin_device_names() {
  std::vector<std::string> out;
  for (const BuiltinDevice& b : BUILTIN_PLOT_DEVICES) out.emplace_back(b.name);
  return out;
}

std::vector<doc::PlotterConfig> list_plot_devices() {
  std::vector<doc::PlotterConfig> out;
  for (const BuiltinDevice& b : BUILTIN_PLOT_DEVICES) out.push_back(builtin_config(b));
  for (doc::PlotterConfig& c : installed_plot_devices()) out.push_back(std::move(c));
  return out;
}

std::vector<doc::PlotterConfig> installed_plot_devices() {
  std::vector<doc::PlotterConfig> out;
  // Read before the loop, since a printer is left out when a configuration has its name; the
  // configurations are moved out only after these comparisons.
  std::vector<doc::PlotterConfig> configs = load_plotter_configs();
  for (const doc::PrinterInfo& p : system_printers()) {
    const bool shadowed = std::any_of(configs.begin(), configs.end(),
                                      [&](const doc::PlotterConfig& c) { return same_trimmed_name(c.name, p.name); });
    if (!shadowed) out.push_back(printer_plotter_config(p));
  }
  for (doc::PlotterConfig& c : configs) out.push_back(std::move(c));
  return out;
}

std::optional<doc::PlotterConfig> find_plot_device(std::string_view name) {
  std::string_view n = trimmed(name);
  // The suffix goes before the checks below, so "None.plotter.json" names no device and "Vantel
  // PDF.plotter.json" finds the built-in one. It has to match in exactly this letter case.
  if (n.ends_with(".plotter.json")) n.remove_suffix(std::string_view(".plotter.json").size());
  if (n.empty() || names_no_plot_device(n)) return std::nullopt;
  if (const BuiltinDevice* b = builtin_row(n)) return builtin_config(*b);
  // Tries the one file that this name would be saved under. The name inside has to match as well,
  // since a file can hold a different one.
  if (auto file = doc::plotter_file_name(n))
    for (doc::PlotterConfig& c : user_plotter_configs({*file}, read_plotter_file))
      if (same_trimmed_name(c.name, n)) return std::move(c);
  // Covers a configuration kept in a file whose name does not follow from its device name, at the
  // cost of reading the folder.
  const std::vector<doc::PlotterConfig> configs = load_plotter_configs();
  if (const doc::PlotterConfig* c = find_plotter_ci(configs, n)) return *c;
  if (auto p = find_system_printer(n)) return printer_plotter_config(*p);
  return std::nullopt;
}

// The file name is derived from the device name alone; when none can be formed, nothing is written
// and the call is refused.
std::expected<void, CommandError> save_plotter_config(const doc::PlotterConfig& config) {
  auto file = doc::plotter_file_name(config.name);
  if (!file) return std::unexpected(CommandError::invalid_params("plottermanager", "the plotter has no name"));
  if (auto w = write_plotter_file(*file, doc::plotter_config_to_json(config)); !w)
    return std::unexpected(CommandError::invalid_params("plottermanager", w.error()));
  return {};
}

CommandError unknown_plotter_error(std::string_view command, std::string_view requested) {
  std::string names;
  for (const doc::PlotterConfig& c : list_plot_devices())
    names += (names.empty() ? "" : ", ") + doc::canonical_plot_device_name(c.name);
  return CommandError::invalid_params(std::string(command),
                                      fmt::format("unknown plotter `{}` (devices: {})", requested, names));
}

}  // namespace quodra::engine
