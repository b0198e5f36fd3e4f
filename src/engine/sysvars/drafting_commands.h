// The catalog entries of the drafting aids: the ten toggles, isometric drafting and its
// planes, object snap modes and the drafting-settings values.
#pragma once

#include <vector>

#include "engine/session/catalog.h"

namespace quodra::engine {

/// ortho, grid, snap, polar, otrack, dynmode, lwdisplay, isodraft, isoplane,
/// transparencydisplay, qpmode, selectioncycling, osnap and dsettings, in that order;
/// setvar, getvar and sysvars follow them in the catalog.
std::vector<CommandSpec> drafting_toggle_command_specs();

}  // namespace quodra::engine
