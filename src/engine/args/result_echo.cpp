/*
 * Splits the `message` text of a result at its line feeds and echoes the pieces in order.
 */
#include "engine/args/result_echo.h"

#include <nlohmann/json.hpp>

#include "engine/session/session.h"

namespace quodra::engine {

void echo_result_message(Session& session, const nlohmann::json& result) {
  if (!result.is_object()) return;
  auto it = result.find("message");
  if (it == result.end() || !it->is_string()) return;
  std::string_view text = it->get_ref<const std::string&>();
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    session_echo(session, line);
    // Without this stop, npos + 1 would wrap to 0 and the last line would repeat for ever.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace quodra::engine
