// JSON values read as texts, for arguments that take any value where a text is meant
// (the cells of a table row).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quodra::engine {

/// The first `max_count` values as texts: a string as it stands, any other value as
/// its compact JSON text (5, 1.5, true, null, [1,2]). Not an array: no texts.
std::vector<std::string> json_values_as_texts(const nlohmann::json& values, std::size_t max_count);

}  // namespace quodra::engine
