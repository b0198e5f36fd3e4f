// The program installs its LISP interpreter once at start: every session made after
// that drives it, typed command words reach the command functions LISP routines define,
// and a routine waiting for an answer takes the user's input. The session core itself
// knows no LISP.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/session/prompt.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct LispBridge;
struct Session;

/// The interpreter every later `new_session` gets (none until the program installs one).
void set_default_lisp_bridge(LispBridge* bridge);

/// Runs the command function (C:NAME) a typed word names; none when there is none.
using CommandFunctionLookup = std::optional<std::expected<void, CommandError>> (*)(Session&, std::string_view name);
void set_command_function_lookup(CommandFunctionLookup lookup);
CommandFunctionLookup command_function_lookup();

struct CommandInput;

/// A LISP run waiting for the user's answer: its prompt (none when no run waits), and
/// the inputs it takes before any command sees them (true: the run took it).
struct LispWaitHooks {
  std::optional<Prompt> (*prompt)(Session&) = nullptr;
  bool (*take_input)(Session&, const CommandInput&) = nullptr;
  bool (*take_text)(Session&, std::string_view) = nullptr;
  // Whether the run waiting or going on in later frames was started for the assistant.
  bool (*assistant_run)(Session&) = nullptr;
  // Ends a run that waits or goes on in later frames through its error path with the
  // message (no "*Cancel*" of its own); false when there is none.
  bool (*fail_waiting)(Session&, std::string_view message) = nullptr;
  // Whether a run waits for the user or for a command it started, or goes on in later
  // frames.
  bool (*run_exists)(Session&) = nullptr;
  // The rubber band of the waiting request at the cursor, as segments; none without one.
  std::vector<std::pair<geom::Vec2, geom::Vec2>> (*rubber_band)(Session&, geom::Vec2 cursor) = nullptr;
};
void set_lisp_wait_hooks(LispWaitHooks hooks);
const LispWaitHooks& lisp_wait_hooks();

/// Copies out and puts back a drawing's LISP global environment whole (the copy made
/// by one interpreter is read only by it).
using LispEnvCopy = std::shared_ptr<const void>;
struct LispEnvHooks {
  LispEnvCopy (*snapshot)(Session&, std::uint64_t document_id) = nullptr;
  void (*restore)(Session&, std::uint64_t document_id, const LispEnvCopy&) = nullptr;
};
void set_lisp_env_hooks(LispEnvHooks hooks);
/// The drawing's environment, its LISP state made first when it has none; none when no
/// interpreter is installed.
LispEnvCopy lisp_globals_snapshot(Session& session, std::uint64_t document_id);
/// Replaces the drawing's environment by a copy taken before; nothing for none.
void restore_lisp_globals(Session& session, std::uint64_t document_id, const LispEnvCopy& copy);

}  // namespace quodra::engine
