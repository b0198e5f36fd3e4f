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

#include <nlohmann/json_fwd.hpp>

namespace quodra::doc {

enum class PlotOutput : std::uint8_t { Pdf, Png, Svg, Printer };

/// One paper of a device, millimetres; margins left, bottom, right, top. A paper read
/// with only a name is an upright A4 sheet.
struct DevicePaper {
  std::string name;
  double width = 210;
  double height = 297;
  std::array<double, 4> margins{};
  friend bool operator==(const DevicePaper&, const DevicePaper&) = default;
};

/// After normalize_plotter_config: name trimmed, 1 to 100 printable characters (empty
/// only for an unnamed record); description at most 1000 (line feeds kept); resolution
/// 50 to 2400; at most 512 papers with distinct paper keys (white space, '-' and '_'
/// dropped, ASCII case ignored), each normalised as by normalize_device_paper;
/// `default_paper` names one of them (empty without).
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
std::optional<PlotOutput> plot_output_from_name(std::string_view text);

/// Trimmed, control characters left out, at most 100 characters: the form of device and
/// paper names.
std::string clean_style_name(std::string_view text);

/// Sides clamped to 1..5080 and stored upright (width the smaller), margins clamped to
/// 0..1000 and all zeroed when they leave no printable area, the name cleaned and, when
/// nothing is left of it, "User (210.00 x 297.00 MM)" from the size.
void normalize_device_paper(DevicePaper& paper);
void normalize_plotter_config(PlotterConfig& config);

/// The records as written in a file, keyed or positional; keys missing take their
/// defaults, unlisted keys are skipped. No range rule is applied here.
std::expected<PlotterConfig, std::string> plotter_config_from_value(const nlohmann::json& v);
std::expected<DevicePaper, std::string> device_paper_from_value(const nlohmann::json& v);

/// Reads a configuration file's text into a normalised configuration, or the refusal.
/// An output of "printer" reads as pdf: a file never describes a system printer.
std::expected<PlotterConfig, std::string> parse_plotter_config(std::string_view text);
/// The file text of a normalised copy (two-space indentation, keys in byte order, no
/// line feed after the closing brace); parse_plotter_config reads it back.
std::string plotter_config_to_json(const PlotterConfig& config);

/// The file name a configuration of that name is kept under, or none when nothing of
/// the name is left: characters other than letters, digits, blanks and ( ) + , - _
/// become '_'.
std::optional<std::string> plotter_file_name(std::string_view name);

/// The first paper whose paper key equals the given name's.
const DevicePaper* find_device_paper(const PlotterConfig& config, std::string_view name);
/// The default paper, else the first, else none.
const DevicePaper* default_device_paper(const PlotterConfig& config);

/// A trimmed name that is not empty, has at most 256 characters and no control character.
bool is_usable_printer_name(std::string_view name);
/// The extension of the file a printer that prints to a file writes, guessed from its
/// name: "pdf" when it holds pdf, else "oxps" when it holds xps, else "prn".
std::string_view print_file_extension(std::string_view printer_name);

}  // namespace quodra::doc
