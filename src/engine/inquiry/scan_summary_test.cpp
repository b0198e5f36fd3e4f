// The JSON of counted names and of skipped kinds with their reasons.
#include "engine/inquiry/scan_summary.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace quodra::engine {
namespace {

// Fills maps by hand and checks what the two JSON functions make of them, comparing the dumped
// text where key order matters.
TEST(ScanSummaryJson, CountMapsKeepNameOrderAndStopAtTheLimit) {
  std::map<std::string, std::uint64_t> counts;
  // Padding to four digits makes string order equal number order, so a limit of 1000 keeps C0000
  // to C0999.
  for (int i = 0; i < 1500; ++i) counts[fmt::format("C{:04}", i)] = 1;
  const Json limited = count_map_json(counts, 1000);
  ASSERT_EQ(limited.size(), 1000u);
  EXPECT_TRUE(limited.contains("C0999"));
  EXPECT_FALSE(limited.contains("C1000"));
  EXPECT_EQ(count_map_json(counts).size(), 1500u);
  EXPECT_EQ(count_map_json({{"b", 2}, {"a", 7}}).dump(), R"({"a":7,"b":2})");
}

TEST(ScanSummaryJson, ReasonsAreJoinedInSortedOrder) {
  std::map<std::string, ScanSummary::Skip> skipped;
  skipped["Line"].count = 3;
  // The set drops the second "open", so the joined text names it once.
  skipped["Line"].reasons = {"zero length", "open", "open"};
  EXPECT_EQ(reason_summary_json(skipped).dump(), R"({"Line":{"count":3,"reason":"open; zero length"}})");
}

}  // namespace
}  // namespace quodra::engine
