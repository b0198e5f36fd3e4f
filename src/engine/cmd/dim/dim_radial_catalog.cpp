// Catalog entries of the radial, angular, arc length and jogged radius dimensions, each
// typed and by structured call.
#include <nlohmann/json.hpp>

#include "engine/cmd/dim/dim_angular_calls.h"
#include "engine/cmd/dim/dim_angular_command.h"
#include "engine/cmd/dim/dim_arc_calls.h"
#include "engine/cmd/dim/dim_arc_command.h"
#include "engine/cmd/dim/dim_jogged_calls.h"
#include "engine/cmd/dim/dim_radial_calls.h"
#include "engine/cmd/dim/dim_radial_command.h"
#include "engine/cmd/dim/dim_family.h"
#include "engine/cmd/dim/dim_radial_family.h"
#include "engine/session/catalog.h"
#include "engine/session/command_factory.h"

namespace quodra::engine {

// Each entry joins two routes under one id: `factory` makes the interactive command for typed use,
// and `handler` serves the structured call. Radius and diameter share one command class, so the
// template argument must agree with the handler: false goes with dimradius_api and true with
// dimdiameter_api. A mismatch would compile and let the typed and structured forms create
// different dimensions.
QUODRA_CATALOG_LIST std::vector<CommandSpec> dim_radial_command_specs() {
  // The initialisers name their members, and C++ requires them in the order CommandSpec declares
  // them, so a field added to an entry has to go in its declared place. `argument_text` is plain
  // text that the compiler cannot compare with what the handler reads; change the two together.
  return {
      CommandSpec{.id = "dimradius",
                  .title = "Radius",
                  .menu_path = {"Dimension", "Radius"},
                  .aliases = {"dra", "dimrad"},
                  .argument_text = "{handle, at?} | {center, point}",
                  .factory = &new_command_with<RadialDimensionCommand, false>,
                  .precondition = require_document,
                  .handler = dimradius_api,
                  .edits_drawing = true},
      CommandSpec{.id = "dimdiameter",
                  .title = "Diameter",
                  .menu_path = {"Dimension", "Diameter"},
                  .aliases = {"ddi", "dimdia"},
                  .argument_text = "{handle, at?} | {center, point}",
                  .factory = &new_command_with<RadialDimensionCommand, true>,
                  .precondition = require_document,
                  .handler = dimdiameter_api,
                  .edits_drawing = true},
      CommandSpec{.id = "dimangular",
                  .title = "Angular",
                  .menu_path = {"Dimension", "Angular"},
                  .aliases = {"dan", "dimang"},
                  .argument_text = "{vertex, p1, p2, at} | {lines: [hex, hex], at} | {arc: hex, at} (associative)",
                  .factory = &new_command<AngularDimensionCommand>,
                  .precondition = require_document,
                  .handler = dimangular_api,
                  .edits_drawing = true},
      CommandSpec{.id = "dimarc",
                  .title = "Arc Length",
                  .menu_path = {"Dimension", "Arc Length"},
                  .aliases = {"dar"},
                  .argument_text = "{handle, at}",
                  .factory = &new_command<ArcLengthDimensionCommand>,
                  .precondition = require_document,
                  .handler = dimarc_api,
                  .edits_drawing = true},
  };
}

// A list of its own with a single entry, separate from the radial one above. Of the arguments
// shown, `jog` and `text` are optional: without `jog` the handler places the bend itself, while a
// missing `centerOverride` or `at` makes the call fail.
QUODRA_CATALOG_LIST std::vector<CommandSpec> dim_jogged_command_specs() {
  return {
      CommandSpec{.id = "dimjogged",
                  .title = "Jogged",
                  .menu_path = {"Dimension", "Jogged"},
                  .aliases = {"djo", "jog"},
                  .argument_text = "{handle (arc or circle), centerOverride: [x,y], at: [x,y] (dimension line location), jog?: [x,y], text?}",
                  .factory = &new_command<JoggedRadiusCommand>,
                  .precondition = require_document,
                  .handler = dimjogged_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
