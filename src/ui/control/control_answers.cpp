#include "ui/shell/control_answers.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace quodra::ui {

base::JsonValue control_error_reply(std::string_view message) {
  nlohmann::json o = nlohmann::json::object();
  o["ok"] = false;
  o["error"] = std::string(message);
  return o;
}

base::JsonValue control_error_reply_json(std::string_view description, std::size_t line, std::size_t column) {
  if (line == 0) return control_error_reply(description);
  return control_error_reply(fmt::format("{} at line {} column {}", description, line, column));
}

base::JsonValue control_error_reply_io(const std::error_code& error) { return control_error_reply(error.message()); }

}  // namespace quodra::ui
