// Catalog list of the hatch commands: hatch, gradient, boundary, region, hatchedit,
// hatchpick, and the pattern list the property commands list.
#include <memory>

#include "engine/cmd/hatch/hatch_family.h"
#include "engine/cmd/hatch/hatch_calls.h"
#include "engine/cmd/hatch/hatch_edit_call.h"
#include "engine/cmd/hatch/hatch_interactive.h"
#include "engine/cmd/hatch/hatch_patterns.h"
#include "engine/cmd/hatch/hatch_pick.h"
#include "engine/cmd/hatch/hatchedit_command.h"
#include "engine/selection/object_selection_command.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

namespace {

// HATCH and GRADIENT share one command class, and the constructor flag alone tells them apart:
// false here, true in gradient_factory. The factories build step-by-step commands, while the
// handler named in the same catalog entry takes its input as arguments.
std::expected<CommandPtr, CommandError> hatch_factory(Session& s) {
  return CommandPtr(std::make_unique<HatchCommand>(s, false));
}
std::expected<CommandPtr, CommandError> gradient_factory(Session& s) {
  return CommandPtr(std::make_unique<HatchCommand>(s, true));
}
// The session goes unused: the command is built without any state from it, unlike the hatch and
// gradient commands, which are given the session when they are made.
std::expected<CommandPtr, CommandError> boundary_factory(Session&) { return CommandPtr(std::make_unique<BoundaryCommand>()); }
// REGION selects objects until Enter, then turns the closed ones into regions.
std::expected<CommandPtr, CommandError> region_factory(Session&) {
  // No class of its own is needed, because the shared selection command is told by these two
  // strings which command it works for. The lower-case one matches the name in the catalog entry
  // below, so a rename has to touch both places.
  return CommandPtr(std::make_unique<ObjectSelectionCommand>("region", "REGION"));
}
// What is already selected is read here, once, when the command is made. The command starts from
// that result and is not handed the session itself.
std::expected<CommandPtr, CommandError> hatchedit_factory(Session& s) {
  return CommandPtr(std::make_unique<HatcheditCommand>(hatch_edit_from_selection(s)));
}
std::expected<CommandPtr, CommandError> hatchpick_factory(Session&) {
  return CommandPtr(std::make_unique<HatchPickCommand>());
}


}  // namespace

// Each entry is filled by position, so the order matters: name, label, menu path, aliases,
// argument text, factory, document check, handler and two flags. A new field in the middle of
// CommandSpec would shift the values after it.
QUODRA_CATALOG_LIST std::vector<CommandSpec> hatch_command_specs() {
  std::vector<CommandSpec> specs;
  // The argument text is one string made of adjacent literals, which the compiler joins without
  // adding anything. Each piece therefore has to carry its own space or punctuation at the break.
  specs.push_back({std::nullopt, "hatch", "Hatch...", {"Draw", "Hatch..."}, {"h", "bh", "-hatch"},
                   "{points?: [[x,y]] (internal points) and/or handles?: [hex] (closed objects), pattern?: \"ANSI31\" "
                   "(built in, or defined by patternFile | patternText), patternFile?: path to a .pat file | "
                   "patternText?: its contents (loads the patterns it defines), scale?, angle? (degrees), associative? "
                   "(HPASSOC), separate? (HPSEPARATE: a hatch per point/object), origin?: [x,y] (HPORIGIN) | "
                   "originMode?: \"current\"|\"bottomLeft\"|\"bottomRight\"|\"topLeft\"|\"topRight\"|\"center\" "
                   "(HPORIGINMODE), style?: \"normal\"|\"outer\"|\"ignore\" (HPISLANDDETECTION)} — gaps up to "
                   "HPGAPTOL close",
                   &hatch_factory, &require_document, &hatch_handler, true, false});
  specs.push_back({std::nullopt, "gradient", "Gradient...", {"Draw", "Gradient..."}, {"gd"},
                   "{points? and/or handles?, name?: \"LINEAR\"|\"CYLINDER\"|\"CURVED\"|\"SPHERICAL\"|\"HEMISPHERICAL\" "
                   "or INV… (colours swapped), color1?, color2?, angle? (degrees), centered? (default true)}",
                   &gradient_factory, &require_document, &gradient_handler, true, false});
  specs.push_back({std::nullopt, "boundary", "Boundary...", {"Draw", "Boundary..."}, {"bo", "bpoly"},
                   "{points: [[x,y]]}", &boundary_factory, &require_document, &boundary_handler, true, false});
  specs.push_back({std::nullopt, "region", "Region", {"Draw", "Region"}, {"reg"}, "{handles?}", &region_factory,
                   &require_document, &region_handler, true, false});
  // The same edit is reached two ways: the factory starts from the selection, the handler from the
  // optional handles.
  specs.push_back({std::nullopt, "hatchedit", "Hatch Edit", {"Modify", "Object", "Hatch..."}, {"he", "-hatchedit"},
                   "{handles?, pattern?, scale?, angle?, gradient?: {name?, color1?, color2?, angle? (degrees), "
                   "centered?} (makes or changes a gradient fill; `pattern` turns it back), associative?: bool (false "
                   "unlinks; true links each loop to a closed object of the same shape, or to `boundary` objects), "
                   "boundary?: [hex], addPoints?: [[x,y]], addBoundary?: [hex], removeLoops?: [zero-based index] "
                   "(geometry edits require one hatch), style?, origin? | originMode?, separate?: true, recreate?: "
                   "\"polyline\"|\"region\", associate?: bool (link to the recreated boundary)}",
                   &hatchedit_factory, &require_document, &hatch_edit_api, true, false});
  // Empty braces leave this entry without a menu path or aliases. The first flag is false here and
  // true for the entries above, in line with picks that are kept in the session and leave the
  // drawing alone.
  specs.push_back({std::nullopt, "hatchpick", "Hatch Pick", {}, {},
                   "{points?: [[x,y]] (internal points), handles?: [hex] (closed objects)} (typed: Points, Objects, "
                   "oRigin or Hatch, then the picks): the Hatch and Gradient dialog's picks, kept in the session; "
                   "changes nothing",
                   &hatchpick_factory, &require_document, &hatch_pick_api, false, false});
  return specs;
}

// Listing and loading patterns needs no drawing and changes none.
QUODRA_CATALOG_LIST CommandSpec hatch_patterns_command_spec() {
  // The two null pointers mean there is no command object to start and no document check, so only
  // the handler can run, even with no drawing open. This entry is not part of hatch_command_specs,
  // so whoever builds the catalog has to add it separately.
  return {std::nullopt, "hatch.patterns", "Hatch Patterns", {}, {},
          "{file?: path to a .pat file | text?: its contents, clear?: bool} → {standard, user, added, "
          "warnings} (HATCH also takes patternFile | patternText)",
          nullptr, nullptr, &hatch_patterns_handler, false, false};
}

}  // namespace quodra::engine
