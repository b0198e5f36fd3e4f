/*
 * Builds the JSON envelope shared by control answers, with the error forms all ending in
 * control_error_reply so that they have one shape.
 */
#include "ui/control/control_answers.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/session/session_state_json.h"

namespace quodra::ui {

base::JsonValue control_reply_ok(base::JsonValue result) {
  nlohmann::json o = nlohmann::json::object();
  o["ok"] = true;
  o["result"] = std::move(result.get());
  return o;
}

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

base::JsonValue with_session_state(base::JsonValue answer, engine::Session& session) {
  nlohmann::json& a = answer.get();
  // An answer that already has a "state" keeps it, so passing one through twice changes nothing.
  if (!a.is_object() || a.contains("state")) return answer;
  a["state"] = engine::session_state_json(session);
  return answer;
}

}  // namespace quodra::ui
