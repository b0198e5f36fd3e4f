// Catalog list of the view commands: the zoom entries, pan, regeneration, views and tiled
// viewports.
#include "engine/cmd/view/view_family.h"

#include <nlohmann/json.hpp>

#include "engine/cmd/view/named_views.h"
#include "engine/cmd/view/view_commands.h"
#include "engine/cmd/view/vports.h"
#include "engine/cmd/view/zoom.h"
#include "engine/session/catalog.h"
#include "engine/views/layout_switch.h"

namespace quodra::engine {

namespace {

// Gives the undoable layout switch the plain handler signature that the entry below takes.
HandlerResult layout_set_api(Session& session, const Json& args) { return set_current_layout_undoable(session, args); }

// The entry has no menu path, alias or factory, so it is reached by its id with the layout's name
// as argument.
QUODRA_CATALOG_LIST CommandSpec layout_set_command_spec() {
  return view_entry("layout.set", "Switch Layout", {}, {}, "{name: \"Model\" | layout name}", layout_set_api, false);
}

}  // namespace

QUODRA_CATALOG_LIST std::vector<CommandSpec> view_command_specs() {
  std::vector<CommandSpec> entries = zoom_command_specs();
  // The range-for keeps the returned temporary list alive for the whole loop, so its entries can
  // be moved out instead of copied.
  for (CommandSpec& e : pan_and_view_command_specs()) entries.push_back(std::move(e));
  entries.push_back(layout_set_command_spec());
  entries.push_back(named_views_command_spec());
  for (CommandSpec& e : vports_command_specs()) entries.push_back(std::move(e));
  return entries;
}

}  // namespace quodra::engine
