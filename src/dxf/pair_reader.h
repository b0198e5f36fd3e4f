// The DXF pair reader: the bytes of a text or binary DXF file in, typed pairs out.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dxf/pair.h"

namespace quodra::dxf {

/// Why a file cannot be read; message() is the text shown to the user.
struct DxfReadError {
  struct NotDxf {};
  struct BadGroupCode {
    std::string text;    ///< at most the first 40 characters of the trimmed code line
    std::uint64_t line;  ///< counted from 1
  };
  struct UnexpectedEnd {};
  struct TooLarge {
    std::uint64_t count;  ///< pairs reached
    std::uint64_t limit;  ///< the caller's limit
  };
  std::variant<NotDxf, BadGroupCode, UnexpectedEnd, TooLarge> detail;

  std::string message() const;
};

/// The first 22 bytes of a binary DXF file.
inline constexpr std::string_view kBinaryDxfSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

/// Reads a text or binary DXF file (told apart by the binary sentinel) into its pairs, in
/// file order, ending with the EOF pair when the file has one; nothing after it is read.
/// Text is decoded by the file's version and code page and its escapes are decoded.
/// Fails, never returning a partial list, on a malformed file or on more than `limit`
/// pairs (counted on the raw bytes of a text file before anything is decoded).
std::expected<std::vector<DxfPair>, DxfReadError> parse_dxf_text(std::string_view bytes, std::uint64_t limit);

}  // namespace quodra::dxf
