// The program installs its LISP interpreter once at start: every session made after
// that drives it, and typed command words reach the command functions LISP routines
// define. The session core itself knows no LISP.
#pragma once

#include <expected>
#include <optional>
#include <string_view>

#include "engine/session/command_error.h"

namespace quodra::engine {

struct LispBridge;
struct Session;

/// The interpreter every later `new_session` gets (none until the program installs one).
void set_default_lisp_bridge(LispBridge* bridge);

/// Runs the command function (C:NAME) a typed word names; none when there is none.
using CommandFunctionLookup = std::optional<std::expected<void, CommandError>> (*)(Session&, std::string_view name);
void set_command_function_lookup(CommandFunctionLookup lookup);
CommandFunctionLookup command_function_lookup();

}  // namespace quodra::engine
