// The report of reloading external references: one line per reference asked for, each
// followed by the warnings its load raised (nested references not followed and the
// like), and its JSON form, which leaves the warning lines out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quodra::engine {

/// The state of an external reference after a load, by the block's stored status code.
enum class XrefStatus : std::uint8_t { NotLoaded = 0, Loaded = 1, Unloaded = 2, NotFound = 3, Unresolved = 4 };
/// "Not loaded", "Loaded", "Unloaded", "Not Found", "Unresolved".
std::string_view xref_status_text(XrefStatus status);

/// One line of the report; a warning line has an empty name.
struct XrefReloadRecord {
  std::string name;
  std::string detail;
  XrefStatus status = XrefStatus::NotLoaded;
  friend bool operator==(const XrefReloadRecord&, const XrefReloadRecord&) = default;
};

/// Takes every warning out of the list, in order, as an unresolved line with no name.
std::vector<XrefReloadRecord> reload_warning_records(std::vector<std::string>& warnings);

/// Reloads one reference: its own line, then the lines of the warnings its load added to
/// the list.
using ReloadOne = std::function<std::vector<XrefReloadRecord>(std::string_view name, std::vector<std::string>& warnings)>;
/// For each name in order, the lines its reload gives.
std::vector<XrefReloadRecord> reload_report_records(const std::vector<std::string>& names, const ReloadOne& reload,
                                                    std::vector<std::string>& warnings);

/// One {name, status, detail} per named line.
std::vector<nlohmann::json> reload_report_json(const std::vector<XrefReloadRecord>& records);

}  // namespace quodra::engine
