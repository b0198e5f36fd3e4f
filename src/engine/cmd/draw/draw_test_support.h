// What the draw command tests share: a session on a new drawing with the real
// catalog, typed input scripts, structured calls, the entities of model space and the
// half turn.
#pragma once

#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/session/operations.h"

namespace quodra::engine::draw_test {

inline constexpr double kPi = std::numbers::pi;

inline Session drawing_session() {
  Session s = new_session();
  new_drawing_document(s, false);
  return s;
}

/// Types the lines one after another, as a user would at the command line; an empty
/// line is Enter.
inline void type(Session& s, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) (void)submit_typed_line(s, line);
}

/// The running command's prompt as the command line words it, without the command name.
inline std::string prompt_text(Session& s) {
  std::optional<Prompt> p = active_prompt(s);
  return p ? prompt_line_text(*p) : std::string();
}

inline std::vector<doc::Entity> model_entities(const Session& s) {
  std::vector<doc::Entity> out;
  s.current_document()->drawing->model.for_each([&](const doc::Entity& e) { out.push_back(e); });
  return out;
}

template <class T>
std::vector<T> model_of(const Session& s) {
  std::vector<T> out;
  for (const doc::Entity& e : model_entities(s))
    if (const T* k = e.kind.get_if<T>()) out.push_back(*k);
  return out;
}

inline HandlerResult call(Session& s, std::string_view id, const char* json_args) {
  return run_command_handler(s, id, Json::parse(json_args));
}

/// The error text of a failed call, or "ok".
inline std::string call_error(Session& s, std::string_view id, const char* json_args) {
  HandlerResult r = call(s, id, json_args);
  return r ? std::string("ok") : r.error().text();
}

}  // namespace quodra::engine::draw_test
