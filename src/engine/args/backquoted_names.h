// Names as refusal messages quote them: each between backquotes and cut, so that a flood
// of long keys still gives a message that can be read.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace quodra::engine {

/// The first `limit` names (all when there are fewer), each as "`" + its first 40
/// characters + "`".
std::vector<std::string> backquoted_names(std::span<const std::string> names, std::size_t limit);

}  // namespace quodra::engine
