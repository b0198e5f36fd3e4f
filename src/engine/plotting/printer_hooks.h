// The system printers the program that runs the engine offers: a listing and a print
// operation, installed once at start-up. Without them there are no system printers.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "doc/plotter_config.h"

namespace quodra::io {
struct PlotProgress;
}

namespace quodra::engine {

struct PrinterHooks {
  std::function<std::expected<std::vector<doc::PrinterInfo>, std::string>()> list;
  /// The drawing, the plotted layout (none: model space), the plot request and what
  /// watches it (may be none); the user's message or the error text. It may be called
  /// on a worker thread. Stopped before the job reaches the spooler, it sends nothing.
  std::function<std::expected<std::string, std::string>(const doc::Drawing&, std::optional<std::string_view>,
                                                        const nlohmann::json&, io::PlotProgress*)>
      print;
};

/// The first installation stays for the rest of the run; later ones are ignored.
void install_printer_hooks(PrinterHooks hooks);
/// The installed hooks, or none.
const PrinterHooks* printer_hooks();
/// Installs the print spooler's printers and printing (lpstat and lp).
void install_system_printers();

}  // namespace quodra::engine
