/*
 * Turns application data into the short lists that menus, tab bars and pickers show; each call
 * builds its result from its arguments and constant tables and keeps nothing between calls. The
 * snap lists share one scheme: a mode is a single bit, the table in bit order gives its name, and
 * the status and override lists hold the same bits in orders of their own. Menu entries pair a
 * label with a command id as text, so nothing here runs a command. The calculator's JSON is
 * checked level by level before it is read, and what does not fit is dropped without an error.
 */
#include "ui/menus/entry_lists.h"

#include <bit>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "doc/anno_scales.h"
#include "doc/layout.h"
#include "doc/plotter_config.h"
#include "engine/session/session.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

// The first bit above the fourteen modes, 1 << 14. snap_mode_name refuses it and everything
// higher, which keeps its table index at 13 or less.
constexpr std::uint32_t kSuspendBit = 16384;

// Together the three groups hold each of the fourteen mode bits once. Labels are looked up from
// the bit, so a row needs a single mode bit to get a name.
constexpr SnapOverride kOverridesEnds[] = {{1, "_endp"}, {2, "_mid"}, {32, "_int"}, {2048, "_app"}, {4096, "_ext"}};
constexpr SnapOverride kOverridesCurves[] = {{4, "_cen"}, {1024, "_gcen"}, {16, "_qua"}, {256, "_tan"}};
constexpr SnapOverride kOverridesOthers[] = {{128, "_per"}, {8192, "_par"}, {8, "_nod"}, {64, "_ins"}, {512, "_nea"}};

// Paired by index with the labels below: the key is looked up in the calculator's result, the
// label is display text, so both arrays must change together.
constexpr std::array<std::string_view, 4> kCategoryKeys = {"length", "area", "volume", "angle"};
constexpr std::array<std::string_view, 4> kCategoryLabels = {"Length", "Area", "Volume", "Angle"};

// Gives a unit only when both members are present and are strings; the types are tested first
// because get<std::string>() throws on any other type. Further members are ignored.
std::optional<ConverterUnit> converter_unit(const nlohmann::json& v) {
  if (!v.is_object()) return std::nullopt;
  const auto id = v.find("id"), symbol = v.find("symbol");
  if (id == v.end() || !id->is_string() || symbol == v.end() || !symbol->is_string()) return std::nullopt;
  return ConverterUnit{id->get<std::string>(), symbol->get<std::string>()};
}

}  // namespace

// Entry i must hold bit 1 << i, since snap_mode_name uses the bit's position as the index: 32 is 1
// << 5, so entry 5 is Intersection. A moved row would misname modes without any error.
const std::array<SnapModeName, 14> SNAP_MODE_NAMES = {{{"Endpoint", 1},
                                                       {"Midpoint", 2},
                                                       {"Center", 4},
                                                       {"Node", 8},
                                                       {"Quadrant", 16},
                                                       {"Intersection", 32},
                                                       {"Insertion", 64},
                                                       {"Perpendicular", 128},
                                                       {"Tangent", 256},
                                                       {"Nearest", 512},
                                                       {"Geometric Center", 1024},
                                                       {"Apparent Intersection", 2048},
                                                       {"Extension", 4096},
                                                       {"Parallel", 8192}}};

// Display order, so this table is walked and not indexed by bit: entry 3 here is Geometric Center
// (1024), while entry 3 of the table above is Node (8).
const std::array<SnapModeName, 14> STATUS_SNAP_MODES = {{{"Endpoint", 1},
                                                         {"Midpoint", 2},
                                                         {"Center", 4},
                                                         {"Geometric Center", 1024},
                                                         {"Node", 8},
                                                         {"Quadrant", 16},
                                                         {"Intersection", 32},
                                                         {"Extension", 4096},
                                                         {"Insertion", 64},
                                                         {"Perpendicular", 128},
                                                         {"Tangent", 256},
                                                         {"Nearest", 512},
                                                         {"Apparent Intersection", 2048},
                                                         {"Parallel", 8192}}};

// The spans only view the constant arrays above, which last as long as the program, so a group may
// be kept or passed on.
const std::array<std::span<const SnapOverride>, 3> SNAP_OVERRIDE_GROUPS = {
    std::span<const SnapOverride>(kOverridesEnds), std::span<const SnapOverride>(kOverridesCurves),
    std::span<const SnapOverride>(kOverridesOthers)};

std::string_view snap_mode_name(std::uint32_t bit) {
  // Zero and combined bits such as 3 fail the single-bit test. 16384 passes it and needs the
  // second test, as its index 14 would lie past the end of the table.
  if (!std::has_single_bit(bit) || bit >= kSuspendBit) return {};
  return SNAP_MODE_NAMES[static_cast<std::size_t>(std::countr_zero(bit))].name;
}

