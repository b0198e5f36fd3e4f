// The control methods that drive the command line and the engine: they answer with
// what the command line printed while they ran and its state afterwards, and when they
// leave input queued in the session (script lines, a suspended evaluation) the answer
// waits until that input has run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "base/json_value.h"
#include "ui/control/control_dispatch.h"

namespace quodra::ui {

struct AppState;

/// What carries a request from the moment it ran to its answer.
struct PendingControlReply {
  struct Execute {
    std::expected<base::JsonValue, std::string> result;
    std::optional<std::uint64_t> lisp_call;  ///< the LISP call the work went on in, when it did
  };
  struct Input {
    std::optional<std::string> error;
    std::size_t history_start = 0;
  };
  struct Script {
    std::optional<std::string> error;
    std::size_t history_start = 0;
  };
  struct Pointer {
    std::optional<std::string> error;
    double x = 0, y = 0;
  };
  struct MenuInvoke {};
  std::variant<Execute, Input, Script, Pointer, MenuInvoke> kind;
  bool from_assistant = false;
};

/// Answers now when the session was busy already or is idle again; else the answer
/// waits for the first frame in which it is idle.
ControlOutcome run_or_defer_input(AppState& app, PendingControlReply pending, bool busy_at_start);
/// The answer; `late_error` is the first error the session met while the request waited.
base::JsonValue finish_control_reply(AppState& app, const PendingControlReply& pending,
                                     const std::optional<std::string>& late_error);

/// {"accept", "buffer", "history" (its last 20 lines), "historyExpanded", "keywords",
/// "prompt", "running"}; without "buffer" and "history" in the brief form.
base::JsonValue cmdline_state_json(AppState& app);
base::JsonValue cmdline_state_brief(AppState& app, bool from_assistant);

ControlOutcome cmdline_input(AppState& app, const base::JsonValue& params, bool from_assistant, bool busy_at_start);
ControlOutcome cmdline_key(AppState& app, const base::JsonValue& params, bool from_assistant, bool busy_at_start);
ControlOutcome cmdline_script(AppState& app, const base::JsonValue& params, bool from_assistant, bool busy_at_start);
ControlOutcome engine_execute(AppState& app, const base::JsonValue& params, bool from_assistant, bool busy_at_start);
ControlOutcome menu_invoke(AppState& app, const base::JsonValue& params, bool from_assistant, bool busy_at_start);

}  // namespace quodra::ui
