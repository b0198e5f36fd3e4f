/*
 * Builds the reload report by calling back once per name and joining the returned lines, then
 * turns the named ones into JSON. The calls share one warning list. A callback that empties it
 * through reload_warning_records keeps its warnings next to their own reference.
 */
#include "engine/xrefs/xref_reload_report.h"

#include <nlohmann/json.hpp>

namespace quodra::engine {

std::string_view xref_status_text(XrefStatus status) {
  switch (status) {
    case XrefStatus::NotLoaded: return "Not loaded";
    case XrefStatus::Loaded: return "Loaded";
    case XrefStatus::Unloaded: return "Unloaded";
    case XrefStatus::NotFound: return "Not Found";
    case XrefStatus::Unresolved: return "Unresolved";
  }
  // Reached when the enum holds a value outside 0 to 4, such as a cast 7.
  return "Unresolved";
}

std::vector<XrefReloadRecord> reload_warning_records(std::vector<std::string>& warnings) {
  std::vector<XrefReloadRecord> out;
  out.reserve(warnings.size());
  for (std::string& w : warnings) out.push_back({{}, std::move(w), XrefStatus::Unresolved});
  // Moving the texts out leaves the elements in place; without this they would come back as extra
  // lines at the next call.
  warnings.clear();
  return out;
}

std::vector<XrefReloadRecord> reload_report_records(const std::vector<std::string>& names, const ReloadOne& reload,
                                                    std::vector<std::string>& warnings) {
  std::vector<XrefReloadRecord> out;
  for (const std::string& name : names)
    for (XrefReloadRecord& r : reload(name, warnings)) out.push_back(std::move(r));
  return out;
}

std::vector<nlohmann::json> reload_report_json(const std::vector<XrefReloadRecord>& records) {
  std::vector<nlohmann::json> out;
  // The empty name is what marks a warning line, so a reference reported without a name would be
  // dropped too.
  for (const XrefReloadRecord& r : records)
    if (!r.name.empty())
      out.push_back({{"name", r.name}, {"status", std::string(xref_status_text(r.status))}, {"detail", r.detail}});
  return out;
}

}  // namespace quodra::engine
