// Catalog list of the plotting family.
#include <nlohmann/json.hpp>

#include "engine/cmd/plot/pdfbook.h"
#include "engine/cmd/plot/plot_command.h"
#include "engine/cmd/plot/plot_family.h"
#include "engine/cmd/plot/plot_preview_call.h"
#include "engine/cmd/plot/plot_style_manager.h"
#include "engine/cmd/plot/plot_window.h"
#include "engine/cmd/plot/publish.h"
#include "engine/cmd/plot/plotter_manager.h"
#include "engine/cmd/plot/plotter_manager_command.h"
#include "engine/session/command_factory.h"
#include "engine/session/catalog.h"
#include "engine/session/operations.h"

namespace quodra::engine {

namespace {

// Fails on every call with a fixed message and touches neither the session nor the arguments,
// which is why both parameters are unnamed. Having a handler that explains itself lets the command
// stay in the catalog, so a caller learns what is missing instead of meeting an unknown name. The
// text names the kinds of content affected and has to change when one of them becomes available.
HandlerResult attach_not_available(Session&, const Json&) {
  return std::unexpected(CommandError::message(
      "ATTACH is not available yet: raster images and PDF/DWF/DGN underlays can't be shown yet"));
}

// Refuses in the same way, but the message also points to what works today: writing the drawing
// out with EXPORT or PUBLISH and sending the file. Those two names are plain text here, so
// renaming either command does not update the advice.
HandlerResult share_not_available(Session&, const Json&) {
  return std::unexpected(CommandError::message(
      "SHARE is not available yet: there is no online service to share through; EXPORT or PUBLISH the drawing and send "
      "the file"));
}

// Gives the plan-view limit as the reason, since orbiting has no meaning without a third dimension
// to turn the view in. It is also what the entry's aliases reach, so the message uses the full
// command name whichever word was entered.
HandlerResult orbit_not_available(Session&, const Json&) {
  return std::unexpected(CommandError::message("3DORBIT is not available yet: Quodra draws in 2D (plan view) only"));
}

// -PLOT by call is PLOT.
HandlerResult plot_typed_entry(Session& session, const Json& args) { return run_command_handler(session, "plot", args); }

}  // namespace

// The two plotter manager entries share one factory and one handler, so a change to either
// function shows under both names; only the undashed one has a menu place. They set no
// precondition, unlike `plotwindow`, because devices are managed apart from any drawing, while a
// plot window needs a document to lie in. The factory serves typed use and the handler serves
// calls with arguments. `argument_text` is free text that nothing here checks against the handler,
// so the two must be changed together.
QUODRA_CATALOG_LIST std::vector<CommandSpec> plotter_command_specs() {
  return {
      CommandSpec{.id = "plotwindow",
                  .title = "Plot Window",
                  .argument_text = "{p1: [x,y], p2: [x,y]} (typed: two corners): the window the Plot dialog's "
                                   "\"Window <\" plots, kept in the session",
                  .factory = &new_command<PlotWindowCommand>,
                  .precondition = require_document,
                  .handler = plotwindow_handler},
      CommandSpec{.id = "plottermanager",
                  .title = "Plotter Manager...",
                  .menu_path = {"File", "Plotter Manager..."},
                  .argument_text =
                      "{action?: list (default)|get|new|set|delete|load|save, name?: device, from?: device to copy "
                      "(new), output?: pdf|png|svg, description?, resolution?: dpi, orientation?: portrait|landscape, "
                      "defaultPaper?, paper?: {name, width, height (mm), margins?: [l,b,r,t] mm} (set: add or "
                      "replace), removePaper?: name (set), text? (load), path? (save: native only; without it returns "
                      "`text`)} (typed: option prompts). Desktop builds list the system's printers too (output "
                      "printer, system, default, toFile): PLOT {device: printer} prints on one, with `path` when it "
                      "writes files; they can be copied (new, from) but not changed",
                  .factory = &new_command<PlotterManagerCommand>,
                  .handler = plottermanager_handler},
      CommandSpec{.id = "-plottermanager",
                  .title = "Plotter Manager",
                  .argument_text = "as PLOTTERMANAGER (typed: option prompts)",
                  .factory = &new_command<PlotterManagerCommand>,
                  .handler = plottermanager_handler},
  };
}

// The typed -PLOT, kept with the plotter entries in the catalog.
QUODRA_CATALOG_LIST std::vector<CommandSpec> typed_plot_command_specs() {
  // Typed use starts the PLOT command object itself, while a call goes through `plot_typed_entry`,
  // which passes the arguments unchanged to whatever is registered as "plot" and returns its
  // result or error as it stands. The forwarding is by name, so an entry with the id "plot" must
  // exist in the catalog, and the name must stay without the dash: forwarding to "-plot" would
  // call itself without end.
  return {
      CommandSpec{.id = "-plot",
                  .title = "Plot",
                  .argument_text = "as PLOT (typed: the layout, the plot device and, for a file, its name)",
                  .factory = &new_command<PlotCommand>,
                  .precondition = require_document,
                  .handler = plot_typed_entry},
  };
}

// The plot style manager and the conversion of a colour-dependent table into a named one.
// The catalog joins them with the plot style assignment entries.
QUODRA_CATALOG_LIST std::vector<CommandSpec> plot_style_manager_specs() {
  // Neither entry has a factory, so everything they need must arrive in the arguments.
  // `edits_drawing` belongs to the command and not to an action, so `stylesmanager` carries it
  // even for `list` and `get`, which only read. Both require a document; `convertctb` also takes
  // its default table from the current layout. The fields of each entry are designated
  // initializers, which C++ accepts only in the order the struct declares them, so a new field has
  // to go in its declared place, for instance `edits_drawing` after `handler`.
  return {
      CommandSpec{.id = "stylesmanager",
                  .title = "Plot Style Manager...",
                  .menu_path = {"File", "Plot Styles..."},
                  .argument_text =
                      "{action?: list (default; reads the plot styles folder "
                      "again)|get|new|set|delete|rename|load|save, name?|table?: table (\"x.ctb\"/\"x.stb\"), kind?: "
                      "colorDependent|named (new), from?: table to copy (new; no name: a free \"new.ctb\", \"new.stb\" "
                      "or \"<from>-copy\"), description?, style?: {name, color?: \"#rrggbb\"|null, grayscale?, "
                      "screening?: 0-100, linetype?: name|null, lineweight?: mm|null, end?, join?, fill?, "
                      "description?, adaptive?, dither?, pen?: 0-32 (0 automatic), virtualPen?: 0-255} (set), styles?: "
                      "[style names]|\"all\" (set: `style`'s fields on each), scaleFactor?, applyScaleFactor?, "
                      "lineweights?: [mm], lineweightsInInches? (set), removeStyle?: name (set, named tables), to? "
                      "(rename; save under another name), path? (load/save: .ctb/.stb paths are binary, others JSON), "
                      "text?|data?: base64 (load), folder?: bool (save/load into the plot styles folder, delete from "
                      "it), format?: binary|json (save; without a path or folder, JSON `text` unless binary `data` is "
                      "asked for; into the folder, binary unless that form would lose a setting)}",
                  .precondition = require_document,
                  .handler = stylesmanager_handler,
                  .edits_drawing = true},
      CommandSpec{.id = "convertctb",
                  .title = "Convert Plot Style Table",
                  .argument_text = "{from?: colour-dependent table (default: the current layout's), name?: named "
                                   "table to make (default: a free \"<from>.stb\"), folder?: bool (also save it in the "
                                   "plot styles folder: binary unless that form would lose a setting)} → {name, styles, "
                                   "colors: style name per colour 1-255, format (with folder), …}",
                  .precondition = require_document,
                  .handler = convertctb_handler,
                  .edits_drawing = true},
  };
}

// The plot side of the exchange commands: the preview, publishing, sheet books and the
// three that are not available yet.
QUODRA_CATALOG_LIST std::vector<CommandSpec> plot_output_command_specs() {
  // All entries here require a document, even the three whose handlers only refuse. The defaults
  // quoted for `pdfbook`, 297 mm and 1 mm a unit, repeat constants in its handler, and its id is
  // also written into that handler's error texts, so each pair must change together. A `names`
  // list takes precedence over splitting the path at `^`. With "A^B.pdf" and three rows of frames,
  // the books are A, B and, as the names have run out, A_B-3.
  return {
      CommandSpec{.id = "preview",
                  .title = "Plot Preview",
                  .menu_path = {"File", "Plot Preview"},
                  .aliases = {"pre"},
                  .argument_text =
                      "{layout?: current|\"Model\", paper?, landscape?, fit?, scale?, center?, lineweights?, "
                      "plotStyleTable?, plotWithPlotStyles?, scaleLineweights?, plotTransparency?, width?: pixels "
                      "(default 1200)} → {data: base64 PNG, width, height, layout, paper}: the sheet as it plots "
                      "with its page setup (the Model tab's for model space) and plot style table",
                  .precondition = require_document,
                  .handler = preview_handler},
      CommandSpec{.id = "publish",
                  .title = "Batch Publish...",
                  .menu_path = {"File", "Batch Publish..."},
                  .argument_text =
                      "{path?: \"NAME.pdf\" (writes NAME-<sheet>.pdf per sheet; else returns base64 `data` per "
                      "sheet), layouts?: [name | \"Model\"] (default: Model if it has objects, then every layout in "
                      "tab order), pageSetup?: named page setup for every sheet of its kind (a layout setup: every "
                      "layout; a model space setup: Model), pageSetups?: {layout | \"Model\": named page setup} (this "
                      "publish only)} → {sheets: [{layout, bytes, path? | data}]}",
                  .precondition = require_document,
                  .handler = publish_handler},
      CommandSpec{.id = "pdfbook",
                  .title = "Sheet Books to PDF...",
                  .menu_path = {"File", "Sheet Books to PDF..."},
                  .aliases = {"printpdf", "pdfb"},
                  .argument_text =
                      "{path?: \"DIR/NAME^NAME2.pdf\" (default: the drawing's file; a `^` splits the name into one "
                      "book name per row of frames; else returns base64 `data` per book), names?: [book names], "
                      "frameHeight?: mm (default 297), unit?: mm per drawing unit (default 1)} → {books: [{name, "
                      "pages, bytes, path? | data}], skipped}: closed polylines of the frame height in model space "
                      "are sheet frames; each row (same lower edge, bottom to top) is one PDF, its frames left to "
                      "right one page each on the paper (ISO A-series, either orientation) they match",
                  .precondition = require_document,
                  .handler = sheet_books_api},
      CommandSpec{.id = "attach",
                  .title = "Attach",
                  .argument_text = "not available yet",
                  .precondition = require_document,
                  .handler = attach_not_available},
      CommandSpec{.id = "share",
                  .title = "Share",
                  .argument_text = "not available yet",
                  .precondition = require_document,
                  .handler = share_not_available},
      // Offered, so that typing it explains why orbiting is not there.
      CommandSpec{.id = "3dorbit",
                  .title = "Orbit",
                  .aliases = {"3do", "orbit"},
                  .argument_text = "not available yet",
                  .precondition = require_document,
                  .handler = orbit_not_available},
  };
}

}  // namespace quodra::engine
