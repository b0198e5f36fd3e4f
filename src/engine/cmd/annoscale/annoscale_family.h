// The catalog list of the annotation scale family (the scale list, the scales of
// annotative objects, the visibility of annotative objects), joined with the other
// families' in the catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> annotation_scale_command_specs();

}  // namespace quodra::engine
