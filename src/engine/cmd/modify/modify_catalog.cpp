// Catalog list of the modify commands (erase, move, copy, rotate, scale, mirror, explode,
// align and move/copy/rotate): each typed command selects first and then asks
// for its points, and each has a structured form.
#include <nlohmann/json.hpp>

#include "engine/cmd/modify/align_command.h"
#include "engine/cmd/modify/explode_command.h"
#include "engine/cmd/modify/modify_family.h"
#include "engine/cmd/modify/mocoro.h"
#include "engine/cmd/modify/select_then_command.h"
#include "engine/cmd/modify/transform_calls.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

namespace {

// Builds the catalog entries that tie each modify command's id, title, aliases and argument text
// to a factory for the typed form and a handler for the structured form. Entries under the Modify
// menu go through one shared helper, which hands them on to `command_entry`. The mocoro entry is
// written out field by field because it sits in another menu, so its precondition and its mark as
// an edit of the drawing are set by hand.
CommandSpec modify_entry(std::string_view id, std::string_view title, std::vector<std::string_view> aliases,
                         std::string_view args, CommandFactory factory, StructuredHandler handler) {
  // The title serves twice, as the shown name and as the last menu level, so "Move" is filed under
  // Modify > Move.
  return command_entry(id, title, {"Modify", title}, std::move(aliases), args, factory, handler);
}

}  // namespace

// The argument text is kept by hand beside each handler, so a change to the arguments a handler
// takes has to be repeated here.
QUODRA_CATALOG_LIST std::vector<CommandSpec> modify_command_specs() {
  return {
      modify_entry("erase", "Erase", {"e", "delete"}, "{handles?: [hex]} (default: selection)", erase_command_factory,
                   erase_api),
      modify_entry("move", "Move", {"m"},
                   "{handles?, from?: [x,y] or [x,y,z], to?: [x,y] or [x,y,z] | delta: [dx,dy] or [dx,dy,dz]} (a Z "
                   "moves the objects up or down)",
                   move_command_factory, move_api),
      modify_entry("copy", "Copy", {"co", "cp"}, "{handles?, delta: [dx,dy] or [dx,dy,dz] | from,to, count?: n}",
                   copy_command_factory, copy_api),
      modify_entry("rotate", "Rotate", {"ro"}, "{handles?, base: [x,y], angle (degrees), copy?: bool}",
                   rotate_command_factory, rotate_api),
      modify_entry("scale", "Scale", {"sc"},
                   "{handles?, base: [x,y] or [x,y,z] (default Z: ELEVATION), factor, copy?: bool}",
                   scale_command_factory, scale_api),
      modify_entry("mirror", "Mirror", {"mi"}, "{handles?, p1, p2, erase?: bool}", mirror_command_factory, mirror_api),
      modify_entry("explode", "Explode", {"x"}, "{handles?}", explode_command_factory, explode_api),
  };
}

// Kept as a separate list so that the catalog can place these two entries apart from the rest of
// the family. ALIGN still appears under the Modify menu, as it uses the shared helper.
QUODRA_CATALOG_LIST std::vector<CommandSpec> modify_curve_edit_specs() {
  return {
      modify_entry("align", "Align", {"al"}, "{handles?, s1, d1, s2?, d2?, scale?: bool}", align_command_factory,
                   align_api),
      CommandSpec{.id = "mocoro",
                  .title = "Move/Copy/Rotate",
                  .menu_path = {"Tools", "Express Tools", "Move/Copy/Rotate"},
                  .argument_text = "{handles?, base: [x,y], ops: [{move: [x,y]} | {copy: [x,y]} | {rotate: degrees} | "
                                   "{scale: factor} | {base: [x,y]}]} → {handles (copies)}",
                  .factory = mocoro_command_factory,
                  .precondition = require_document,
                  .handler = mocoro_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
