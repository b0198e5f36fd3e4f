// Catalog list of the dimension family: linear, aligned, the radial and angular kinds,
// ordinate, continued and baseline dimensions, each typed and by structured call; `dim`
// is DIMLINEAR again.
#include <nlohmann/json.hpp>

#include "engine/cmd/dim/dim_chain_calls.h"
#include "engine/cmd/dim/dim_chain_command.h"
#include "engine/cmd/dim/dim_family.h"
#include "engine/cmd/dim/dim_linear_calls.h"
#include "engine/cmd/dim/dim_linear_command.h"
#include "engine/cmd/dim/dim_ordinate_command.h"
#include "engine/cmd/dim/dim_radial_family.h"
#include "engine/cmd/dim/qdim_call.h"
#include "engine/cmd/dim/qdim_command.h"
#include "engine/session/catalog.h"
#include "engine/session/command_factory.h"

namespace quodra::engine {

// Builds the family's list afresh on each call and hands it over by value. Every entry written
// here pairs a factory for the typed command with a handler for the structured call, requires a
// document and is marked as editing the drawing. Closely related commands share one class and
// differ only by a template flag: linear and aligned use `LinearDimensionCommand`, continue and
// baseline use `ChainDimensionCommand`. The radial and angular entries come from their own
// function and are spliced in before the list is returned, so the order written here is not the
// final one.
QUODRA_CATALOG_LIST std::vector<CommandSpec> dim_command_specs() {
  // The designated fields must stay in the order `CommandSpec` declares them, and a field left
  // out, such as the aliases of `qdim`, takes its default. Nothing here ties `argument_text` to
  // what a handler accepts, so a change to a handler's arguments has to be repeated in the text by
  // hand. The same goes for the flag in a factory, which must agree with the handler beside it.
  std::vector<CommandSpec> specs{
      CommandSpec{.id = "dimlinear",
                  .title = "Linear",
                  .menu_path = {"Dimension", "Linear"},
                  .aliases = {"dli", "dimlin"},
                  .argument_text = "{p1, p2, at, rotation? (degrees; default: horizontal/vertical from `at`), text?} | "
                                   "{object: hex, at} (associative)",
                  .factory = &new_command_with<LinearDimensionCommand, false>,
                  .precondition = require_document,
                  .handler = dimlinear_api,
                  .edits_drawing = true},
      CommandSpec{.id = "dimaligned",
                  .title = "Aligned",
                  .menu_path = {"Dimension", "Aligned"},
                  .aliases = {"dal", "dimali"},
                  .argument_text = "{p1, p2, at, text?}",
                  .factory = &new_command_with<LinearDimensionCommand, true>,
                  .precondition = require_document,
                  .handler = dimaligned_api,
                  .edits_drawing = true},
      CommandSpec{.id = "dimordinate",
                  .title = "Ordinate",
                  .menu_path = {"Dimension", "Ordinate"},
                  .aliases = {"dor", "dimord"},
                  .argument_text = "{feature, leader, xtype?: bool}",
                  .factory = &new_command<OrdinateDimensionCommand>,
                  .precondition = require_document,
                  .handler = dimordinate_api,
                  .edits_drawing = true},
      CommandSpec{.id = "dimcontinue",
                  .title = "Continue",
                  .menu_path = {"Dimension", "Continue"},
                  .aliases = {"dco", "dimcont"},
                  .argument_text = "{points: [[x,y]...]} (continues the last linear dimension)",
                  .factory = &new_command_with<ChainDimensionCommand, false>,
                  .precondition = require_document,
                  .handler = dimcontinue_api,
                  .edits_drawing = true},
      CommandSpec{.id = "dimbaseline",
                  .title = "Baseline",
                  .menu_path = {"Dimension", "Baseline"},
                  .aliases = {"dba", "dimbase"},
                  .argument_text = "{points: [[x,y]...]} (baseline from the last linear dimension)",
                  .factory = &new_command_with<ChainDimensionCommand, true>,
                  .precondition = require_document,
                  .handler = dimbaseline_api,
                  .edits_drawing = true},
      CommandSpec{.id = "qdim",
                  .title = "Quick Dimension",
                  .menu_path = {"Dimension", "Quick Dimension"},
                  .argument_text =
                      "{handles?, at: [x,y] (dimension line position), mode?: "
                      "continuous|staggered|baseline|ordinate|radius|diameter (default continuous), vertical?: bool "
                      "(default: from `at`), datum?: [x,y] (baseline and ordinate; default the first point, or the "
                      "origin for ordinate), add?: [[x,y]], remove?: [[x,y]] (dimension points; removes those within "
                      "`tolerance`)}",
                  .factory = &new_command<QdimCommand>,
                  .precondition = require_document,
                  .handler = qdim_api,
                  .edits_drawing = true},
      CommandSpec{.id = "dim",
                  .title = "Dimension",
                  .menu_path = {"Dimension", "Dimension"},
                  .argument_text = "{p1, p2, at}",
                  .factory = &new_command_with<LinearDimensionCommand, false>,
                  .precondition = require_document,
                  .handler = dimlinear_api,
                  .edits_drawing = true},
  };
  // The radial and angular kinds follow the aligned dimension in the group's order.
  std::vector<CommandSpec> radial = dim_radial_command_specs();
  // The offset 2 counts the linear and aligned entries above, so adding, removing or moving an
  // entry ahead of `dimordinate` means changing it too. With three radial entries, for example,
  // they would take indexes 2 to 4 and `dimordinate` would move from 2 to 5. The move iterators
  // let the strings and lists be moved rather than copied, after which `radial` must not be read
  // again.
  specs.insert(specs.begin() + 2, std::make_move_iterator(radial.begin()), std::make_move_iterator(radial.end()));
  return specs;
}

}  // namespace quodra::engine
