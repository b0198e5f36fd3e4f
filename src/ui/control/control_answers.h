// The answers of control methods: {"ok": true, "result": value} and {"error": message,
// "ok": false} from a text, a JSON reading error or an input/output error, and the
// session's state added to an answer.
#pragma once

#include <cstddef>
#include <string_view>
#include <system_error>

#include "base/json_value.h"

namespace quodra::engine {
struct Session;
}

namespace quodra::ui {

base::JsonValue control_reply_ok(base::JsonValue result);
base::JsonValue control_error_reply(std::string_view message);
/// The reader's description, with " at line L column C" when the error has a position
/// (a line of 0 means none).
base::JsonValue control_error_reply_json(std::string_view description, std::size_t line, std::size_t column);
base::JsonValue control_error_reply_io(const std::error_code& error);
/// The answer with the session's state under "state"; an answer that already says it
/// was not run, or one that is not an object, stays as it is.
base::JsonValue with_session_state(base::JsonValue answer, engine::Session& session);

}  // namespace quodra::ui
