// Catalog entries of the multileader family: multileaders and leaders by command and
// by structured call, and the edits that add, remove, align and collect.
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/cmd/mleader/mleader_calls.h"
#include "engine/cmd/mleader/mleader_command.h"
#include "engine/cmd/mleader/mleader_family.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

namespace {

std::expected<CommandPtr, CommandError> new_mleader_command(Session& session) {
  return CommandPtr(std::make_unique<MleaderCommand>(session));
}

}  // namespace

std::vector<CommandSpec> mleader_command_specs() {
  return {
      CommandSpec{.id = "mleader",
                  .title = "Multileader",
                  .menu_path = {"Dimension", "Multileader"},
                  .aliases = {"mld"},
                  .argument_text = "{points: [[arrow], ..., [landing]] ([location] with leaderType none), text?, "
                                   "leaderType?: straight|spline|none, block?: name, blockAttach?: center|insertion}",
                  .factory = &new_mleader_command,
                  .precondition = require_document,
                  .handler = mleader_api,
                  .edits_drawing = true},
      CommandSpec{.id = "leader",
                  .title = "Leader",
                  .aliases = {"lead"},
                  .argument_text = "{points: [[x,y]...], text?}",
                  .precondition = require_document,
                  .handler = leader_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
