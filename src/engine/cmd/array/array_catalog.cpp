// Catalog list of the array commands: each typed command selects first and then asks
// for the array's layout; each has a structured form.
#include <nlohmann/json.hpp>

#include "engine/cmd/array/array_calls.h"
#include "engine/cmd/array/array_commands.h"
#include "engine/cmd/array/array_edit_calls.h"
#include "engine/cmd/array/array_family.h"
#include "engine/cmd/array/classic_array.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

// Registers the array commands, tying each name to a factory for the interactive command and a
// handler for the structured call. Six entries come from one list, and the path array has its own
// function that returns a single entry. The usage text is plain text kept apart from the code that
// reads the arguments, so a changed key or default in a handler needs the same change here.
QUODRA_CATALOG_LIST std::vector<CommandSpec> array_command_specs() {
  // The ids arrayrect and arraypolar are more than labels: array_handler finds its targets in the
  // catalog by these strings, so renaming an entry here makes the matching `type` fail with an
  // unknown command error.
  return {
      command_entry("array", "Array", {}, {"ar"},
                    "{type?: \"rectangular\" (default) | \"polar\" | \"path\", ...the parameters of arrayrect, "
                    "arraypolar or arraypath}",
                    array_command_factory, array_handler),
      command_entry("arrayrect", "Rectangular Array", {"Modify", "Array", "Rectangular Array"}, {},
                    "{handles?, rows, cols, rowSpacing, colSpacing, levels? (1), levelSpacing?, rowElevation?, "
                    "axisAngle? (degrees), base? ([x, y], default the objects' centre), associative?: bool (default "
                    "ARRAYASSOCIATIVITY, on)} → {handle (the array, when associative), created (copies)}",
                    arrayrect_command_factory, arrayrect_handler),
      command_entry("arraypolar", "Polar Array", {"Modify", "Array", "Polar Array"}, {},
                    "{handles?, center, count, angle? (degrees, default 360), rotate?: bool, rows? (1), rowSpacing?, "
                    "rowElevation?, levels? (1), levelSpacing?, base? ([x, y], default the first object's centre), "
                    "associative?: bool (default ARRAYASSOCIATIVITY, on)} → {handle (the array, when associative), "
                    "created (copies)}",
                    arraypolar_command_factory, arraypolar_handler),
      command_entry("arrayedit", "Edit Array", {"Modify", "Object", "Array"}, {},
                    "{handle, cols?, rows?, colSpacing?, rowSpacing?, axisAngle? (degrees), rowElevation?, levels?, "
                    "levelSpacing?, items?, angle? (fill, degrees), angleBetween?, rotate?: bool, center? ([x, y]), "
                    "base? ([x, y], the new base point), reset?: bool, replace?: {handles, base? ([x, y], default the "
                    "objects' centre), items: [[i, j, level]…] | \"source\"}, source?: {item? ([i, j, level], default "
                    "[0, 0, 0])} (places the source objects for editing; ARRAYCLOSE ends)}",
                    arrayedit_command_factory, arrayedit_handler),
      command_entry("arrayclose", "Close Array Editing", {}, {}, "{save?: bool (default true)}",
                    arrayclose_command_factory, arrayclose_handler),
      command_entry("-array", "Array", {}, {},
                    "{handles?, type?: \"rectangular\" (default) | \"polar\", rows? (1), cols? (1), rowSpacing?, "
                    "colSpacing?, center, count, angle? (degrees, default 360), rotate?: bool (default true), base? "
                    "([x, y], default the DXF group 10 point of the last object)} → {created}: separate copies, as the "
                    "classic -ARRAY makes them",
                    classic_array_command_factory, classic_array_handler),
  };
}

// The general array call reaches this entry by the id arraypath, just as it reaches the entries of
// the list above. The text gives count and spacing as alternatives; when both are sent, path_array
// uses a positive finite spacing and ignores the count. The default count of 6 is set in
// path_array, and the default of true for align in arraypath_handler.
QUODRA_CATALOG_LIST CommandSpec arraypath_command_spec() {
  return command_entry("arraypath", "Path Array", {"Modify", "Array", "Path Array"}, {},
                    "{handles?, path (handle), count? (default 6) | spacing?, align?: bool (default true)}",
                    arraypath_command_factory, arraypath_handler);
}

}  // namespace quodra::engine
