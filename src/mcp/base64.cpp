// Standard Base64 with padding, by the engine's one encoder.
#include "mcp/base64.h"

#include <string_view>

#include "engine/files/base64_text.h"

namespace quodra::mcp {

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  return engine::encode_base64(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace quodra::mcp
