// The system printers of the print spooler (CUPS) and printing a sheet on one: the
// spooler's own tools run by absolute path with argument vectors, never a shell.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "doc/plotter_config.h"

namespace quodra::io {

struct PlotProgress;

/// Where the spooler's tools are; tests point these at stand-ins.
struct CupsTools {
  std::string lpstat = "/usr/bin/lpstat";
  std::string lp = "/usr/bin/lp";
};

inline constexpr std::size_t kMaxPrinters = 1000;

/// True for a device URI of the spooler's file device: "file:" (ASCII case ignored), or
/// the bare path lpstat shows for one.
bool port_writes_to_file(std::string_view device_uri);

/// lpstat -v: "device for {name}: {uri}", described "port {uri}" (the URI is the
/// spooler's port); not default.
std::optional<doc::PrinterInfo> parse_lpstat_device_line(std::string_view line);
/// lpstat -d: "system default destination: {name}".
std::optional<std::string> parse_lpstat_default_line(std::string_view line);

/// The printers in the spooler's order (at most 1000), each described by its device URI.
/// A spooler that answers with a failure (none running, no printers) gives an empty
/// list; a tool that cannot be run or times out gives its error text.
std::expected<std::vector<doc::PrinterInfo>, std::string> list_cups_printers_with(const CupsTools& tools);
/// The same with the installed tools, the last answer reused for 30 seconds.
std::expected<std::vector<doc::PrinterInfo>, std::string> list_cups_printers();

/// The lines of a print tool's output: split at line feeds (a CR before one belongs to
/// the break, a final one starts no line), each without the white space at its end.
std::vector<std::string> print_output_lines(std::string_view text);

/// "{layout} - Quodra" ("Model - Quodra" for model space) unless a title is given.
std::string default_print_title(std::optional<std::string_view> title, std::optional<std::string_view> layout);

/// Prints one sheet of the plot request (`device` the printer; `title`; `path` to write
/// the image to that file instead) as a PNG image at `resolution` dots per inch (300 when
/// absent); the user's message, or the error text. The printer must be one of the
/// spooler's, and one whose device is a file needs `path`. The job's temporary file
/// lives in a private folder and is removed on every road.
/// With `progress`, its flag stops the sheet's rendering; a job stopped before it is
/// handed to the spooler sends nothing and writes no file, and fails with kPlotCancelled.
std::expected<std::string, std::string> print_plot_cups_with(const CupsTools& tools, const doc::Drawing& drawing,
                                                             std::optional<std::string_view> layout,
                                                             const nlohmann::json& request,
                                                             PlotProgress* progress = nullptr);
std::expected<std::string, std::string> print_plot_cups(const doc::Drawing& drawing,
                                                        std::optional<std::string_view> layout,
                                                        const nlohmann::json& request, PlotProgress* progress = nullptr);

}  // namespace quodra::io
