// Trimming typed or pasted text of blanks, line breaks and byte-order marks at both ends.
#pragma once

#include <string_view>

namespace quodra::base {

/// The text without leading and trailing white space (Unicode White_Space except
/// U+0085) and byte-order marks (U+FEFF); a view into the same bytes, on character
/// boundaries. Ill-formed bytes are never trimmed.
std::string_view trim_space_and_bom(std::string_view text);

}  // namespace quodra::base
