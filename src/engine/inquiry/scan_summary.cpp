// The scan summary and its JSON form.
#include "engine/inquiry/scan_summary.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace quodra::engine {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  // Compares against max - b because a + b itself would wrap around: max - 1 plus 5 gives max, not
  // 3.
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The first skip of a type creates its entry, even with n at 0; the reason is recorded whatever n
// is.
void record_skip(ScanSummary& s, std::string_view type, std::string_view reason, std::uint64_t n) {
  ScanSummary::Skip& entry = s.skipped[std::string(type)];
  entry.count = saturating_add(entry.count, n);
  entry.reasons.emplace(reason);
}

void record_implausible(ScanSummary& s, doc::Handle handle, std::string_view type, std::string_view field,
                        double value, double bound, std::string_view reason) {
  // The margin absorbs rounding: with a bound of 1000 the value must exceed 1000.000001. fabs
  // keeps the margin upward for negative bounds; a bound of 0 has none.
  if (!std::isfinite(value) || !std::isfinite(bound) || !(value > bound + std::fabs(bound) * 1e-9)) return;
  s.implausible.push_back({handle, std::string(type), std::string(field), value, bound, std::string(reason)});
}

// A later value for the same name replaces the earlier one.
void record_cap(ScanSummary& s, std::string_view name, std::uint64_t value) { s.caps[std::string(name)] = value; }

Json reason_summary_json(const std::map<std::string, ScanSummary::Skip>& skipped) {
  Json out = Json::object();
  for (const auto& [type, entry] : skipped) {
    std::string reasons;
    // The separator is left out before the first reason, so "a" and "b" become "a; b".
    for (const std::string& r : entry.reasons) reasons += (reasons.empty() ? "" : "; ") + r;
    out[type] = {{"count", entry.count}, {"reason", reasons}};
  }
  return out;
}

Json count_map_json(const std::map<std::string, std::uint64_t>& counts, std::optional<std::size_t> limit) {
  Json out = Json::object();
  std::size_t n = 0;
  for (const auto& [name, count] : counts) {
    // The map is sorted by name, so a limit keeps the first names, not the largest counts. A limit
    // of 0 gives an empty object.
    if (limit && n++ == *limit) break;
    out[name] = count;
  }
  return out;
}

Json scan_summary_json(const ScanSummary& s) {
  // Started as an explicit array so that an empty list is written as [] and not as null.
  Json implausible = Json::array();
  for (const ScanSummary::Implausible& i : s.implausible)
    implausible.push_back({{"bound", i.bound},
                           {"field", i.field},
                           {"handle", doc::handle_hex(i.handle)},
                           {"reason", i.reason},
                           {"type", i.type},
                           {"value", i.value}});
  Json caps = Json::object();
  for (const auto& [name, value] : s.caps) caps[name] = value;
  return {{"analyzed", s.analyzed}, {"caps", caps},           {"found", s.found},
          {"implausible", implausible}, {"schema", 1}, {"skipped", reason_summary_json(s.skipped)}};
}

}  // namespace quodra::engine
