// Catalog list of the page setup family.
#include <nlohmann/json.hpp>

#include "engine/cmd/pagesetup/named_page_setups.h"
#include "engine/cmd/pagesetup/page_setup_import.h"
#include "engine/cmd/pagesetup/pagesetup_call.h"
#include "engine/cmd/pagesetup/pagesetup_family.h"
#include "engine/plotting/plot_call.h"
#include "engine/cmd/pagesetup/plot_style_command.h"
#include "engine/cmd/pagesetup/plot_style_conversion.h"
#include "engine/cmd/pagesetup/viewport_props.h"
#include "engine/cmd/pagesetup/vplayer_command.h"
#include "engine/session/catalog.h"
#include "engine/session/command_factory.h"

namespace quodra::engine {

// Each entry joins an id to its handler and to the text that describes its arguments. That text is
// kept by hand, so a setting added to the `pagesetup` reader has to be added here as well.
// Adjacent string pieces are joined without a separator, which is why most pieces end in a space.
// Designated initialisers must follow the member order of `CommandSpec`, so `.shortcut` stands
// before `.id`. `edits_drawing` is set for a command that can edit, even if some calls only show
// something, as with `pagesetup`; `plot`, `exportpdf` and `pagesetup.list` leave it out.
QUODRA_CATALOG_LIST std::vector<CommandSpec> pagesetup_command_specs() {
  return {
      CommandSpec{.id = "viewport.set",
                  .title = "Viewport Properties",
                  .argument_text = "{handle? (default: selected viewports), scale?: paper units per model unit | "
                                   "\"1:50\", viewHeight?, center?: [x,y], locked?, freeze?: [layer], thaw?: [layer], "
                                   "colors?: {layer: color | null}, plotStyles?: {layer: named plot style | null} (VP "
                                   "Plot Style, named plot style drawings)}",
                  .precondition = require_document,
                  .handler = viewport_set_api,
                  .edits_drawing = true},
      CommandSpec{.id = "viewport.lock",
                  .title = "Display Locked",
                  .argument_text = "{handle? (default: selected viewports, else the active one)} (locks them, or "
                                   "unlocks them when every one is locked)",
                  .precondition = require_document,
                  .handler = viewport_lock_api,
                  .edits_drawing = true},
      CommandSpec{.id = "vplayer",
                  .title = "Viewport Layer Freeze",
                  .argument_text = "{handle?, freeze?: [layer], thaw?: [layer], colors?: {layer: color (\"red\" | "
                                   "1..255 | \"r,g,b\") | null to clear}, plotStyles?: {layer: named plot style | null "
                                   "to clear}} (typed: option prompts)",
                  .factory = &new_command<VplayerCommand>,
                  .precondition = require_document,
                  .handler = viewport_set_api,
                  .edits_drawing = true},
      CommandSpec{.id = "pagesetup",
                  .title = "Page Setup Manager...",
                  .menu_path = {"File", "Page Setup Manager..."},
                  .argument_text =
                      "{layout?: current tab | \"Model\" (the Model tab's own page setup), device?: plotter name "
                      "(PLOTTERMANAGER) | \"None\", paper?: the device's paper | \"A4\"|\"A3\"|\"Letter\"|\"ANSI "
                      "B\"|…, width?, height? (mm), landscape?, margins?: [l,b,r,t] mm, lineweights?, plotArea?, "
                      "scale?, scaleToFit?, center?, offset?: [x,y] mm (plot offset; Model: from the printable area "
                      "or the paper per PLOTOFFSET), plotStyleTable?: "
                      "\"monochrome.ctb\"|\"grayscale.ctb\"|\"default.ctb\"|\"None\"|…, plotWithPlotStyles?: bool "
                      "(default true), scaleLineweights?: bool (layouts, default false), displayPlotStyles?: bool, "
                      "plotTransparency?: bool} → {layout, page, warning? (a table that can't be found)} | {setup: "
                      "named page setup, …the same settings (a model space setup: plotArea "
                      "extents|display|limits|window)} (Modify) → {name, model, page, warning?} | {apply: named page "
                      "setup, layout? (current tab; \"Model\" takes model space setups, layouts take layout setups) | "
                      "layouts?: [name | \"Model\"] | \"all\" (every layout), …settings then edit each} (Set Current) → "
                      "{layout, layouts, pageSetup, page, warning?}",
                  .precondition = require_document,
                  .handler = pagesetup_api,
                  .edits_drawing = true},
      CommandSpec{.shortcut = "Cmd+P",
                  .id = "plot",
                  .title = "Print...",
                  .menu_path = {"File", "Print..."},
                  .aliases = {"print"},
                  .argument_text =
                      "{path? (else returns base64 `data`), layout?: current|\"Model\", paper?, landscape?, fit?: "
                      "bool, scale?: number | \"1:50\", center?: bool (Model, default: its page setup's, centred), "
                      "offset?: [x,y] mm (Model when center is false, from the printable area or the paper per "
                      "PLOTOFFSET; layouts move the sheet; each within ±100000), lineweights?: bool (always on with "
                      "a plot style table), plotStyleTable?, plotWithPlotStyles?: bool, scaleLineweights?: bool, "
                      "plotTransparency?: bool (default: the page setup's; PLOTTRANSPARENCYOVERRIDE 0/2 overrides "
                      "it), plotArea?: extents|display|limits|window (Model) | layout, window?: [[x1,y1],[x2,y2]]} → "
                      "{path | data, bytes, layout, pages, warnings? (plot style tables that can't be found)} (typed "
                      "or from the menu: the Plot dialog). Unset options come from each sheet's page setup (the "
                      "Model tab's for model space)",
                  .precondition = require_document,
                  .handler = plot_entry_api},
      CommandSpec{.id = "exportpdf",
                  .title = "Export to PDF...",
                  .menu_path = {"File", "Export to PDF..."},
                  .argument_text = "{path? (else returns base64 `data`), layout?, paper?, landscape?, fit?, scale?, "
                                   "center?: bool (Model, default true), offset?: [x,y] mm (Model, when center is "
                                   "false; each within ±100000), lineweights?, plotTransparency?, plotArea?, window?} "
                                   "(as PLOT)",
                  .precondition = require_document,
                  .handler = exportpdf_entry_api},
      CommandSpec{.id = "pagesetup.new",
                  .title = "New Page Setup",
                  .argument_text = "{name, from?: layout | named page setup | \"None\" (default: the current layout's "
                                   "page setup; in the Model tab a model space setup), fromSetup?: bool (`from` is a "
                                   "named page setup, even one sharing a layout's name), model?: bool (a model space "
                                   "setup), …PAGESETUP settings} → {name, model, page}",
                  .precondition = require_document,
                  .handler = pagesetup_new_api,
                  .edits_drawing = true},
      CommandSpec{.id = "pagesetup.rename",
                  .title = "Rename Page Setup",
                  .argument_text = "{from, to} (the layouts and Model tab it is current for follow)",
                  .precondition = require_document,
                  .handler = pagesetup_rename_api,
                  .edits_drawing = true},
      CommandSpec{.id = "pagesetup.delete",
                  .title = "Delete Page Setup",
                  .argument_text = "{name} (the layouts and Model tab it was current for keep their settings)",
                  .precondition = require_document,
                  .handler = pagesetup_delete_api,
                  .edits_drawing = true},
      CommandSpec{.id = "pagesetup.list",
                  .title = "List Page Setups",
                  .argument_text =
                      "→ {setups: [{name, model, page}], model: {pageSetup}, layouts: [{name, pageSetup}]}",
                  .precondition = require_document,
                  .handler = pagesetup_list_api},
      CommandSpec{.id = "psetupin",
                  .title = "Import Page Setups",
                  .aliases = {"-psetupin"},
                  .argument_text =
                      "{path | data: base64 + name?: \"x.dwg\"} (DWG, DXF or DWT), names?: name | [name] (wildcards; "
                      "default \"*\"), exact?: bool (names are names, not wildcards), replace?: bool (redefine page "
                      "setups this drawing has; default false), list?: bool (only list the file's page setups) → "
                      "{imported, replaced, skipped, tables, cleared: setups that came without a table of the other "
                      "plot style kind than the drawing's, message} | {setups}",
                  .factory = new_page_setup_import_command,
                  .precondition = require_document,
                  .handler = psetupin_api,
                  .edits_drawing = true},
  };
}

// The plot style entries of this family: assigning plot styles and switching a drawing's
// plot style mode. The catalog joins them with the plot style manager's entries.
QUODRA_CATALOG_LIST std::vector<CommandSpec> plot_style_assignment_specs() {
  // Both entries pair a `factory`, for the prompted form their texts call typed, with a `handler`
  // for structured arguments, so a change in behaviour usually concerns two places. Both require a
  // document and are marked as editing, although `plotstyle` without a name only reports the
  // current style. The alternatives in the argument text, such as the default target mode of
  // `convertpstyles`, are plain description: nothing in this table enforces them, so they must be
  // kept in step with the handlers.
  return {
      CommandSpec{.id = "plotstyle",
                  .title = "Plot Style...",
                  .menu_path = {"Format", "Plot Style..."},
                  .argument_text =
                      "{name?: \"ByLayer\"|\"ByBlock\"|style name, handles?|handle? (default: the selection; nothing "
                      "selected sets the current plot style for new objects, CPLOTSTYLE)} (no name: reports the current "
                      "style, the plot style mode, the active named table and its styles; colour-dependent drawings "
                      "take no names) (typed: -PLOTSTYLE prompts [?/Current], or a style for the selected objects)",
                  .factory = &new_command_from_session<PlotStyleCommand>,
                  .precondition = require_document,
                  .handler = plotstyle_handler,
                  .edits_drawing = true},
      CommandSpec{.id = "convertpstyles",
                  .title = "Convert Plot Styles",
                  .argument_text =
                      "{to?: named|colorDependent (default: the other mode), table?: the named table to convert to "
                      "(required for named; CONVERTCTB makes one) | a colour-dependent table for the sheets "
                      "(colorDependent; default none), from?: the colour-dependent table whose colours pick each named "
                      "style (default: the current layout's, else the first layout's, else default.ctb)} (typed: asks "
                      "for the table, or to confirm)",
                  .factory = &new_command_from_session<ConvertPlotStylesCommand>,
                  .precondition = require_document,
                  .handler = convert_plot_styles,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
