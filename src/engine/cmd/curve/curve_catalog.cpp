// Catalog list of the curve edits: each typed command and its structured form.
#include <nlohmann/json.hpp>

#include "engine/cmd/curve/curve_family.h"
#include "engine/cmd/curve/offset_command.h"
#include "engine/cmd/curve/offset_engine.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

namespace {

CommandSpec modify_entry(std::string_view id, std::string_view title, std::vector<std::string_view> aliases,
                         std::string_view args, CommandFactory factory, CommandHandler handler) {
  return CommandSpec{.id = id,
                     .title = title,
                     .menu_path = {"Modify", title},
                     .aliases = std::move(aliases),
                     .argument_text = args,
                     .factory = factory,
                     .precondition = require_document,
                     .handler = handler,
                     .edits_drawing = true};
}

}  // namespace

std::vector<CommandSpec> curve_command_specs() {
  return {
      modify_entry("offset", "Offset", {"o"},
                   "{handle, distance, side: [x,y] | through: [x,y], erase?: bool, layer?: \"source\"|\"current\"}",
                   offset_command_factory, offset_api),
  };
}

}  // namespace quodra::engine
