// The view services the view commands build on: the view through an active viewport,
// recorded and unrecorded view changes, and fitting a box or the shown objects into the
// canvas.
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
/// Sets the view without touching the history; an unusable view is ignored.
void set_view_unrecorded(DocumentSlot& slot, ViewState view);
/// A user's view change, recorded in the history; false when the view was refused.
bool apply_view_request(DocumentSlot& slot, ViewState view);
/// The shown objects' box of the space being worked in.
std::expected<geom::Extents, CommandError> current_space_extents(const Session& session);
/// Shows a box of the view-aligned frame as large as the visible canvas allows; an empty
/// box changes nothing.
std::expected<void, CommandError> zoom_to_view_box(Session& session, const geom::Extents& box);
/// The same for a box in drawing coordinates, turned into the view frame first.
std::expected<void, CommandError> zoom_to_world_box(Session& session, const geom::Extents& box);
/// Fits the current view to the shown objects of the current space (the limits when
/// there are none), keeping the old view in the history.
std::expected<void, CommandError> zoom_extents_view(Session& session);

}  // namespace quodra::engine
