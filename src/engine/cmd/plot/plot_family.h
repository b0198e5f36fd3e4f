// The catalog list of the plotting family (plot devices and the plotter manager),
// joined with the other families' in the catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> plotter_command_specs();       // plotwindow, plottermanager, -plottermanager
std::vector<CommandSpec> typed_plot_command_specs();    // -plot
std::vector<CommandSpec> plot_style_manager_specs();    // stylesmanager, convertctb
std::vector<CommandSpec> plot_output_command_specs();  // preview, publish, pdfbook, attach, share, 3dorbit

}  // namespace quodra::engine
