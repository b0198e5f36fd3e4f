// Catalog list of the style family: LINETYPE, -LINETYPE, UNITS, -UNITS, the text-style calls, TABLESTYLE, MLEADERSTYLE and quick select.
#include <nlohmann/json.hpp>

#include "engine/cmd/styles/linetype_load.h"
#include "engine/cmd/styles/linetype_prompt.h"
#include "engine/cmd/styles/qselect.h"
#include "engine/cmd/styles/styles_family.h"
#include "engine/cmd/styles/table_mleader_styles.h"
#include "engine/cmd/styles/text_styles.h"
#include "engine/cmd/styles/units.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

// Builds the table that ties each command id of this family to its titles, aliases, argument help
// and handler. The dialog and dash forms of LINETYPE and UNITS share one handler, so a call by
// either id does the same work; the dash forms add a factory for their prompt command. Every entry
// requires an open document before its handler runs. The handlers can also reach one another
// through the catalog by id: the `tablestyle` handler looks up `tablestyle.cellstyle` that way,
// and that id is not in this list, so it has to come from another one.
QUODRA_CATALOG_LIST std::vector<CommandSpec> styles_command_specs() {
  // The initialisers name their fields, and C++ requires them in the order the struct declares
  // them, so a new field goes in its place and not at the end. `edits_drawing` is set where a call
  // can change the drawing, even if some calls do not: `tablestyle` without a name only lists. It
  // is left out for `style.list`, for `qselect`, which changes the selection and not the drawing,
  // and for `qselect.info`. The argument text is plain help and checks nothing, so the ranges,
  // modes and operators written there must be kept in step with the handlers by hand.
  return {
      CommandSpec{.id = "linetype",
                  .title = "Linetype...",
                  .menu_path = {"Format", "Linetype..."},
                  .aliases = {"lt", "ltype"},
                  .argument_text = "{current?: name, load?: name | \"*\" (with a file: comma-separated names, wildcards), "
                                   "file?: path to a .lin file | text?: its contents, reload?: bool}",
                  .precondition = require_document,
                  .handler = linetype_api,
                  .edits_drawing = true},
      CommandSpec{.id = "-linetype",
                  .title = "Linetype",
                  .argument_text = "{current?, load?, file? | text?, reload?} (as LINETYPE)",
                  .factory = &new_linetype_prompt_command,
                  .precondition = require_document,
                  .handler = linetype_api,
                  .edits_drawing = true},
      CommandSpec{.id = "units",
                  .title = "Units...",
                  .menu_path = {"Format", "Units..."},
                  .aliases = {"un"},
                  .argument_text = "{lunits?: 1..5, luprec?: 0..8, aunits?: 0..4, auprec?: 0..8, insunits?}",
                  .precondition = require_document,
                  .handler = units_api,
                  .edits_drawing = true},
      CommandSpec{.id = "-units",
                  .title = "Units",
                  .aliases = {"-un"},
                  .argument_text = "(as UNITS)",
                  .factory = &new_units_prompt_command,
                  .precondition = require_document,
                  .handler = units_api,
                  .edits_drawing = true},
      CommandSpec{.id = "style",
                  .title = "Text Style...",
                  .menu_path = {"Format", "Text Style..."},
                  .aliases = {"st"},
                  .argument_text = "{name, font?, bigFont?, height?, widthFactor?, oblique? (degrees), backwards?, "
                                   "upsideDown?, vertical?, annotative?, current?} → styles",
                  .precondition = require_document,
                  .handler = style_api,
                  .edits_drawing = true},
      CommandSpec{.id = "style.list",
                  .title = "List Text Styles",
                  .argument_text = "{} → text styles",
                  .precondition = require_document,
                  .handler = style_list_api},
      CommandSpec{.id = "style.rename",
                  .title = "Rename Text Style",
                  .argument_text = "{from, to}",
                  .precondition = require_document,
                  .handler = style_rename_api,
                  .edits_drawing = true},
      CommandSpec{.id = "style.delete",
                  .title = "Delete Text Style",
                  .argument_text = "{name} (not Standard, the current style or one in use)",
                  .precondition = require_document,
                  .handler = style_delete_api,
                  .edits_drawing = true},
      CommandSpec{.id = "style.current",
                  .title = "Set Current Text Style",
                  .argument_text = "{name}",
                  .precondition = require_document,
                  .handler = style_current_api,
                  .edits_drawing = true},
      CommandSpec{.id = "tablestyle",
                  .title = "Table Style...",
                  .menu_path = {"Format", "Table Style..."},
                  .aliases = {"ts"},
                  .argument_text = "{name, textHeight?, margin?, title?, header?, current?, cellStyle?: {name, …} "
                                   "(see tablestyle.cellstyle)} → styles",
                  .precondition = require_document,
                  .handler = tablestyle_api,
                  .edits_drawing = true},
      CommandSpec{.id = "mleaderstyle",
                  .title = "Multileader Style...",
                  .menu_path = {"Format", "Multileader Style..."},
                  .aliases = {"mls"},
                  .argument_text = "{name, arrowSize?, textHeight?, landingGap?, dogleg?, textStyle?, annotative?, "
                                   "current?} → styles",
                  .precondition = require_document,
                  .handler = mleaderstyle_api,
                  .edits_drawing = true},
      CommandSpec{.id = "qselect",
                  .title = "Quick Select...",
                  .menu_path = {"Edit", "Quick Select..."},
                  .aliases = {"qs"},
                  .argument_text = "{type?: \"Line\"|\"Circle\"|..., property?, operator?: \"=\"|\"!=\"|\">\"|\"<\"|\"*\" "
                                   "(wildcard), value?, mode?: new|append|exclude, applyTo?: drawing|selection, layer?, "
                                   "color?} → selected handles",
                  .precondition = require_document,
                  .handler = qselect_api},
      CommandSpec{.id = "qselect.info",
                  .title = "Quick Select Properties",
                  .argument_text = "{applyTo?: drawing|selection, type?} → object types with counts and the properties "
                                   "available for `type`",
                  .precondition = require_document,
                  .handler = qselect_info_api},
  };
}

}  // namespace quodra::engine
