// Catalog list of the grip commands.
#include <nlohmann/json.hpp>

#include "engine/cmd/grip/grip_family.h"
#include "engine/cmd/grip/grip_commands.h"
#include "engine/cmd/grip/hot_grip_command.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

namespace {

// Starts the interactive command with no grips given, so it is switched to selecting mode before
// it is handed over. A failure to build it is passed on to the caller unchanged.
std::expected<CommandPtr, CommandError> grip_command_factory(Session& session) {
  auto command = new_hot_grip_command(session, {});
  if (!command) return std::unexpected(command.error());
  (*command)->set_selecting(true);
  return CommandPtr(std::move(*command));
}

// Gives the entries a common shape: they differ in id, title, argument text and JSON handler,
// while the remaining fields get empty defaults. An interactive factory is not set here.
CommandSpec grip_entry(std::string_view id, std::string_view title, std::string_view args, StructuredHandler handler) {
  return command_entry(id, title, {}, {}, args, nullptr, handler);
}

}  // namespace

// Builds the list afresh on each call. The argument strings describe what the handlers accept, so
// a change to a handler's arguments needs the same change here.
QUODRA_CATALOG_LIST std::vector<CommandSpec> grip_command_specs() {
  std::vector<CommandSpec> entries = {
      grip_entry("grip.move", "Grip Stretch",
                 "{handle?, handles?, index, to} (stretch the grip) | {handles?, index, baseHandle?, to, mode: "
                 "\"move\", copy?} (move about the grip)",
                 grip_move_handler),
      grip_entry("grip.stretch", "Grip Stretch",
                 "{handle?, handles?, index, to} | {grips: [[handle, index], ...] (several hot grips), delta | to "
                 "(+ base?), handles?, copy?}",
                 grip_stretch_handler),
      grip_entry("grip.rotate", "Grip Rotate", "{handles?, base | baseHandle+index, angle (degrees) | to, copy?}",
                 grip_rotate_handler),
      grip_entry("grip.scale", "Grip Scale", "{handles?, base | baseHandle+index, factor | to, copy?}",
                 grip_scale_handler),
      grip_entry("grip.mirror", "Grip Mirror", "{handles?, base | baseHandle+index, to (second mirror point), copy?}",
                 grip_mirror_handler),
      grip_entry("grip.option", "Grip Option",
                 "{handle, index, option: addVertex|removeVertex|toArc|toLine|lengthen|radius, to? (point), value? "
                 "(lengthen: length change; radius)}",
                 grip_option_handler),
      grip_entry("grip", "Grip Edit",
                 "interactive: select grips, then the grip modes with [Base point/Copy/Undo/Reference/eXit]; JSON: "
                 "use grip.stretch/move/rotate/scale/mirror",
                 grip_edit_handler),
  };
  // Relies on "grip" being the last entry. One appended after it would receive the interactive
  // factory instead, so new entries belong above it.
  entries.back().factory = grip_command_factory;
  return entries;
}

}  // namespace quodra::engine
