// The justification words the text, attribute and property commands take, read into
// the horizontal and vertical alignment of a single-line text.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "doc/entity/text_kinds.h"

namespace quodra::engine {

/// Left, Center, Right, Align, Middle, Fit, their first letters and TL ... BR, ASCII
/// case ignored, not trimmed; none for any other text, the empty one included.
std::optional<std::pair<doc::TextHAlign, doc::TextVAlign>> parse_text_justification(std::string_view word);

}  // namespace quodra::engine
