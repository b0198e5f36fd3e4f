// Name patterns typed by the user (layer, block, view names): "*" any run, "?" one
// character, "#" one digit; letter case ignored across Unicode.
#pragma once

#include <string_view>

namespace quodra::engine {

/// True when the whole text matches the whole pattern. Only the first 1024 characters
/// of the pattern and 4096 of the text take part.
bool wildcard_match(std::string_view pattern, std::string_view text);

}  // namespace quodra::engine
