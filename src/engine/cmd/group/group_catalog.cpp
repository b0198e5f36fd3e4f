// Catalog list of the group family: GROUP, UNGROUP, GROUPEDIT and -GROUP, typed and by
// structured call, and the groups.list call. PICKSTYLE, which turns group selection
// on and off, lives with the layer tools.
#include <nlohmann/json.hpp>

#include "engine/cmd/group/dash_group_command.h"
#include "engine/cmd/group/group_calls.h"
#include "engine/cmd/group/group_commands.h"
#include "engine/cmd/group/group_family.h"
#include "engine/session/catalog.h"
#include "engine/session/command_factory.h"

namespace quodra::engine {

// Each entry can join two ways into the same feature: `factory` makes the object that runs the
// typed dialogue, and `handler` answers the structured call. `groups.list` has no factory, so it
// exists as a call alone, and it lacks `edits_drawing` because it just reads. `-group` has the
// flag for the entry as a whole, though its `?` option changes nothing. All entries require a
// document. The fields use designated initializers, so they must follow the order in which
// CommandSpec declares them, and those left out keep their defaults.
QUODRA_CATALOG_LIST std::vector<CommandSpec> group_command_specs() {
  // The argument texts are written by hand and nothing ties them to the handlers, so a changed
  // default has to be changed in both places. For `-group`, the texts "create (default)", "count?:
  // 1" and "default *" repeat the fallback values in dash_group_api and dash_order. The same holds
  // for `selectable`, which is true when a group is created but a toggle when an existing one is
  // edited.
  return {
      CommandSpec{.id = "group",
                  .title = "Group",
                  .menu_path = {"Tools", "Group"},
                  .aliases = {"g"},
                  .argument_text = "{name? (default: an unnamed group *A1, *A2…), description?, handles? (default the "
                                   "selection), selectable?: bool (default true)} → {name, members}",
                  .factory = &new_command<GroupCommand>,
                  .precondition = require_document,
                  .handler = group_api,
                  .edits_drawing = true},
      CommandSpec{.id = "ungroup",
                  .title = "Ungroup",
                  .menu_path = {"Tools", "Ungroup"},
                  .argument_text = "{name?: \"G1\" | \"G1,G2\" | [names]} | {handles?} (default the selection: every "
                                   "group holding one of the objects) → {ungrouped: [names]}",
                  .factory = &new_command<UngroupCommand>,
                  .precondition = require_document,
                  .handler = ungroup_api,
                  .edits_drawing = true},
      CommandSpec{.id = "groupedit",
                  .title = "Group Edit",
                  .argument_text = "{name, add?: [handles], remove?: [handles], rename?: new name} → {name, members}. "
                                   "Removing every member deletes the group.",
                  .factory = &new_command<GroupeditCommand>,
                  .precondition = require_document,
                  .handler = groupedit_api,
                  .edits_drawing = true},
      CommandSpec{.id = "groups.list",
                  .title = "List Groups",
                  .argument_text = "{} → {groups: [{name, description, selectable, unnamed, members: [handles]}]}",
                  .precondition = require_document,
                  .handler = groups_list_api},
      CommandSpec{.id = "-group",
                  .title = "Group Options",
                  .aliases = {"-g"},
                  .argument_text =
                      "{option?: \"create\" (default) | \"?\" | \"order\" | \"add\" | \"remove\" | \"explode\" | "
                      "\"rename\" | \"selectable\", name?, ...}: create {name?, description?, handles?, selectable?}; "
                      "? {name?: \"A*,B\" (default *)} → {groups}; order {name, from, to, count?: 1} (0-based "
                      "positions); add/remove {name, handles? (default the selection)}; explode {name}; rename "
                      "{name, newName}; selectable {name, selectable?: bool (default: toggle)}",
                  .factory = &new_command<DashGroupCommand>,
                  .precondition = require_document,
                  .handler = dash_group_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
