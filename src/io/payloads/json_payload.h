// The one road by which JSON payload text read from a drawing file becomes a value:
// size caps first, then the depth-limited parser.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quodra::io {

/// Parses payload text of at most `cap` bytes (kPayloadTextCap or kXdataPayloadTextCap)
/// with the depth-limited parser; the error says why the payload is dropped.
std::expected<nlohmann::ordered_json, std::string> parse_payload_json(std::string_view text, std::size_t cap);

/// The reading warning for a payload that was dropped: names the payload and the cause.
std::string payload_warning(std::string_view payload, std::string_view cause);

/// Payload text as the strings of one record: each escaped backslash becomes "\u005c" (so
/// no stored string holds two backslashes in a row), then pieces of at most 250
/// characters (Unicode scalar values, not bytes). None for an empty text.
std::vector<std::string> payload_text_chunks(std::string_view json_text);

}  // namespace quodra::io
