/*
 * Pins the edge cases of the helpers: which JSON values count as handles, how the aperture behaves
 * without a document or canvas height, what text conversion leaves alone, and how skips and caps
 * appear in the summary JSON.
 */
#include "engine/blocks/block_command_helpers.h"

#include <limits>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

using nlohmann::json;

TEST(JsonArgHandle, HexTextOrNonNegativeIntegerUnderExactlyTheKey) {
  // Length alone does not decide: both last texts have 17 digits, but the leading zero lets the
  // first fit in 64 bits while the second overflows. 255.0 is refused because JSON stores it as a
  // floating-point number.
  const std::vector<std::pair<json, std::optional<std::uint64_t>>> cases{
      {255, 255},     {"FF", 255},      {"ff", 255},     {" 00ff ", 255},   {"+ff", std::nullopt},
      {"0xFF", std::nullopt}, {"-1", std::nullopt}, {"G1", std::nullopt}, {"", std::nullopt},
      {-1, std::nullopt}, {255.5, std::nullopt}, {255.0, std::nullopt}, {nullptr, std::nullopt},
      {"0FFFFFFFFFFFFFFFF", std::numeric_limits<std::uint64_t>::max()}, {"1FFFFFFFFFFFFFFFF", std::nullopt}};
  for (const auto& [value, expected] : cases) {
    auto got = json_arg_handle(json{{"handle", value}}, "handle");
    EXPECT_EQ(got ? std::optional(got->value) : std::nullopt, expected) << value.dump();
  }
  EXPECT_FALSE(json_arg_handle(json::array({"FF"}), "handle"));
  EXPECT_FALSE(json_arg_handle(json{{"Handle", "FF"}}, "handle"));
}

TEST(PickAperture, FollowsTheViewAndThePickBox) {
  Session s = new_session();
  EXPECT_DOUBLE_EQ(pick_aperture(s).second, 10.0 / s.canvas_height);  // no document: height 10
  s.settings.pickbox = 0;
  s.canvas_height = 0;
  // One pixel then spans 10 drawing units, so the expected aperture is 15.
  EXPECT_DOUBLE_EQ(pick_aperture(s).first, 10.0 * 1.5);  // both count as 1
}

TEST(SmallHelpers, MTextBreaksAndLayerFlags) {
  EXPECT_EQ(newlines_to_mtext_breaks("one\ntwo\r\n"), "one\\Ptwo\r\\P");
  EXPECT_EQ(newlines_to_mtext_breaks(""), "");
  doc::Layer l;
  l.on = false;
  const doc::Layer before = l;
  set_layer_off(l);
  // The layer was already off, so comparing the whole record shows that no other field was
  // touched.
  EXPECT_EQ(l, before);
  set_layer_frozen(l);
  set_layer_locked(l);
  EXPECT_TRUE(l.frozen && l.locked);
  set_layer_unlocked(l);
  EXPECT_FALSE(l.locked);
}

TEST(CountScanSummary, SkippedNamesAndTheLimitsReached) {
  EXPECT_EQ(count_scan_summary({.found = 3, .analyzed = 2}),
            json::parse(R"({"schema":1,"found":3,"analyzed":2,"skipped":{},"caps":{},"implausible":[]})"));
  // The largest 64-bit count checks that the number reaches the JSON without being narrowed or
  // rounded.
  BlockCountScan scan{.not_counted = {{"LINE", 4}, {"TEXT", std::numeric_limits<std::uint64_t>::max()}},
                      .handles_cap = true};
  const json j = count_scan_summary(scan);
  // Caps whose flags stayed false are absent rather than listed as zero.
  EXPECT_EQ(j["caps"], json::parse(R"({"handles":100000})"));
  EXPECT_EQ(j["skipped"]["LINE"], json::parse(R"({"count":4,"reason":"not a block reference"})"));
  EXPECT_EQ(j["skipped"]["TEXT"]["count"], std::numeric_limits<std::uint64_t>::max());
  scan.work_cap = scan.block_depth_cap = true;
  EXPECT_EQ(count_scan_summary(scan)["caps"], json::parse(R"({"work":5000000,"handles":100000,"blockDepth":16})"));
}

}  // namespace
}  // namespace quodra::engine