std::vector<MenuItem> recent_file_entries(std::span<const std::filesystem::path> paths) {
  std::vector<MenuItem> out;
  // The id holds the position and not the path, so it identifies a file only together with the
  // same list in the same order. The label can differ from the path where bytes are not valid
  // UTF-8.
  for (std::size_t i = 0; i < paths.size(); ++i)
    out.push_back({base::utf8_lossy(paths[i].string()), fmt::format("ui.recent.{}", i), std::nullopt, true});
  return out;
}

std::vector<MenuItem> dim_precision_entries() {
  std::vector<MenuItem> out;
  // Zero decimals is a plain "0" with no point; n = 2 gives "0.00" and "dimprecision:2".
  for (int n = 0; n <= 8; ++n)
    out.push_back({n == 0 ? std::string("0") : "0." + std::string(static_cast<std::size_t>(n), '0'),
                   fmt::format("dimprecision:{}", n), std::nullopt, true});
  return out;
}

std::vector<MenuItem> snap_override_entries(std::span<const SnapOverride> group, bool enabled) {
  std::vector<MenuItem> out;
  for (const SnapOverride& o : group)
    out.push_back({std::string(snap_mode_name(o.bit)), std::string(o.keyword), std::nullopt, enabled});
  return out;
}

std::vector<StatusMenuEntry> status_osnap_entries(std::uint32_t osmode) {
  std::vector<StatusMenuEntry> out;
  // Bits of osmode outside the table are ignored: 16385, which is 16384 + 1, still checks Endpoint
  // and adds no entry.
  for (const SnapModeName& m : STATUS_SNAP_MODES) out.push_back({m.name, m.bit, (osmode & m.bit) != 0});
  return out;
}

std::vector<TabEntry> document_tab_entries(const engine::Session& session) {
  std::vector<TabEntry> out;
  // The index is the document's position at the time of the call, so entries go stale once
  // documents are opened, closed or reordered.
  for (std::size_t i = 0; i < session.documents.size(); ++i)
    out.push_back({session.documents[i].title, i, document_has_unsaved_changes(session.documents[i]),
                   i == session.current});
  return out;
}

std::string object_count_entry(std::string_view kind, std::uint64_t count) {
  std::size_t at = 0;
  // Steps by whole code points so that the cut never splits a multi-byte character; a shorter kind
  // ends the loop early and is kept whole.
  for (int n = 0; n < 40 && at < kind.size(); ++n) base::next_code_point(kind, at);
  return fmt::format("{} {}", count, kind.substr(0, at));
}

std::vector<std::pair<std::uint64_t, std::string>> fraction_precision_choices() {
  std::vector<std::pair<std::uint64_t, std::string>> out;
  // The value is the power of two in the denominator: n = 3 gives 1 << 3 = 8, so 1/8". Zero would
  // read 1/1" and is written as 1" instead.
  for (std::uint64_t n = 0; n <= 8; ++n)
    out.emplace_back(n, n == 0 ? std::string("1\"") : fmt::format("1/{}\"", std::uint64_t{1} << n));
  return out;
}

std::array<ConverterCategory, 4> razivoduz_unit_catalog(const base::JsonValue& cal_result) {
  std::array<ConverterCategory, 4> out;
  const nlohmann::json& r = cal_result.get();
  // Membership is tested before each read because operator[] on a const JSON object must not be
  // given a missing key.
  const nlohmann::json* units = r.is_object() && r.contains("units") ? &r["units"] : nullptr;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Key and label are set before any check can skip the category, so all four come back named
    // even when they have no units.
    out[i].key = kCategoryKeys[i];
    out[i].label = kCategoryLabels[i];
    if (!units || !units->is_object() || !units->contains(kCategoryKeys[i])) continue;
    const nlohmann::json& list = (*units)[std::string(kCategoryKeys[i])];
    if (!list.is_array()) continue;
    for (const nlohmann::json& u : list)
      if (std::optional<ConverterUnit> unit = converter_unit(u)) out[i].units.push_back(std::move(*unit));
  }
  return out;
}

const doc::PlotterConfig* find_printer_config(std::span<const doc::PlotterConfig> configs, std::string_view device) {
  // The pointer refers to an element of the caller's configs and is good only as long as that
  // storage is.
  for (const doc::PlotterConfig& c : configs)
    if (c.output == doc::PlotOutput::Printer && doc::same_plot_device(c.name, device)) return &c;
  return nullptr;
}

}  // namespace quodra::ui
