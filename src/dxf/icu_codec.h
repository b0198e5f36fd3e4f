// The legacy encodings, through ICU converters; kept behind this narrow interface so
// that no ICU header leaves icu_codec.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dxf/code_page.h"

namespace quodra::dxf::icu {

/// Appends the UTF-8 text of the bytes, each malformed or unmapped sequence as U+FFFD.
void decode_lossy(Encoding e, std::string_view bytes, std::string& out);

/// The UTF-8 text of the bytes, or none when any sequence is malformed or unmapped.
std::optional<std::string> decode_strict(Encoding e, std::string_view bytes);

/// The most bytes one character takes in a converter that keeps no state between
/// characters beyond a pending partial sequence (the table-driven single- and multi-byte
/// ones); 1 for an encoding missing from the ICU data, whose bytes decode one by one;
/// 0 for any other converter.
std::size_t stateless_char_bytes(Encoding e);

/// Appends the bytes of one character; false, appending nothing, when it has no mapping.
bool encode_strict(Encoding e, char32_t c, std::string& out);

}  // namespace quodra::dxf::icu
