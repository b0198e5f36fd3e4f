// Catalog list of the edit family: undo and redo, clipboard, selection, and the
// object-list edits (reverse, change space, flatten).
#include <nlohmann/json.hpp>

#include "engine/cmd/edit/clipboard.h"
#include "engine/cmd/edit/object_list.h"
#include "engine/cmd/edit/selection_commands.h"
#include "engine/cmd/edit/undo_commands.h"
#include "engine/cmd/edit/edit_family.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/selection/object_selection.h"
#include "engine/session/catalog.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Describes the edit commands as tables and turns each row into a catalog spec. A row ties an id
// to its menu place, shortcut and argument text, to the precondition that decides whether it is
// available, and to up to two ways of running it: a factory for the prompted form and a handler
// for calls with JSON arguments. Both public lists pass their rows through the same conversion.
// The interactive SELECT command is defined here too, and is declared first so that the tables can
// name its factory.
std::expected<CommandPtr, CommandError> new_select_command(Session& session);

// The tables fill this struct by position, so its members must keep their order, and a new one in
// the middle would shift the values of every row.
struct EditEntry {
  std::optional<std::string_view> shortcut;
  std::string_view id;
  std::string_view title;
  std::string_view menu;  // the top-level menu the entry sits in; empty: none
  std::vector<std::string_view> aliases;
  std::string_view args;
  // Null for a command without a prompted form, such as u or selectall, which has only its
  // handler.
  CommandFactory factory;
  CommandPrecondition precondition;
  StructuredHandler handler;
  bool edits;
};

// Builds the spec for one row. The title serves both as the command's title and as the last step
// of its menu path.
CommandSpec catalog_entry(const EditEntry& e) {
  CommandSpec s;
  s.shortcut = e.shortcut;
  s.id = e.id;
  s.title = e.title;
  // A row without a menu keeps an empty path. This lets undo share the title Undo with u, while
  // only u appears in the Edit menu.
  if (!e.menu.empty()) s.menu_path = {e.menu, e.title};
  s.aliases = e.aliases;
  s.argument_text = e.args;
  s.factory = e.factory;
  s.precondition = e.precondition;
  s.handler = e.handler;
  s.edits_drawing = e.edits;
  return s;
}

// SELECT: the session's object-selection step; what it collects becomes the selection.
class SelectCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "SELECT"; }
  Prompt prompt(Session&) override { return object_selection_prompt(selection_); }
  // Hands each input to the shared selection step and acts on its three outcomes: a finished set
  // replaces the session's selection, nothing chosen ends the command and leaves the selection as
  // it was, and anything else keeps the prompt open.
  StepResult input(Session& session, const CommandInput& in) override {
    SelectionStep step = select_objects_step(selection_, session, in);
    if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
      // The handles are moved out of the step result, which is not used again.
      set_selection(session, std::move(done->handles));
      return Step::Done;
    }
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    return Step::Continue;
  }

 private:
  // Lives as long as the command, so objects gathered by one input are still there for the next,
  // and the prompt is made from the same state.
  ObjectSelection selection_;
};

std::expected<CommandPtr, CommandError> new_select_command(Session&) { return std::make_unique<SelectCommand>(); }

}  // namespace

QUODRA_CATALOG_LIST std::vector<CommandSpec> edit_command_specs() {
  // The paste rows have their own preconditions, and pasteorig a stricter one than the other two,
  // because it also needs a drawing other than the source. The last value of a row marks commands
  // that edit the drawing. It is false for undo and redo as well, and a test checks it for each id
  // in this list.
  const EditEntry entries[] = {
      {"Cmd+Z", "u", "Undo", "Edit", {}, "{}", nullptr, require_document, u_api, false},
      {std::nullopt, "undo", "Undo", "", {},
       "{count?: n} | {mode: mark|begin|end} | {mode: back, confirm?: bool (no mark: undo everything; default true)} "
       "| {mode: auto, on: bool} | {mode: control, control: all|none|one|combine|layer, on?: bool (combine/layer)}",
       new_undo_command, require_document, undo_api, false},
      {"Cmd+Shift+Z", "redo", "Redo", "Edit", {}, "{count?: n}", nullptr, require_document, redo_api, false},
      {std::nullopt, "mredo", "Redo", "", {}, "{count?: n} | {all: true}", new_mredo_command, require_document,
       mredo_api, false},
      {"Cmd+X", "cutclip", "Cut", "Edit", {}, "{handles?}", new_cutclip_command, require_document, cutclip_api, true},
      {std::nullopt, "cutbase", "Cut with Base Point", "Edit", {}, "{handles?, base: [x,y]}", new_cutbase_command,
       require_document, cutbase_api, true},
      {"Cmd+C", "copyclip", "Copy", "Edit", {}, "{handles?}", new_copyclip_command, require_document, copyclip_api,
       false},
      {"Cmd+Shift+C", "copybase", "Copy with Base Point", "Edit", {}, "{handles?, base: [x,y]}", new_copybase_command,
       require_document, copybase_api, false},
      {"Cmd+V", "pasteclip", "Paste", "Edit", {},
       "{at?: [x,y]} (where the base point lands; default: the original coordinates)", new_pasteclip_command,
       paste_precondition, pasteclip_api, true},
      {"Cmd+Shift+V", "pasteblock", "Paste as Block", "Edit", {},
       "{at?: [x,y]} (insertion point; default: the original coordinates)", new_pasteblock_command,
       paste_precondition, pasteblock_api, true},
      {std::nullopt, "pasteorig", "Paste to Original Coordinates", "Edit", {},
       "{} (only into a drawing other than the one copied from)", new_pasteorig_command, paste_orig_precondition,
       pasteorig_api, true},
      {"Delete", "erase.selection", "Clear", "Edit", {}, "{}", nullptr, require_selection, erase_selection_api, true},
      {"Cmd+A", "selectall", "Select All", "Edit", {"ai_selall"}, "", nullptr, require_document, selectall_api, false},
      {std::nullopt, "ai_deselect", "Deselect All", "", {}, "{}", nullptr, require_document, deselect_all_api,
       false},
      {std::nullopt, "select", "Select", "", {},
       "{handles: [hex]} | {window: [[x,y],[x,y]], crossing?: bool} | {at: [x,y]} | {clear: true} | {add?: bool}",
       new_select_command, require_document, select_api, false},
  };
  std::vector<CommandSpec> out;
  // The specs keep the order of the rows.
  for (const EditEntry& e : entries) out.push_back(catalog_entry(e));
  return out;
}

QUODRA_CATALOG_LIST std::vector<CommandSpec> object_list_command_specs() {
  // All three commands edit the drawing, need an open document and have both a prompted form and a
  // handler. Reverse has no menu, so it gets no menu path, while the other two go under Modify.
  const EditEntry entries[] = {
      {std::nullopt, "reverse", "Reverse", "", {}, "{handles?} (lines, polylines, 3D polylines, splines)",
       new_reverse_command,
       require_document, reverse_api, true},
      {std::nullopt, "chspace", "Change Space", "Modify", {},
       "{handles?, to?: \"model\" | layout name, viewport?: handle}", new_chspace_command, require_document,
       chspace_api, true},
      {std::nullopt, "flatten", "Flatten Objects", "Modify", {}, "{handles?} (z = 0, 3D polylines become polylines)",
       new_flatten_command,
       require_document, flatten_api, true},
  };
  std::vector<CommandSpec> out;
  for (const EditEntry& e : entries) out.push_back(catalog_entry(e));
  return out;
}

}  // namespace quodra::engine
