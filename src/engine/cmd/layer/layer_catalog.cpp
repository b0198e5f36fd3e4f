// Catalog list of the layer commands: layer records, the layer tools, layer states and
// their files, delete and merge, and RENAME, which renames layers among other objects.
#include "engine/cmd/layer/layer_family.h"

#include <nlohmann/json.hpp>

#include "engine/cmd/layer/layer_edits.h"
#include "engine/cmd/layer/layer_options_command.h"
#include "engine/cmd/layer/layer_pick_commands.h"
#include "engine/cmd/layer/pickstyle.h"
#include "engine/cmd/layer/rename.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

namespace {

// Builds the table that ties each layer command's id, title, menu place and argument text to the
// function that carries it out. `entry` fills the fields the commands share, with defaults that
// suit a command which needs an open drawing and edits it. `layer_command_specs` then adds the
// entries one after another. A command that needs aliases, a shortcut or another precondition is
// held in a local and adjusted before it is moved into the list, since `entry` has no parameters
// for those.
CommandSpec entry(std::string_view id, std::string_view title, std::vector<std::string_view> menu,
                  std::string_view arguments, StructuredHandler handler, bool edits = true, CommandFactory factory = nullptr) {
  CommandSpec e;
  e.id = id;
  e.title = title;
  e.menu_path = std::move(menu);
  e.argument_text = arguments;
  e.precondition = &require_document;
  e.handler = handler;
  e.edits_drawing = edits;
  e.factory = factory;
  return e;
}

// The vector holds views, so `item` must point at text that outlives it; the string literals
// passed below do.
std::vector<std::string_view> tools(std::string_view item) { return {"Format", "Layer Tools", item}; }

}  // namespace

