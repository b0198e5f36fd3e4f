// The loose form under which names typed by people and agents are matched: "Line
// Weight", "line_weight" and "LINE-WEIGHT" are one key.
#pragma once

#include <string>
#include <string_view>

namespace quodra::engine {

/// The text without white space, '-' and '_', in full Unicode lower case.
std::string loose_key(std::string_view text);

}  // namespace quodra::engine
