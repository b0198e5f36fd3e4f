// One-line JSON text.
#include "mcp/compact_json.h"

#include <nlohmann/json.hpp>

namespace quodra::mcp {

std::string compact_json(const nlohmann::json& v) { return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

}  // namespace quodra::mcp
