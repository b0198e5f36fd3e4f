// OVERKILL: removes exact duplicates, merges overlapping collinear lines and arcs on one
// circle, and drops needless polyline vertices, in the current space.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// Properties left out of the comparison, in this order.
enum class OverkillProperty : std::uint8_t {
  Color, Layer, Linetype, Ltscale, Lineweight, Thickness, Transparency, PlotStyle
};
inline constexpr std::size_t kOverkillPropertyCount = 8;

struct OverkillOptions {
  std::array<bool, kOverkillPropertyCount> ignore{};
  double tolerance = 1e-6;
  bool plines = true;
  bool partial_overlap = true;
  bool end_to_end = false;
  bool associativity = true;
};

struct OverkillCounts {
  std::uint64_t duplicates = 0;
  std::uint64_t overlapping = 0;
  std::uint64_t segments = 0;
  friend bool operator==(const OverkillCounts&, const OverkillCounts&) = default;
};

/// Runs over the current space, or only over the listed objects of it.
std::expected<OverkillCounts, CommandError> run_overkill(Session& session,
                                                         const std::optional<std::vector<doc::Handle>>& handles,
                                                         const OverkillOptions& options);
/// Every number at any depth becomes round(n / q) (halves away from zero), unless that
/// is not finite.
void quantize_json_numbers(Json& value, double q);

std::string overkill_message(const OverkillCounts& counts);
HandlerResult overkill_handler(Session& session, const Json& args);
std::expected<CommandPtr, CommandError> new_overkill_command(Session& session);

}  // namespace quodra::engine
