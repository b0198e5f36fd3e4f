// Small entry lists that menus, tab bars and pickers build afresh every frame from the
// application's data: recent files, dimension and fraction precisions, object snap
// overrides and the status bar's snap modes, document tabs, object counts, the
// calculator's unit catalogue and the printer configuration of a chosen device.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_value.h"
#include "ui/menus/menu_items.h"

namespace quodra::doc {
struct PlotterConfig;
}
namespace quodra::engine {
struct Session;
}

namespace quodra::ui {

/// An object snap mode: its name and its bit of OSMODE.
struct SnapModeName {
  std::string_view name;
  std::uint32_t bit = 0;
};

/// The names of the fourteen modes by bit value, lowest bit first.
extern const std::array<SnapModeName, 14> SNAP_MODE_NAMES;
/// The modes in the order of the status bar's object snap menu.
extern const std::array<SnapModeName, 14> STATUS_SNAP_MODES;
/// The name of a single mode bit below 16384; empty for anything else.
std::string_view snap_mode_name(std::uint32_t bit);

/// A mode bit and the override keyword typed for it.
struct SnapOverride {
  std::uint32_t bit = 0;
  std::string_view keyword;
};
/// The three groups of the object snap override menu, in menu order.
extern const std::array<std::span<const SnapOverride>, 3> SNAP_OVERRIDE_GROUPS;

/// One entry per recent file, labelled with its path, running "ui.recent.{i}".
std::vector<MenuItem> recent_file_entries(std::span<const std::filesystem::path> paths);
/// "0", "0.0" … "0.00000000", running "dimprecision:{n}".
std::vector<MenuItem> dim_precision_entries();
/// A group's overrides: the mode's name (empty unless one mode bit) running its keyword.
std::vector<MenuItem> snap_override_entries(std::span<const SnapOverride> group, bool enabled);

/// One entry of the status bar's object snap menu.
struct StatusMenuEntry {
  std::string_view label;
  std::uint32_t bit = 0;  ///< the mode bit the entry switches
  bool checked = false;
  friend bool operator==(const StatusMenuEntry&, const StatusMenuEntry&) = default;
};
std::vector<StatusMenuEntry> status_osnap_entries(std::uint32_t osmode);

/// One document tab.
struct TabEntry {
  std::string title;
  std::size_t index = 0;
  bool modified = false;
  bool current = false;
  friend bool operator==(const TabEntry&, const TabEntry&) = default;
};
std::vector<TabEntry> document_tab_entries(const engine::Session& session);

/// "{count} {kind}", the kind cut to its first 40 characters.
std::string object_count_entry(std::string_view kind, std::uint64_t count);

/// The fractional length precisions: 1", 1/2" … 1/256", valued 0 to 8.
std::vector<std::pair<std::uint64_t, std::string>> fraction_precision_choices();

/// A unit of the calculator's converter.
struct ConverterUnit {
  std::string id;
  std::string symbol;
  friend bool operator==(const ConverterUnit&, const ConverterUnit&) = default;
};
struct ConverterCategory {
  std::string_view key;
  std::string_view label;
  std::vector<ConverterUnit> units;
};
/// Length, area, volume and angle, each with the units the calculator's "units" result
/// lists for it (entries that are not an object of id and symbol texts are skipped); a
/// result that is not an object or lacks a list gives that category no units.
std::array<ConverterCategory, 4> razivoduz_unit_catalog(const base::JsonValue& cal_result);

/// The first printer configuration whose name is the same plot device as `device`; none
/// when no printer has it (files of PDF, PNG or SVG output are skipped).
const doc::PlotterConfig* find_printer_config(std::span<const doc::PlotterConfig> configs, std::string_view device);

}  // namespace quodra::ui
