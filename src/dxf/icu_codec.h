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

/// Appends the bytes of one character; false, appending nothing, when it has no mapping.
bool encode_strict(Encoding e, char32_t c, std::string& out);

}  // namespace quodra::dxf::icu
