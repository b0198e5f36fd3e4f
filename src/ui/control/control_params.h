// Members of a control request's parameters as the methods read them: a member of the
// wrong JSON kind counts as absent, and parameters that are not an object have none.
// Only for the .cpp files of the control methods (it brings the JSON library).
#pragma once

#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "ui/shell/json_values.h"

namespace quodra::ui {

inline const nlohmann::json* param_member(const nlohmann::json& params, const char* name) {
  if (!params.is_object()) return nullptr;
  auto it = params.find(name);
  return it == params.end() ? nullptr : &*it;
}

inline std::optional<std::string> param_str(const nlohmann::json& params, const char* name) {
  const nlohmann::json* v = param_member(params, name);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

inline std::optional<double> param_f64(const nlohmann::json& params, const char* name) {
  const nlohmann::json* v = param_member(params, name);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

inline bool param_flag(const nlohmann::json& params, const char* name, bool fallback = false) {
  const nlohmann::json* v = param_member(params, name);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

}  // namespace quodra::ui
