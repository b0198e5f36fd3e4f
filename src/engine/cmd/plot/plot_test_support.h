// Test stand-ins of the plotting family: a settings folder of its own and system
// printers the test lists and records prints on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/plotter_config.h"
#include "engine/files/settings_folder.h"
#include "engine/files/temp_dir_for_tests.h"
#include "engine/plotting/printer_hooks.h"

namespace quodra::engine::testing {

struct FakePrinters {
  std::vector<doc::PrinterInfo> printers;
  std::optional<std::string> list_error;
  std::optional<std::string> print_error;
  std::vector<nlohmann::json> printed;
  std::vector<std::optional<std::string>> printed_layouts;
};

/// The process's one set of printer hooks, answering from this state.
inline FakePrinters& fake_printers() {
  static FakePrinters state;
  static const bool installed = [] {
    install_printer_hooks(PrinterHooks{
        .list = []() -> std::expected<std::vector<doc::PrinterInfo>, std::string> {
          if (state.list_error) return std::unexpected(*state.list_error);
          return state.printers;
        },
        .print = [](const doc::Drawing&, std::optional<std::string_view> layout, const nlohmann::json& request,
                    io::PlotProgress*) -> std::expected<std::string, std::string> {
          if (state.print_error) return std::unexpected(*state.print_error);
          state.printed.push_back(request);
          state.printed_layouts.emplace_back(layout ? std::optional<std::string>(*layout) : std::nullopt);
          return std::string("request id is Office-1 (1 file(s))\n");
        }});
    return true;
  }();
  (void)installed;
  return state;
}

/// A fresh settings folder and no printers for each test.
struct PlotSettingsFolder {
  TempDir dir;
  PlotSettingsFolder() {
    store_settings_folder(dir.path);
    fake_printers() = FakePrinters{};
  }
  ~PlotSettingsFolder() { store_settings_folder(std::nullopt); }
};

}  // namespace quodra::engine::testing
