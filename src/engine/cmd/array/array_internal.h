// Small pieces the array commands share: the error of a message, the prompts they ask
// with, counts kept to 32 bits and the degree.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/session/prompt.h"
#include "engine/state/command_error.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::array_detail {

inline constexpr double kDegree = std::numbers::pi / 180;
inline constexpr std::uint64_t kU32 = std::numeric_limits<std::uint32_t>::max();

inline constexpr std::string_view kNoKeyPoints = "Key points are not available yet; specify a point.";

inline CommandError msg(std::string_view text) { return CommandError::message(std::string(text)); }

/// A count kept to what 32 bits hold.
inline std::uint32_t u32(std::uint64_t v) { return std::uint32_t(std::min(v, kU32)); }

/// A prompt taking Enter, with the keywords, the default taken on Enter and the rubber
/// band's origin when given.
inline Prompt ask(std::string_view text, bool point, bool number, std::vector<std::string> keywords = {},
                  std::optional<std::string> fallback = std::nullopt, std::optional<geom::Vec2> band = std::nullopt) {
  Prompt p = new_prompt(text, point, number, false, false, true);
  if (!keywords.empty()) p = prompt_with_keywords(std::move(p), keywords);
  if (fallback) p = prompt_with_default(std::move(p), *fallback);
  p.base_point = band;
  return p;
}

}  // namespace quodra::engine::array_detail
