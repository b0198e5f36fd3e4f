// What makes a dock workspace usable by the program, beyond the model's own soundness:
// the document view is always in the main tree, alone in its tab group, never floating,
// collapsed or in a dock column, and no closed panel would come back over it. Beside it
// the default workspace of the ribbon kind.
#pragma once

#include <optional>
#include <string>

#include "dock/workspace.h"

namespace quodra::dock {

/// None when usable, else the first problem's message.
std::optional<std::string> check_dock_workspace(const Workspace& w);

/// The document view alone, with the tool sets and both palettes closed where the
/// ribbon's arrangement keeps them, so that opening them brings them back there.
Workspace default_ribbon_workspace();

}  // namespace quodra::dock
