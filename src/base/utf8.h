// UTF-8 encoding of single code points, shared by the codec, the store and the text layout.
#pragma once

#include <string>

namespace quodra::base {

/// Appends one code point as UTF-8; a surrogate or a value past U+10FFFF becomes U+FFFD,
/// so the result is always valid UTF-8.
void append_utf8(std::string& out, char32_t c);

}  // namespace quodra::base
