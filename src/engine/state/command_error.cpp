// Text forms of command errors.
#include "engine/state/command_error.h"

#include "base/overloads.h"
#include "doc/drawing.h"

namespace quodra::engine {

// Text is appended, so whatever `out` already holds stays in front. The visit needs a handler for
// each alternative of the variant; adding an error kind without one here does not compile.
void fmt_command_error(const CommandError& error, std::string& out) {
  std::visit(base::Overloads{
                 [&](const CommandError::UnknownCommand& e) { out += "unknown command `" + e.name + "`"; },
                 [&](const CommandError::NotAvailable& e) {
                   out += "command `" + e.name + "` is not available right now: " + e.reason;
                 },
                 [&](const CommandError::InvalidParams& e) {
                   out += "invalid parameters for `" + e.name + "`: " + e.message;
                 },
                 [&](const CommandError::NoActiveDocument&) { out += "no active document"; },
                 [&](const CommandError::Message& e) { out += e.text; },
                 [&](const CommandError::Internal& e) {
                   // A script stops at the failing line; anything else was rolled back whole.
                   const char* note = e.name == "script" ? "the script stopped there; the lines before it stay done"
                                                         : "the drawing was kept as it was";
                   // The note depends on the name alone: exactly "script" says that earlier lines
                   // stay done, and any other name says that the drawing was kept.
                   out += "internal error in `" + e.name + "` (" + note + "): " + e.message;
                 },
             },
             error.v);
}

std::string CommandError::text() const {
  std::string out;
  fmt_command_error(*this, out);
  return out;
}

std::string CommandError::typed_text() const {
  // get_if returns null for the other kinds, which then fall through to the full text.
  if (const auto* bad = std::get_if<InvalidParams>(&v)) return bad->message;
  return text();
}

// Becomes the Message kind, which text() gives back without adding a prefix.
CommandError command_error_from_display(doc::DocError error) { return CommandError::message(error.message()); }

}  // namespace quodra::engine
