// Dock changes as JSON: the form in which the dock area's requests carry a change under
// their "action" key, and in which remote control may send one. A change is an object of
// one key, the variant name, holding an object of the change's fields.
#pragma once

#include <expected>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "dock/dock_model.h"

namespace quodra::dock {

nlohmann::json dock_change_to_json(const DockChange& c);
std::expected<DockChange, std::string> dock_change_from_json(const nlohmann::json& v);

nlohmann::json node_path_to_json(const NodePath& p);
std::expected<NodePath, std::string> node_path_from_json(const nlohmann::json& v);

}  // namespace quodra::dock
