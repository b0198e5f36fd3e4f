// Catalog list of the curve edits: each typed command and its structured form.
#include <nlohmann/json.hpp>

#include "engine/cmd/curve/blend.h"
#include "engine/cmd/curve/break_join.h"
#include "engine/cmd/curve/curve_family.h"
#include "engine/cmd/curve/lengthen.h"
#include "engine/cmd/curve/ncopy.h"
#include "engine/cmd/curve/offset_command.h"
#include "engine/cmd/curve/offset_engine.h"
#include "engine/cmd/curve/stretch.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

namespace {

// Builds the catalog entries for the curve edits, each pairing a command factory for typed use
// with a handler for structured calls. This helper fills in the menu place and hands the rest to
// `command_entry`, while two entries of the second list spell out their fields themselves. The
// entries hold no state, and the two lists are separate functions so that the catalog can place
// each one in its own order.
CommandSpec modify_entry(std::string_view id, std::string_view title, std::vector<std::string_view> aliases,
                         std::string_view args, CommandFactory factory, StructuredHandler handler) {
  // The title serves twice, as the label and as the last menu step, so "Break At Point" lands
  // under Modify/Break At Point. An entry whose menu text differs from its title cannot be built
  // here.
  return command_entry(id, title, {"Modify", title}, std::move(aliases), args, factory, handler);
}

}  // namespace

// The break at point entry passes a null factory and no aliases, so it brings a structured handler
// but no interactive command.
QUODRA_CATALOG_LIST std::vector<CommandSpec> curve_command_specs() {
  return {
      modify_entry("stretch", "Stretch", {"s"},
                   "{window: [[x,y],[x,y]] | polygon: [[x,y],...] | fence: [[x,y],...], delta: [dx,dy]}",
                   stretch_command_factory, stretch_api),
      modify_entry("offset", "Offset", {"o"},
                   "{handle, distance, side: [x,y] | through: [x,y], erase?: bool, layer?: \"source\"|\"current\"}",
                   offset_command_factory, offset_api),
      modify_entry("break", "Break", {"br"}, "{handle, p1, p2}", break_command_factory, break_api),
      modify_entry("breakatpoint", "Break At Point", {}, "{handle, at}", nullptr, breakatpoint_api),
      modify_entry("join", "Join", {"j"},
                   "{handles?, close?: bool (a single arc becomes its circle, an elliptical arc its full ellipse)}",
                   join_command_factory, join_api),
  };
}

// Lengthen and Blend name their own precondition and `edits_drawing`. The catalog test expects
// that flag of `ncopy` as well, which goes through `modify_entry`.
QUODRA_CATALOG_LIST std::vector<CommandSpec> curve_shaping_specs() {
  return {
      CommandSpec{.id = "lengthen",
                  .title = "Lengthen",
                  .menu_path = {"Modify", "Lengthen"},
                  .aliases = {"len"},
                  .argument_text = "{handle, pick?: [x,y] (end), delta? | deltaAngle? (deg) | percent? | total? | "
                                   "totalAngle? (deg) | to?: [x,y]} ({handle} alone measures)",
                  .factory = lengthen_command_factory,
                  .precondition = require_document,
                  .handler = lengthen_api,
                  .edits_drawing = true},
      CommandSpec{.id = "blend",
                  .title = "Blend",
                  .menu_path = {"Modify", "Blend"},
                  .aliases = {"blendcurves"},
                  .argument_text = "{h1, p1, h2, p2, continuity?: tangent|smooth}",
                  .factory = blend_command_factory,
                  .precondition = require_document,
                  .handler = blend_api,
                  .edits_drawing = true},
      modify_entry("ncopy", "Copy Nested Objects", {},
                   "{handle (block reference), pick?: [x,y] (nearest nested object; default all), delta? | from,to}",
                   ncopy_command_factory, ncopy_api),
  };
}

}  // namespace quodra::engine
