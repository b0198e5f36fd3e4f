// ROUTINE: the command a typed kept routine's name starts. It asks the routine's inputs
// one after the other at the command line, then runs the routine with the answers.
#pragma once

#include <vector>

#include "engine/lisp/routine.h"
#include "engine/selection/object_selection.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::lisp {

/// The state of one ROUTINE run: the routine, the answers so far (one JSON value per
/// answered ask, in ask order), the selection step of the current objects ask, and
/// whether the first objects ask may still take the objects selected before.
struct RoutineRun {
  Routine routine;
  std::vector<engine::Json> answers;
  engine::ObjectSelection selection;
  bool take_preselection = true;
  bool started = false;
};

/// A run of the routine at its start: no answers yet (room for one per ask), an empty
/// selection, the start flag set.
RoutineRun new_routine_run(Routine routine);

/// The ROUTINE command for a run of the routine, at its start.
engine::CommandPtr build_routine_run_command(Routine routine);

}  // namespace quodra::lisp
