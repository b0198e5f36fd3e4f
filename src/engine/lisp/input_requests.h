// Answering a LISP input request with what the user typed, picked or pressed, and
// showing the interpreter's pending output on the command line.
#pragma once

#include <string>
#include <variant>

#include "engine/lisp/interpreter.h"

namespace quodra::engine {
struct Prompt;
}

namespace quodra::lisp {

/// Echoes the complete lines of the pending output, and the rest when `all` is set.
void flush_lisp_output(engine::Session& session, LispInterpreter& interp, bool all);
/// Echoes the whole pending output before an input request, skipping empty lines.
void lisp_show_output_at_request(engine::Session& session, LispInterpreter& interp);

struct LispAnswerMessage {
  std::string text;
};
struct LispFirstPoint {
  LispPoint point;
};
/// A value resumes the run; a message is shown and the request stays; a first point is
/// stored in the request, which then asks for the second point.
using LispAnswer = std::variant<LispValue, LispAnswerMessage, LispFirstPoint>;

LispAnswer lisp_answer_enter(const LispInputRequest& r);
LispAnswer lisp_answer_text(engine::Session& session, const LispInputRequest& r, std::string_view text);
/// A distance or angle that a point completes makes that point the session's last point.
LispAnswer lisp_answer_point(engine::Session& session, const LispInputRequest& r, LispPoint p);

/// The command-line prompt of a pending request.
engine::Prompt build_lisp_input_prompt(const LispInputRequest& r);

}  // namespace quodra::lisp
