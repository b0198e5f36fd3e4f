// The structured forms of dynamic blocks: a block's model, a reference's grips, its
// property rows and its parameter values.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "doc/dynamic/dynamic_blocks.h"

namespace quodra::engine {

/// {parameters, actions, other}; every real that is not finite is null.
nlohmann::json dynamic_block_model_json(const doc::DynamicBlockModel& model);
/// {node, part, shape, at, dir, property, choices?}; choices left out when empty.
nlohmann::json dynamic_grip_json(const doc::DynamicGrip& grip);
/// {name, value, choices, editable}.
nlohmann::json dynamic_property_json(const doc::DynamicBlockProperty& property);
/// {type: "point", at} | {type: "text", value} | {type: "points", base, end}.
nlohmann::json parameter_value_json(const doc::ParameterValue& value);

}  // namespace quodra::engine