// Gives the entries in the order they are pushed. An empty menu list, `{}`, means the command has
// no menu path and is reached by its id or in other ways. The argument text is a description for
// the reader only: each handler checks its own arguments, so a change to a handler's keys has to
// be repeated here by hand.
QUODRA_CATALOG_LIST std::vector<CommandSpec> layer_command_specs() {
  std::vector<CommandSpec> e;
  // The structured call and the typed command differ here: `layer_list_api` just lists layers and
  // states, while the factory supplies the -LAYER option prompts. The entry keeps the default
  // `edits_drawing` of true.
  CommandSpec layer = entry("layer", "Layers", {"Format", "Layers"},
                            "{} → layers, states (typed -LAYER: option prompts)", &layer_list_api);
  layer.aliases = {"la", "layers", "-layer"};
  layer.factory = &layer_options_command_factory;
  e.push_back(std::move(layer));
  e.push_back(entry("layer.new", "New Layer", {}, "{name, color?, linetype?, lineweight? (mm), current?: bool}",
                    &layer_new_api));
  // `newName` makes this a rename too, which also rewrites the layer name in objects, viewports
  // and CLAYER.
  e.push_back(entry("layer.set", "Set Layer Properties", {},
                    "{name, on?, frozen?, locked?, plot?, color?, linetype?, lineweight?, transparency?, "
                    "description?, newVpFreeze?, plotStyle? (named plot style), newName?}",
                    &layer_set_api));
  CommandSpec current = entry("layer.current", "Make Current", tools("Make Current"), "{name}", &layer_current_api);
  current.aliases = {"clayer"};
  e.push_back(std::move(current));
  // Refuses a layer that still has objects on it; `laydel` further down is the command that erases
  // the objects as well.
  e.push_back(entry("layer.delete", "Delete Layer", {}, "{name}", &single_layer_delete_api));
  e.push_back(entry("laymcur", "Make Object's Layer Current", {}, "{handles?}", &laymcur_api));
  e.push_back(entry("laymch", "Layer Match", tools("Layer Match"),
                    "{handles?, layer} → {changed, locked} (objects on locked layers are left out)", &laymch_api));
  // The `true` only repeats the default for `edits`; it has to be written out to reach the factory
  // parameter behind it. The same goes for the other entries that pass `true` and a factory.
  e.push_back(entry("laycur", "Change to Current Layer", tools("Change to Current Layer"),
                    "{handles?} → {changed, locked} (objects on locked layers are left out)", &laycur_api, true, &laycur_command_factory));
  e.push_back(entry("layiso", "Isolate Layer", tools("Isolate Layer"), "{handles?}", &layiso_api));
  e.push_back(entry("layuniso", "Unisolate Layer", tools("Unisolate Layer"), "", &layuniso_api));
  e.push_back(entry("layfrz", "Freeze Layer", tools("Freeze Layer"), "{handles?}", &layfrz_api, true, &layfrz_command_factory));
  e.push_back(entry("layoff", "Layer Off", tools("Layer Off"), "{handles?}", &layoff_api, true, &layoff_command_factory));
  e.push_back(entry("laylck", "Lock Layer", tools("Lock Layer"), "{handles?}", &laylck_api, true, &laylck_command_factory));
  e.push_back(entry("layulk", "Unlock Layer", tools("Unlock Layer"), "{handles?}", &layulk_api, true, &layulk_command_factory));
  e.push_back(entry("layon", "Turn All Layers On", {}, "", &layon_api));
  e.push_back(entry("laythw", "Thaw All Layers", {}, "", &laythw_api));
  e.push_back(entry("layerp", "Previous Layer", tools("Previous Layer"), "", &layerp_api));
  // Of the layer state commands, this one alone carries a menu path, that of the Layer States
  // Manager.
  e.push_back(entry("layerstate.save", "Save Layer State", {"Format", "Layer States Manager..."}, "{name}",
                    &layer_state_save_api));
  e.push_back(entry("layerstate.restore", "Restore Layer State", {}, "{name}", &layer_state_restore_api));
  // Listing changes nothing in the drawing, hence `false`; save, restore, delete, rename and
  // import keep the default.
  e.push_back(entry("layerstate.list", "List Layer States", {}, "{} → states", &layer_state_list_api, false));
  e.push_back(entry("layerstate.delete", "Delete Layer State", {}, "{name}", &layer_state_delete_api));
  e.push_back(entry("layerstate.rename", "Rename Layer State", {}, "{from, to}", &layer_state_rename_api));
  e.push_back(entry("laymrg", "Layer Merge", tools("Layer Merge"),
                    "{from: [names], to} (the from layers' objects move to `to`, then the from layers are deleted)",
                    &layer_merge_api, true, &laymrg_command_factory));
  e.push_back(entry("laydel", "Layer Delete", tools("Layer Delete"),
                    "{names: [...]} (deletes the layers and every object on them)", &layer_delete_api, true, &laydel_command_factory));
  // Passes `false` because it writes a file and leaves the drawing as it is. Import is the
  // opposite case: it adds states to the drawing and so counts as an edit.
  e.push_back(entry("layerstate.export", "Export Layer States", {},
                    "{path, name?} (writes the named state, or every state, as a layer-state file)",
                    &layer_state_export_api, false));
  e.push_back(entry("layerstate.import", "Import Layer States", {},
                    "{path} (adds the file's states, replacing states of the same names)", &layer_state_import_api));
  // Renames objects of several tables, so `table` says where `from` is looked up; for layers
  // alone, `layer.set` with `newName` is the other route.
  CommandSpec rename = entry("rename", "Rename...", {"Format", "Rename..."},
                             "{table: layer|linetype|style|dimstyle|block|mleaderstyle|tablestyle|view|ucs|plotstyle, "
                             "from, to}",
                             &rename_api);
  rename.aliases = {"ren", "-rename"};
  rename.factory = &rename_command_factory;
  e.push_back(std::move(rename));
  // The values add up as bits: 1 is group selection, 2 is associative hatch, and 3 is 1 + 2, both.
  CommandSpec pickstyle = entry("pickstyle", "Group Selection", {},
                                "{value?: 0 none | 1 group selection | 2 associative hatch | 3 both} (no value: group "
                                "selection on/off) → {value, message}",
                                &pickstyle_api, false, &new_pickstyle_command);
  pickstyle.shortcut = "Cmd+Shift+A";
  // Replaces the `require_document` set by `entry`, so this is the one command in the list that
  // doesn't ask for an open drawing.
  pickstyle.precondition = &always_ok;
  // Transparent is the CAD term for a command that can be used while another one is running.
  pickstyle.transparent = true;
  e.push_back(std::move(pickstyle));
  return e;
}

}  // namespace quodra::engine
