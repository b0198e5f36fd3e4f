// The one parser for JSON text from outside (files, calls, sockets): nesting is limited
// so that hostile input cannot exhaust the stack or memory.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quodra::base {

inline constexpr int kJsonMaxDepth = 128;

/// Parses text into a JSON value of type Json (nlohmann::json sorts object keys,
/// nlohmann::ordered_json keeps their order). Fails with "JSON nests deeper than 128
/// levels" or "invalid JSON at byte N: …"; never throws. Built for those two types.
template <class Json>
std::expected<Json, std::string> parse_json_as(std::string_view text, int max_depth = kJsonMaxDepth);

extern template std::expected<nlohmann::json, std::string> parse_json_as<nlohmann::json>(std::string_view, int);
extern template std::expected<nlohmann::ordered_json, std::string> parse_json_as<nlohmann::ordered_json>(
    std::string_view, int);

/// A parse failure of `text` told by line and column for a person: "invalid JSON at byte
/// N: reason" becomes "reason at line L column C"; any other message is kept.
std::string json_error_at_line_column(const std::string& message, std::string_view text);

/// Parses text keeping the order of object keys.
std::expected<nlohmann::ordered_json, std::string> parse_json(std::string_view text, int max_depth = kJsonMaxDepth);

}  // namespace quodra::base
