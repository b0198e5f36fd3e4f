// Catalog list of the plotting family.
#include <nlohmann/json.hpp>

#include "engine/cmd/plot/plot_family.h"
#include "engine/cmd/plot/plotter_manager.h"
#include "engine/cmd/plot/plotter_manager_command.h"
#include "engine/helpers/command_factory.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

std::vector<CommandSpec> plotter_command_specs() {
  return {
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
                  .handler = plottermanager_api},
      CommandSpec{.id = "-plottermanager",
                  .title = "Plotter Manager",
                  .argument_text = "as PLOTTERMANAGER (typed: option prompts)",
                  .factory = &new_command<PlotterManagerCommand>,
                  .handler = plottermanager_api},
  };
}

}  // namespace quodra::engine
