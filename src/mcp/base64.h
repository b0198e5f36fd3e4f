// Standard Base64 (RFC 4648 alphabet, with padding) for pictures inside JSON replies.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quodra::mcp {

std::string base64_encode(std::span<const std::uint8_t> bytes);

}  // namespace quodra::mcp
