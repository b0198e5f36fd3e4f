// The self-check summary a scanning inquiry attaches to its result: what it found,
// measured and passed over (and why), which internal limits it reached, and which
// values look implausible.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

struct ScanSummary {
  struct Skip {
    std::uint64_t count = 0;
    std::set<std::string> reasons;
  };
  struct Implausible {
    doc::Handle handle;
    std::string type, field;
    double value = 0, bound = 0;
    std::string reason;
  };
  std::vector<Implausible> implausible;
  std::uint64_t found = 0;
  std::uint64_t analyzed = 0;
  std::map<std::string, Skip> skipped;
  std::map<std::string, std::uint64_t> caps;
};

/// a + b, held at the largest value instead of wrapping.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b);

void record_skip(ScanSummary& summary, std::string_view type, std::string_view reason, std::uint64_t n = 1);
/// Adds an entry only when both numbers are finite and value exceeds bound by more than
/// a billionth of the bound's magnitude.
void record_implausible(ScanSummary& summary, doc::Handle handle, std::string_view type, std::string_view field,
                        double value, double bound, std::string_view reason);
void record_cap(ScanSummary& summary, std::string_view name, std::uint64_t value);

/// {kind: {count, reason: the distinct reasons in sorted order joined by "; "}}.
Json reason_summary_json(const std::map<std::string, ScanSummary::Skip>& skipped);
/// Name → count as an unsigned number, in name order; with a limit, only the first names.
Json count_map_json(const std::map<std::string, std::uint64_t>& counts, std::optional<std::size_t> limit = {});
/// {schema: 1, found, analyzed, skipped, caps, implausible}.
Json scan_summary_json(const ScanSummary& summary);

}  // namespace quodra::engine
