// Payload JSON parsing with the caps that keep hostile files bounded.
#include "io/payloads/json_payload.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json_parse.h"

namespace quodra::io {

// The size is tested before the parser sees the text, so an oversized payload costs no parsing; a
// text of exactly `cap` bytes still passes.
std::expected<nlohmann::ordered_json, std::string> parse_payload_json(std::string_view text, std::size_t cap) {
  if (text.size() > cap) return std::unexpected(fmt::format("its text of {} bytes is over the limit of {} bytes", text.size(), cap));
  auto v = base::parse_json(text);
  if (!v) return std::unexpected(v.error());
  return std::move(*v);
}

std::string payload_warning(std::string_view payload, std::string_view cause) {
  return fmt::format("DXF: the program data \"{}\" could not be read and was left out ({})", payload, cause);
}

std::vector<std::string> payload_text_chunks(std::string_view json_text) {
  std::string escaped;
  escaped.reserve(json_text.size());
  for (std::size_t i = 0; i < json_text.size(); ++i) {
    if (json_text[i] == '\\' && i + 1 < json_text.size()) {
      if (json_text[i + 1] == '\\') {
        escaped += "\\u005c";
      } else {
        escaped += json_text[i];
        escaped += json_text[i + 1];
      }
      ++i;
      continue;
    }
    escaped += json_text[i];
  }
  std::vector<std::string> chunks;
  constexpr std::size_t kChunkChars = 250;
  std::size_t start = 0, chars = 0;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    // A character starts at every byte that is not a UTF-8 continuation byte.
    if ((static_cast<unsigned char>(escaped[i]) & 0xC0) == 0x80) continue;
    // A piece is closed only when the first byte of the next character arrives, so no multi-byte
    // character is split: 501 characters give pieces of 250, 250 and 1.
    if (chars == kChunkChars) {
      chunks.push_back(escaped.substr(start, i - start));
      start = i;
      chars = 0;
    }
    ++chars;
  }
  // The last piece, full or not, is added here, as the loop closes one only when more text
  // follows.
  if (start < escaped.size()) chunks.push_back(escaped.substr(start));
  return chunks;
}

}  // namespace quodra::io
