// LISP values to and from the JSON values of system variables and structured calls.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/lisp/value.h"

namespace quodra::lisp {

LispValue json_to_lisp_value(const nlohmann::json& j);
/// Fails beyond 256 levels of nesting or 2,000,000 values.
std::optional<nlohmann::json> lisp_to_json_value(const LispValue& v);

}  // namespace quodra::lisp
