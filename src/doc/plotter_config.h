// Plotter configurations: a plot device's output kind, resolution, orientation and
// papers, with the JSON file form ("{name}.plotter.json") users keep them in; and the
// record of an installed system printer.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::doc {

enum class PlotOutput : std::uint8_t { Pdf, Png, Svg, Printer };

/// One paper of a device, millimetres; margins left, bottom, right, top.
struct DevicePaper {
  std::string name;
  double width = 0;
  double height = 0;
  std::array<double, 4> margins{};
  friend bool operator==(const DevicePaper&, const DevicePaper&) = default;
};

/// After normalize_plotter_config: name trimmed, 1 to 100 printable characters (empty
/// only for an unnamed record); description at most 1000; resolution 50 to 2400; at
/// most 512 papers with distinct names (trimmed, ASCII case ignored), positive finite
/// sizes and margins of 0 to 1000; `default_paper` names one of them (empty without).
struct PlotterConfig {
  std::string name;
  std::string description;
  std::string default_paper;
  std::vector<DevicePaper> papers;
  std::uint32_t resolution = 300;
  bool landscape = true;
  PlotOutput output = PlotOutput::Pdf;
  friend bool operator==(const PlotterConfig&, const PlotterConfig&) = default;
};

/// One installed system printer as the printer listing gives it.
struct PrinterInfo {
  std::string name;
  std::string description;
  bool is_default = false;
  bool writes_to_file = false;
  friend bool operator==(const PrinterInfo&, const PrinterInfo&) = default;
};

inline constexpr std::size_t kMaxPlotterPapers = 512;
inline constexpr std::size_t kMaxPlotterConfigBytes = 1024 * 1024;

/// "pdf", "png", "svg" or "printer".
std::string_view plot_output_name(PlotOutput output);
/// pdf, png or svg for the trimmed, ASCII lower-cased text; none otherwise ("printer" too).
std::optional<PlotOutput> parse_plot_output(std::string_view text);

void normalize_plotter_config(PlotterConfig& config);
/// Reads a configuration file's text into a normalised configuration, or the refusal.
std::expected<PlotterConfig, std::string> parse_plotter_config(std::string_view text);
/// The file text of a normalised copy; parse_plotter_config reads it back.
std::string plotter_config_to_json(const PlotterConfig& config);

/// The file name a configuration of that name is kept under, or none when nothing of
/// the name is left: characters other than letters, digits, blanks and ( ) + , - _
/// become '_'.
std::optional<std::string> plotter_file_name(std::string_view name);

/// The first paper whose trimmed name equals the given one, ASCII case ignored.
const DevicePaper* find_device_paper(const PlotterConfig& config, std::string_view name);
/// The default paper, else the first, else none.
const DevicePaper* default_device_paper(const PlotterConfig& config);

/// A trimmed name that is not empty, has at most 256 characters and no control character.
bool is_valid_printer_name(const PrinterInfo& printer);

}  // namespace quodra::doc
