// The session's kept routines: reading them from the routines folder, the name checks
// before keeping, running one with its values, and the `routine` catalog entries.
#pragma once

#include <functional>

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/lisp/routine.h"
#include "engine/lisp/session_lisp.h"
#include "engine/session/catalog.h"
#include "engine/session/session.h"

namespace quodra::lisp {

/// Reads the routines folder again (kept as it is while the assistant works).
void reload_routines(engine::Session& session);
/// The kept routine of that name (ASCII case ignored), from the last read.
std::optional<Routine> find_routine(const engine::Session& session, std::string_view name);
/// A command, alias, C: command, system variable or kept routine of that name refuses it.
std::expected<void, engine::CommandError> check_routine_name_free(engine::Session& session, std::string_view name);
void note_routine_use(engine::Session& session, std::string_view name);
/// At most `limit` kept routines, the most recently used first; those never used follow
/// in their stored order.
std::vector<Routine> recent_routines(const engine::Session& session, std::size_t limit);
/// Runs the routine's function with one value per input, under the assistant's limits,
/// as one undo step named after the routine. With `set_environment_aside` the drawing's
/// own LISP definitions are left as they were (and the assistant's refusals are worded
/// for the routine); without it the routine's definitions stay, all but *ERROR*. In the
/// desktop program a long routine goes on in later frames (the report says `yielded`);
/// `then`, when given, gets the report when the run has ended, now or later.
std::expected<LispRunReport, engine::CommandError> run_routine(
    engine::Session& session, const Routine& routine, const std::vector<engine::Json>& values,
    bool set_environment_aside, std::function<void(engine::Session&, const LispRunReport&)> then = {});

/// A typed word that names a kept routine (and no command) asks the routine's values,
/// then runs it; none when no kept routine has that name.
std::optional<std::expected<void, engine::CommandError>> start_typed_routine(engine::Session& session,
                                                                           std::string_view word);

/// `routine`, `routine.keep`, `routine.list`, `routine.rename`, `routine.delete`, `routine.run`.
std::vector<engine::CommandSpec> routine_command_specs();

}  // namespace quodra::lisp
