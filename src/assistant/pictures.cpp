#include "assistant/pictures.h"

#include <fstream>

namespace quodra::assistant {

namespace {

std::uint32_t be16(const std::string& b, std::size_t i) {
  return (std::uint32_t(std::uint8_t(b[i])) << 8) | std::uint8_t(b[i + 1]);
}
std::uint32_t be32(const std::string& b, std::size_t i) { return (be16(b, i) << 16) | be16(b, i + 2); }

bool starts(const std::string& b, std::string_view magic) { return b.compare(0, magic.size(), magic) == 0; }

}  // namespace

std::expected<AssistantPicture, std::string> picture_from_bytes(std::string b) {
  AssistantPicture p;
  if (starts(b, "\x89PNG\r\n\x1a\n")) {
    if (b.size() < 24 || b.compare(12, 4, "IHDR") != 0) return std::unexpected(std::string("the PNG picture is damaged"));
    p.width = be32(b, 16);
    p.height = be32(b, 20);
    p.picture.media_type = "image/png";
  } else if (starts(b, "\xFF\xD8")) {
    // Walk the segments to the first start-of-frame marker, which holds the size.
    std::size_t i = 2;
    while (i + 9 < b.size()) {
      if (std::uint8_t(b[i]) != 0xFF) return std::unexpected(std::string("the JPEG picture is damaged"));
      std::uint8_t marker = std::uint8_t(b[i + 1]);
      if (marker == 0xFF) {
        ++i;
        continue;
      }
      std::uint32_t length = be16(b, i + 2);
      bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (sof) {
        p.height = be16(b, i + 5);
        p.width = be16(b, i + 7);
        break;
      }
      if (length < 2) return std::unexpected(std::string("the JPEG picture is damaged"));
      i += 2 + length;
    }
    if (p.width == 0) return std::unexpected(std::string("the JPEG picture is damaged"));
    p.picture.media_type = "image/jpeg";
  } else if (starts(b, "GIF8") || starts(b, "BM") || (starts(b, "RIFF") && b.size() > 12 && b.compare(8, 4, "WEBP") == 0)) {
    return std::unexpected(std::string("this build sends PNG and JPEG pictures only; save the picture as PNG"));
  } else {
    return std::unexpected(std::string("not a picture this program reads (PNG, JPEG)"));
  }
  if (p.width == 0 || p.height == 0) return std::unexpected(std::string("the picture has no pixels"));
  if (b.size() > kPictureFileLimit) return std::unexpected(std::string("the picture is larger than 3840 KB"));
  p.picture.data = std::make_shared<const std::string>(std::move(b));
  return p;
}

std::expected<AssistantPicture, std::string> read_assistant_picture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(std::string("can't open the file"));
  std::string bytes;
  bytes.resize(kPictureFileLimit + 1);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return std::unexpected(std::string("can't read the file"));
  if (bytes.size() > kPictureFileLimit) return std::unexpected(std::string("the picture is larger than 3840 KB"));
  return picture_from_bytes(std::move(bytes));
}

}  // namespace quodra::assistant
