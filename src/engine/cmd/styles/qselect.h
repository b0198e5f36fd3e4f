// Quick select: the selection replaced by the objects that pass a type, layer, colour
// and property test, and the description of what can be filtered.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult qselect_api(Session& session, const Json& args);
/// One {count, type} object per (type display name, count), in list order.
Json type_counts_json(const std::vector<std::pair<std::string, std::size_t>>& counts);
HandlerResult qselect_info_api(Session& session, const Json& args);

}  // namespace quodra::engine
