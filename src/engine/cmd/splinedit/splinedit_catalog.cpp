// Catalog entry of SPLINEDIT: the typed command and the structured call.
#include <nlohmann/json.hpp>

#include "engine/cmd/splinedit/splinedit_call.h"
#include "engine/cmd/splinedit/splinedit_command.h"
#include "engine/cmd/splinedit/splinedit_family.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

// One id has two ways in: the factory starts the typed command, and the handler serves the
// structured call, which the typed command also uses for its edits other than Join. The option
// words in argument_text are plain text that nothing here checks, so they must be kept in step
// with the options that splinedit_api and splinedit_apply_option take.
QUODRA_CATALOG_LIST std::vector<CommandSpec> splinedit_command_specs() {
  return {
      CommandSpec{.id = "splinedit",
                  .title = "Spline",
                  .menu_path = {"Modify", "Object", "Spline"},
                  .aliases = {"spe"},
                  .argument_text = "{handle, option: close|open|join|reverse|refit|purge|polyline|move|fitmove|fitadd|"
                                   "fitdelete|kink|tangents|tolerance|vertexadd|vertexmove|vertexdelete|weight|elevate, "
                                   "handles2? (join), fit?, index?, to?, before?: bool (fitadd), at? (kink, vertexadd), "
                                   "start?, end? (tangent directions; null = default), tolerance?, weight?, order? "
                                   "(elevate), precision?}",
                  .factory = splinedit_command_factory,
                  .precondition = require_document,
                  .handler = splinedit_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
