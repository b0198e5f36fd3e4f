// The catalog list of the layout family: layouts, floating viewports, clipping and
// model space through a viewport, joined in the catalog's fixed order
// (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> layout_command_specs();
/// Hands the core the making of a layout's first viewport (engine/views/layout_switch.h).
void install_layout_hooks();

}  // namespace quodra::engine
