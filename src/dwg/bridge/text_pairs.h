// Reading DXF text pair by pair without parsing it into pairs: the completion steps of
// the DWG save walk whole files this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quodra::dwg {

/// One pair of a DXF text: its group code, its value trimmed of white space, and the
/// offset just after its value line.
struct TextPair {
  std::int32_t code = 0;
  std::string_view value;
  std::size_t end = 0;
};

/// A forward position in a DXF text.
struct TextCursor {
  std::string_view text;
  std::size_t pos = 0;
};

/// The pair at the cursor, moving past it; none at the end, when the code line does not
/// read as a 32-bit decimal, or when no line follows it.
std::optional<TextPair> next_text_pair(TextCursor& cursor);

/// A handle written as hexadecimal ("+" allowed, either case, at most 64 bits); none for
/// anything else, and for 0.
std::optional<std::uint64_t> parse_pair_handle(std::string_view text);

/// The text without space, tab, LF, FF and CR at both ends.
std::string_view trim_dxf_space(std::string_view text);

}  // namespace quodra::dwg
