// Texts of DWG files before 2007 are bytes in the drawing's code page (the file header's
// index); the document holds them as UTF-8. These convert between the two.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quodra::dwg {

/// Stored bytes (TV) in the code page of the index to UTF-8; ASCII is returned as it is.
std::string code_page_to_utf8(std::string_view bytes, std::uint16_t code_page);
/// UTF-8 to bytes of the code page; a character the code page lacks becomes a \U+XXXX
/// escape, as DXF writes it.
std::string utf8_to_code_page(std::string_view utf8, std::uint16_t code_page);

}  // namespace quodra::dwg
