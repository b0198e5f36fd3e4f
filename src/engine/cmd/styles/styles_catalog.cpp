// Catalog list of the style family: LINETYPE (by call) and -LINETYPE.
#include <nlohmann/json.hpp>

#include "engine/cmd/styles/linetype_load.h"
#include "engine/cmd/styles/linetype_prompt.h"
#include "engine/cmd/styles/styles_family.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

std::vector<CommandSpec> styles_command_specs() {
  return {
      CommandSpec{.id = "linetype",
                  .title = "Linetype...",
                  .menu_path = {"Format", "Linetype..."},
                  .aliases = {"lt", "ltype"},
                  .argument_text = "{current?: name, load?: name | \"*\" (with a file: comma-separated names, wildcards), "
                                   "file?: path to a .lin file | text?: its contents, reload?: bool}",
                  .precondition = require_document,
                  .handler = linetype_api,
                  .edits_drawing = true},
      CommandSpec{.id = "-linetype",
                  .title = "Linetype",
                  .argument_text = "{current?, load?, file? | text?, reload?} (as LINETYPE)",
                  .factory = &new_linetype_prompt_command,
                  .precondition = require_document,
                  .handler = linetype_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
