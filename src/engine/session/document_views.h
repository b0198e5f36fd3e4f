// How the user looks at an open drawing beyond the stored view of each space: the
// floating viewport work goes through, the view that fits a box into the part of the
// canvas left visible, the view history of zoom-previous, the scale
// annotative objects get in the working space, and following the current layout when
// undo or redo swaps the drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/drawing.h"
#include "engine/session/session.h"
#include "engine/state/view_history.h"

namespace quodra::engine {

struct SnapViewContext;

/// The file path and the number of objects left out when a drawing was read; none for
/// a drawing without a path or with nothing left out.
std::optional<LeftOutMemo> left_out_memo(const doc::Drawing& drawing, const std::optional<std::string>& path);

/// The active viewport's handle and record, when it is a viewport of the current space
/// whose height and view height both exceed 1e-12.
std::optional<std::pair<doc::Handle, doc::Viewport>> active_viewport(const DocumentSlot& slot);
/// Whether work goes to model space: on the model tab, or through the active viewport.
bool in_model_space(const DocumentSlot& slot);

/// The stored view of the current space, mapped into model space through the active
/// viewport when there is one.
ViewState current_working_view(const DocumentSlot& slot);
/// The stored model-view twist in radians; 0 on layouts, through a viewport, in the
/// block editor or when the stored angle is not finite.
double current_view_twist(const DocumentSlot& slot);

/// The active viewport when work goes through it and its display is not locked (and it
/// has a width): the user navigates through it.
std::optional<doc::Viewport> navigable_viewport(const DocumentSlot& slot);
/// The share of the canvas height the drawing is seen in: all of it but the strip the
/// floating command line covers at its bottom (at least a quarter); 1 through a viewport
/// open to navigation, whose view has proportions of its own.
double visible_canvas_share(const Session& session, const DocumentSlot& slot);
/// The view of the whole canvas that shows `height` units of the view frame in its
/// visible share, centred there on `center` (in the view frame too).
ViewState view_in_visible_share(geom::Vec2 center, double height, double share);
/// The view (in drawing coordinates) that shows a box of the view frame, the world
/// turned by the twist, in the visible share of the canvas, the width counting as
/// `width_to_height` times its span, with a margin: added before the smallest height
/// counts with `margin_first` (a new document's first view), after it otherwise (a fit).
/// None when the box is empty or the view would not be finite.
std::optional<ViewState> fitted_box_view(const geom::Extents& box, double width_to_height, double twist,
                                         bool margin_first, double share);

/// Makes a window of the working space, as `current_working_view` gives it, the view of
/// the canvas: through an active viewport it becomes the viewport's own model view, or
/// moves the sheet when the viewport's display is locked; elsewhere it is the current
/// space's view. False when the result would not be finite.
bool set_current_view(DocumentSlot& slot, geom::Vec2 center, double height);

/// Applies a finite view of positive height and, when it differs from the current
/// view, appends that to the history. False when the view is refused.
bool zoom_to_view(DocumentSlot& slot, ViewHistory& history, ViewState view);

/// The scale annotative objects use where the user works: the active viewport's, none
/// on a paper layout, the current annotation scale in model space.
std::optional<double> working_space_scale(const DocumentSlot& slot);

/// Where object snap looks in the current space: through an active floating viewport,
/// model space clipped to the rectangle the viewport shows (no clip when its values give
/// no valid rectangle) without the viewport's frozen layers; otherwise the current
/// space (none: model space), unclipped, with every layer.
SnapViewContext current_view_context(const DocumentSlot& slot);

/// After undo or redo put another drawing in the slot: a renamed current layout is
/// followed by its tab order, a vanished one sends the slot back to model space.
void follow_current_layout(DocumentSlot& slot, const doc::Drawing& previous);

}  // namespace quodra::engine
