// What the canvas asks of the session for its pointer input: selection by a click or by
// a window or crossing rectangle, the objects under the cursor, panning by a pointer
// movement, the vertical drag of realtime zoom and the drawing's angle base.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/handle.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;
struct TrackingPath;

/// Whether a click on the canvas selects objects now (rather than giving a point): no
/// window corner waits; with no command running (and no point request of a routine);
/// with a command, only at an object-selection prompt outside a selection mode.
bool canvas_click_selects(Session& session);

/// A press that may start a drag window: with PICKDRAG on and a finite point, and while
/// a command runs only at an object-selection prompt, the point becomes the first
/// corner. False and nothing changed otherwise.
bool begin_window_corner(Session& session, double x, double y);

/// A click, or the release of a drag window, with no command running. Without a first
/// corner: the object under the point is clicked, or empty space opens a window there.
/// With one: the window closes — a crossing when the second corner lies left of the
/// first on the screen, a window otherwise — and the found objects (with their groups)
/// are selected by the PICKADD rules. `remove` is the Shift key.
std::expected<void, CommandError> finish_window_selection(Session& session, double x, double y, bool remove);

/// Selects the found objects (with their groups) by the PICKADD rules: with PICKADD on a
/// plain click adds, a click with `remove` takes out; with it off a plain click replaces
/// and one with `remove` adds.
void click_select_objects(Session& session, std::vector<doc::Handle> found, bool remove);
/// The same for the one object a click found.
void click_select_object(Session& session, doc::Handle handle, bool remove);

/// One object clicked by its handle (not by a point). Nothing happens for an object
/// outside model space and the layouts' paper spaces. With no command running it is
/// selected by the PICKADD rules (`remove` is the Shift key); with one, the object and
/// the groups it belongs to go to the command as one handles input.
std::expected<void, CommandError> click_object(Session& session, doc::Handle handle, bool remove);

/// Whether an object may be picked now, by selection cycling: a drawing is open, no
/// window corner waits, and either no command runs and no request is pending, or the
/// running command's prompt takes an object pick outside a selection mode.
bool selection_pick_allowed(Session& session);

/// The objects under the point within the pick aperture in the current space, the
/// preferred one first; empty unless a pick is allowed now.
std::vector<doc::Handle> cycling_candidates(Session& session, double x, double y);

/// Hands the object chosen from the selection-cycling list to the running command. At
/// a prompt that takes points but is no object selection and takes no point modifiers,
/// it goes as a point (the given one, else a point of the object) at which the
/// command's own pick finds exactly this object; otherwise as that one object.
std::expected<void, CommandError> choose_cycled_object(Session& session, doc::Handle handle,
                                                       std::optional<geom::Vec2> point);

/// Moves the view by a pointer movement in canvas points: the drawing follows the
/// pointer. Ignored for non-finite movements.
std::expected<void, CommandError> pan_view_by_pixels(Session& session, double dx, double dy);

/// The realtime zoom drag: only in ZOOM's realtime mode; dragging up by half the
/// canvas height halves the view height.
std::expected<void, CommandError> realtime_zoom_drag(Session& session, double dy);

/// True in PAN's realtime mode and in ZOOM's, recognised from the running command.
bool realtime_pan_mode(Session& session);
bool realtime_zoom_mode(Session& session);

/// What the cursor tooltip shows for one tracking path: the direction and distance of
/// the cursor from the path's start in the drawing's units, and the path's label.
struct TrackingTooltipText {
  std::string angle;
  std::string distance;
  std::string label;
  friend bool operator==(const TrackingTooltipText&, const TrackingTooltipText&) = default;
};
/// One entry per tracking path, in order. Angles count from ANGBASE, except that a
/// "Relative Polar" path starting at the end of the last segment counts from that
/// segment's direction. Empty without a current drawing.
std::vector<TrackingTooltipText> tracking_tooltip_texts(const Session& session, std::span<const TrackingPath> markers,
                                                        geom::Vec2 cursor);

/// The drawing's ANGBASE in degrees: a number as it is, a text read as a number, 0 for
/// anything else or without a drawing.
double angbase_value(const Session& session);

}  // namespace quodra::engine
