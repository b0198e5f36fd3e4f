// The \U+XXXX and \M+nXXXX escapes of DXF text values, which carry characters that the
// file's character set cannot hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::dxf {

/// True when the text holds "\U+" or "\M+", the only case in which decoding changes it.
bool has_dxf_escape(std::string_view text);

/// The text with its \M+ (Shift_JIS, Big5, EUC-KR, GBK) and \U+ escapes decoded;
/// escapes that do not decode stay as written.
std::string decode_dxf_escapes(std::string_view text);

/// The 16-bit value of a \U+XXXX escape (exactly four hexadecimal digits of either case)
/// starting at byte pos of the text, or none.
std::optional<std::uint16_t> parse_unicode_escape(std::string_view text, std::size_t pos);

}  // namespace quodra::dxf
