// JSON values as texts.
#include "engine/args/json_value_texts.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/json_text.h"

namespace quodra::engine {

std::vector<std::string> json_values_as_texts(const nlohmann::json& values, std::size_t max_count) {
  std::vector<std::string> out;
  if (!values.is_array()) return out;
  const std::size_t n = std::min(values.size(), max_count);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const nlohmann::json& v = values[i];
    // Numbers are written as every other JSON text of the program writes them (1e20, not 1e+20).
    out.push_back(v.is_string() ? v.get<std::string>() : base::json_text(v));
  }
  return out;
}

}  // namespace quodra::engine
