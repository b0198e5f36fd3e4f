// Catalog entries of the wipeout family: WIPEOUT and SCALEBAR, each typed and by
// structured call.
#include <nlohmann/json.hpp>

#include "engine/cmd/wipeout/scale_bar_calls.h"
#include "engine/cmd/wipeout/scale_bar_command.h"
#include "engine/cmd/wipeout/wipeout_calls.h"
#include "engine/cmd/wipeout/wipeout_command.h"
#include "engine/cmd/wipeout/wipeout_family.h"
#include "engine/session/catalog.h"
#include "engine/session/command_factory.h"

namespace quodra::engine {

// Describes the two commands to the catalog, tying each id to a factory for the typed form and a
// handler for the structured call. Both entries require a document and are marked as editing the
// drawing. The argument text is what a caller reads about the call, so it has to change together
// with the checks in the handler.
QUODRA_CATALOG_LIST std::vector<CommandSpec> wipeout_command_specs() {
  return {CommandSpec{.id = "wipeout",
                      .title = "Wipeout",
                      .menu_path = {"Draw", "Wipeout"},
                      .argument_text =
                          "{points: [[x,y],...]} | {handle (closed polyline), erase?: bool} | {frames: on|off|display}",
                      .factory = &new_command<WipeoutCommand>,
                      .precondition = require_document,
                      .handler = wipeout_api,
                      .edits_drawing = true}};
}

// Uses the factory that passes the session on, because ScalebarCommand's constructor reads the
// remembered scale from it. The ranges and defaults quoted in the text, such as 1-20 divisions and
// 5 when omitted, must match what scale_bar_api accepts.
QUODRA_CATALOG_LIST CommandSpec scalebar_command_spec() {
  return CommandSpec{.id = "scalebar",
                     .title = "Scale Bar",
                     .menu_path = {"Survey", "Scale Bar"},
                     .argument_text =
                         "{at: [x,y] (the bar's bottom-left corner), scale: n of 1:n (required), length? (m; default "
                         "the round length nearest a tenth of the scale: 100 m at 1:1000), divisions?: 1-20 (default "
                         "5)} → {handles, length, divisions, warning?}: filled and empty blocks in turn, a figure "
                         "at each division and SCALE 1:n below, on layer SURVEY-ANNO (1 drawing unit = 1 m)",
                     .factory = &new_command_from_session<ScalebarCommand>,
                     .precondition = require_document,
                     .handler = scale_bar_api,
                     .edits_drawing = true};
}

}  // namespace quodra::engine
