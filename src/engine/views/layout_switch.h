// Making the Model tab or a paper layout the space a document shows.
#pragma once

#include <expected>
#include <string>

#include "engine/session/catalog.h"

namespace quodra::engine {

/// Switches to {name} ("Model", any letter case, or a layout name; "Model" when absent):
/// the active viewport and the selection are cleared, a first visit to a layout shows
/// its whole sheet, a layout waiting for its first viewport gets it, and the canvas is
/// told to rebuild.
HandlerResult set_current_layout(Session& session, const Json& args);

/// The same as a step of its own: when the switch made a first viewport (the drawing
/// changed), it is one undo step "Layout Viewport", unless a command or a LISP routine
/// is running, which records its own.
HandlerResult set_current_layout_undoable(Session& session, const Json& args);

/// Gives a layout on the document's waiting list its first floating viewport over the
/// printable area and takes it off the list; a layout not on the list, or one that
/// already holds a floating viewport, is left as it is.
std::expected<void, CommandError> first_visit_viewport(Session& session, const std::string& name);

/// Makes one floating viewport over a layout's printable area. Floating viewports
/// belong to the layout commands above the core, which install it at start.
using FirstViewportMaker = std::expected<void, CommandError> (*)(Session& session, const std::string& layout);
void install_first_viewport_maker(FirstViewportMaker maker);

}  // namespace quodra::engine
