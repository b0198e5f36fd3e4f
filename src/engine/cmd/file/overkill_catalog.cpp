// Catalog entry of duplicate removal.
#include "engine/cmd/file/file_family.h"
#include "engine/cmd/file/overkill.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

// Returns the single catalog entry that ties the command name and its dashed alias to the
// interactive factory and the structured handler. The argument text repeats the keys, range and
// defaults that the handler and OverkillOptions define, so a change there must be made here too.
QUODRA_CATALOG_LIST std::vector<CommandSpec> overkill_command_specs() {
  std::vector<CommandSpec> specs;
  specs.push_back(CommandSpec{
      std::nullopt, "overkill", "Delete Duplicate Objects", {"Modify", "Delete Duplicate Objects"}, {"-overkill"},
      "{handles? (default: the whole current space), tolerance? (0..1e6, default 1e-6), ignore?: "
      "[color|layer|linetype|ltscale|lineweight|thickness|transparency|plotStyle], plines?: bool (default true), "
      "partialOverlap?: bool (default true), endToEnd?: bool (default false), associativity?: bool (keep associated "
      "objects, default true)} \u2192 {deleted, duplicates, overlapping, segments}",
      new_overkill_command, require_document, overkill_handler, true, false});
  return specs;
}

}  // namespace quodra::engine
