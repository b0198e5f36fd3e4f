// JSON values as texts.
#include "engine/args/json_value_texts.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace quodra::engine {

std::vector<std::string> json_values_as_texts(const nlohmann::json& values, std::size_t max_count) {
  std::vector<std::string> out;
  if (!values.is_array()) return out;
  const std::size_t n = std::min(values.size(), max_count);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const nlohmann::json& v = values[i];
    out.push_back(v.is_string() ? v.get<std::string>() : v.dump());
  }
  return out;
}

}  // namespace quodra::engine
