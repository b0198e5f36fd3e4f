// The view services the view commands build on: the twist of the model view, the
// view through an active viewport, recorded and unrecorded view changes, and fitting a
// box into the canvas.
#pragma once

#include <expected>

#include "engine/state/command_error.h"
#include "engine/state/view_history.h"
#include "geom/types.h"

namespace quodra::engine {

struct DocumentSlot;
struct Session;

/// The active viewport's model view when it is open to navigation (not display-locked,
/// of positive width), else the current view.
ViewState viewport_view_or_current(const DocumentSlot& slot);
/// Width over height of a viewport open to navigation, else the fallback.
double view_aspect(const DocumentSlot& slot, double fallback);
/// The canvas width over its height (the height counted as at least 1).
double canvas_aspect(const Session& session);
/// The share of the canvas height the drawing is seen in: all of it but the strip the
/// floating command line covers at its bottom (at least a quarter); 1 through a viewport
/// open to navigation, whose view has proportions of its own.
double visible_canvas_share(const Session& session, const DocumentSlot& slot);
/// The view of the whole canvas that shows `height` units of the view frame in its
/// visible share, centred there on `center` (in the view frame too).
ViewState view_in_visible_share(geom::Vec2 center, double height, double share);
/// Sets the view without touching the history; an unusable view is ignored.
void set_view_unrecorded(DocumentSlot& slot, ViewState view);
/// A user's view change, recorded in the history; false when the view was refused.
bool apply_view_request(DocumentSlot& slot, ViewState view);
/// Whether the inner box is proper and lies within the outer one, edges included; false
/// for any comparison with a value that is not a number.
bool extents_contains(const geom::Extents& outer, const geom::Extents& inner);
/// The box of the four corners turned by the angle.
geom::Extents rotated_box_extents(const geom::Extents& box, double angle);
/// The shown objects' box of the space being worked in.
std::expected<geom::Extents, CommandError> current_space_extents(const Session& session);
/// Shows a box of the view-aligned frame as large as the visible canvas allows; an empty
/// box changes nothing.
std::expected<void, CommandError> zoom_to_view_box(Session& session, const geom::Extents& box);
/// The same for a box in drawing coordinates, turned into the view frame first.
std::expected<void, CommandError> zoom_to_world_box(Session& session, const geom::Extents& box);

}  // namespace quodra::engine
