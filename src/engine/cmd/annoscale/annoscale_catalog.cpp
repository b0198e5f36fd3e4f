// Catalog list of the annotation scale family.
#include <nlohmann/json.hpp>

#include "engine/cmd/annoscale/annoscale_family.h"
#include "engine/cmd/annoscale/anno_scale_list.h"
#include "engine/cmd/annoscale/object_scales.h"
#include "engine/cmd/annoscale/scale_commands.h"
#include "engine/session/command_factory.h"
#include "engine/selection/object_selection_command.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

namespace {

// Builds the command specs of the annotation scale family, tying each id to its texts, its
// structured handler and, for most, a factory for the interactive command. The scale list and
// object scale commands have command classes of their own, while four others share
// ObjectSelectionCommand through new_select_then_run. The annovisible entries set no factory, as
// they ask for nothing. Every entry requires a document and is marked as editing the drawing.
constexpr char kAddId[] = "aiobjectscaleadd";
constexpr char kRemoveId[] = "aiobjectscaleremove";
constexpr char kResetId[] = "annoreset";
constexpr char kUpdateId[] = "annoupdate";
// The upper-case names must stay paired with the ids above: both go to the same
// ObjectSelectionCommand, and nothing checks that they belong together.
constexpr char kAddName[] = "AIOBJECTSCALEADD";
constexpr char kRemoveName[] = "AIOBJECTSCALEREMOVE";
constexpr char kResetName[] = "ANNORESET";
constexpr char kUpdateName[] = "ANNOUPDATE";

// Id and Name are template arguments, so each pair yields a plain function of its own whose
// address can serve as a factory without captured state. They have to be named arrays with static
// storage, as the ones above are: a string literal cannot be a template argument.
template <auto Id, auto Name>
std::expected<CommandPtr, CommandError> new_select_then_run(Session&) {
  // The session parameter is unnamed because only the signature needs it; the command is made from
  // the two constants alone, and this factory returns no error itself.
  return CommandPtr(std::make_unique<ObjectSelectionCommand>(Id, Name));
}

}  // namespace

// The edits_drawing flag belongs to the command and not to a single call: scalelistedit without
// parameters only lists, yet carries it. An id constant appears both as `.id` and as the factory's
// template argument, and the two must agree, or the interactive command would run under another id
// than the one listed. annoupdate and annovisible.toggle set no menu path.
QUODRA_CATALOG_LIST std::vector<CommandSpec> annotation_scale_command_specs() {
  // Designated initializers must follow the order in which CommandSpec declares its members; a
  // member left out, such as the factory of the annovisible entries, takes its default. Returning
  // the braced list copies each spec into the vector, so CommandSpec has to stay copyable.
  return {
      CommandSpec{.id = "scalelistedit",
                  .title = "Scale List...",
                  .menu_path = {"Format", "Scale List..."},
                  .aliases = {"-scalelistedit"},
                  .argument_text = "{add?: {name, ratio: \"paper:drawing\" (e.g. \"1:50\") | paperUnits + "
                                   "drawingUnits}, delete?: name | [names], reset?: true | \"metric\" | \"imperial\"} "
                                   "→ scales, current (no parameters: list only)",
                  .factory = &new_command<ScaleListEditCommand>,
                  .precondition = require_document,
                  .handler = scalelistedit_api,
                  .edits_drawing = true},
      CommandSpec{.id = "objectscale",
                  .title = "Add/Delete Scales...",
                  .menu_path = {"Modify", "Annotative Object Scale", "Add/Delete Scales..."},
                  .aliases = {"-objectscale"},
                  .argument_text = "{handles?, add?: name | [names], delete?: name | [names]} (scales of the "
                                   "drawing's list; an object keeps at least one) → changed, objects",
                  .factory = &new_command<ObjectScaleCommand>,
                  .precondition = require_document,
                  .handler = objectscale_api,
                  .edits_drawing = true},
      CommandSpec{.id = kAddId,
                  .title = "Add Current Scale",
                  .menu_path = {"Modify", "Annotative Object Scale", "Add Current Scale"},
                  .argument_text = "{handles?} (adds the current annotation scale to the annotative objects)",
                  .factory = &new_select_then_run<kAddId, kAddName>,
                  .precondition = require_document,
                  .handler = aiobjectscaleadd_api,
                  .edits_drawing = true},
      CommandSpec{.id = kRemoveId,
                  .title = "Delete Current Scale",
                  .menu_path = {"Modify", "Annotative Object Scale", "Delete Current Scale"},
                  .argument_text = "{handles?} (removes the current annotation scale from the annotative objects; "
                                   "an object keeps at least one)",
                  .factory = &new_select_then_run<kRemoveId, kRemoveName>,
                  .precondition = require_document,
                  .handler = aiobjectscaleremove_api,
                  .edits_drawing = true},
      CommandSpec{.id = kResetId,
                  .title = "Synchronize Multiple-scale Positions",
                  .menu_path = {"Modify", "Annotative Object Scale", "Synchronize Multiple-scale Positions"},
                  .argument_text = "{handles?} (every scale of an annotative object shares one position)",
                  .factory = &new_select_then_run<kResetId, kResetName>,
                  .precondition = require_document,
                  .handler = annoreset_api,
                  .edits_drawing = true},
      CommandSpec{.id = kUpdateId,
                  .title = "Annotative Update",
                  .argument_text = "{handles?} (makes text, dimensions, multileaders and block references "
                                   "annotative or not as their style or block is)",
                  .factory = &new_select_then_run<kUpdateId, kUpdateName>,
                  .precondition = require_document,
                  .handler = annoupdate_api,
                  .edits_drawing = true},
      CommandSpec{.id = "annovisible.current",
                  .title = "Current Scale Only",
                  .menu_path = {"View", "Show Annotative Objects", "Current Scale Only"},
                  .argument_text = "{} (ANNOALLVISIBLE 0: annotative objects show only at scales they support)",
                  .precondition = require_document,
                  .handler = annovisible_current_api,
                  .edits_drawing = true},
      CommandSpec{.id = "annovisible.all",
                  .title = "All Scales",
                  .menu_path = {"View", "Show Annotative Objects", "All Scales"},
                  .argument_text = "{} (ANNOALLVISIBLE 1: every annotative object shows)",
                  .precondition = require_document,
                  .handler = annovisible_all_api,
                  .edits_drawing = true},
      CommandSpec{.id = "annovisible.toggle",
                  .title = "Annotation Visibility",
                  .argument_text = "{} (toggles ANNOALLVISIBLE)",
                  .precondition = require_document,
                  .handler = annovisible_toggle_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
