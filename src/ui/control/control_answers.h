// The failure answers of control methods: {"error": message, "ok": false}, from a text,
// a JSON reading error or an input/output error.
#pragma once

#include <cstddef>
#include <string_view>
#include <system_error>

#include "base/json_value.h"

namespace quodra::ui {

base::JsonValue control_error_reply(std::string_view message);
/// The reader's description, with " at line L column C" when the error has a position
/// (a line of 0 means none).
base::JsonValue control_error_reply_json(std::string_view description, std::size_t line, std::size_t column);
base::JsonValue control_error_reply_io(const std::error_code& error);

}  // namespace quodra::ui
