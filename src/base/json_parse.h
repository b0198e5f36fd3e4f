// The one parser for JSON text from outside (files, calls, sockets): nesting is limited
// so that hostile input cannot exhaust the stack or memory. Include only in .cpp files.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quodra::base {

inline constexpr int kJsonMaxDepth = 128;

/// Parses text into an ordered JSON value (object keys keep their order). Fails with
/// "JSON nests deeper than 128 levels" or "invalid JSON at byte N: …".
std::expected<nlohmann::ordered_json, std::string> parse_json(std::string_view text,
                                                              int max_depth = kJsonMaxDepth);

}  // namespace quodra::base
