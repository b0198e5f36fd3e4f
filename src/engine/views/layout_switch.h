// Making the Model tab or a paper layout the space a document shows.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

/// Switches to {name} ("Model", any letter case, or a layout name; "Model" when absent):
/// the active viewport and the selection are cleared, a first visit to a layout shows
/// its whole sheet, and the canvas is told to rebuild.
HandlerResult set_current_layout(Session& session, const Json& args);

}  // namespace quodra::engine
