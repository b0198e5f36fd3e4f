/*
 * Builds the lookup from a routine's name to the file that holds it.
 */
#include "engine/state/kept_routines.h"

namespace quodra::engine {

void routine_index_by_name(const std::vector<RoutineFile>& routines, RoutineIndex& index) {
  for (const RoutineFile& r : routines) index.insert_or_assign(r.name, r.path);
}

}  // namespace quodra::engine
