// The helpers around the command guard: the text of a caught failure and the split of
// a typed line into its command word and the rest.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "engine/session/command.h"

namespace quodra::engine {

/// The command a guard wraps (the command itself when it is not guarded), for the
/// interface parts that read a running command's own state.
InteractiveCommand* unguarded_command(InteractiveCommand* command);
/// True once a guard has recorded a fault of its command: its prompt is then the
/// fallback, which no point modifier replaces.
bool command_faulted(const InteractiveCommand* command);

/// The failure's own text (an exception's what(), a thrown text); none for a failure
/// that carries no text.
std::optional<std::string> failure_message(std::exception_ptr failure);
/// failure_message, else "panic".
std::string panic_message(std::exception_ptr failure);
/// A failure caught in the publish handler as Internal("publish", its text).
CommandError publish_panic_error(std::exception_ptr failure);
struct CommandWord {
  std::string_view word;
  std::optional<std::string_view> rest;
  friend bool operator==(const CommandWord&, const CommandWord&) = default;
};
/// The first word of a command line: up to a blank or tab, or a whole parenthesised
/// LISP expression (strings and escapes respected); the rest starts after one blank.
CommandWord split_command_word(std::string_view line);

}  // namespace quodra::engine
