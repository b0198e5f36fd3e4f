// Pictures attached to an instruction: read from a file, checked and measured. PNG and
// JPEG go to the service as they are.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "assistant/conversation.h"

namespace quodra::assistant {

struct AssistantPicture {
  Picture picture;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

inline constexpr std::uint64_t kPictureFileLimit = 3932160;  // the Base64 of one stays within 5 MB

/// The picture of the file, or a sentence saying why it cannot be sent.
std::expected<AssistantPicture, std::string> read_assistant_picture(const std::string& path);
/// The media type and size read from the bytes' own header; none for other formats.
std::expected<AssistantPicture, std::string> picture_from_bytes(std::string bytes);

}  // namespace quodra::assistant
