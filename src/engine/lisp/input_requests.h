// Answering a LISP input request with what the user typed, picked or pressed, and
// showing the interpreter's pending output on the command line.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/lisp/interpreter.h"
#include "engine/state/command_error.h"

namespace quodra::engine {
struct Prompt;
struct CommandInput;
}

namespace quodra::lisp {

/// Echoes the complete lines of the pending output, and the rest when `all` is set.
void flush_lisp_output(engine::Session& session, LispInterpreter& interp, bool all);
/// Echoes the whole pending output before an input request, skipping empty lines.
void lisp_show_output_at_request(engine::Session& session, LispInterpreter& interp);

struct LispAnswerMessage {
  std::string text;
};
struct FirstPoint {
  LispPoint point;
};
/// A value resumes the run; a message is shown and the request stays; a first point is
/// stored in the request, which then asks for the second point.
using LispInputOutcome = std::variant<LispValue, LispAnswerMessage, FirstPoint>;

/// The message outcome, the request staying open.
LispInputOutcome lisp_input_message(std::string_view text);
/// INITGET's nonzero (2) and not-negative (4) rules on a number read, then the value: an
/// integer saturated to 32 bits (not a number gives 0) or a real.
LispInputOutcome check_lisp_number(std::uint32_t bits, double v, bool integer);

LispInputOutcome lisp_answer_enter(const LispInputRequest& r);
LispInputOutcome lisp_answer_text(engine::Session& session, const LispInputRequest& r, std::string_view text);
/// A distance or angle that a point completes makes that point the session's last point.
LispInputOutcome deliver_point_to_lisp_request(const LispInputRequest& r, engine::Session& session, LispPoint p);
/// One input of any kind: points, keywords, typed text, picked objects, Enter.
LispInputOutcome deliver_input_to_lisp_request(const LispInputRequest& r, engine::Session& session,
                                               const engine::CommandInput& input);

/// Gives the running command a LISP point (a list of two or three numbers) as typed point
/// input; none when the value is not a point. A point with a coordinate that is not
/// finite is not given: "Invalid point." is echoed.
std::optional<std::expected<void, engine::CommandError>> submit_lisp_point(engine::Session& session,
                                                                            const LispValue& value);

/// The command-line prompt of a pending request.
engine::Prompt build_lisp_input_prompt(const LispInputRequest& r);

}  // namespace quodra::lisp
