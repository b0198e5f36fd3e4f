// Whether an entity is shown (queries by point or area look at nothing else), and the
// laid-out box of a text, which picking, selection and the index's envelopes share.
#pragma once

#include <array>
#include <optional>

#include "doc/anno_scales.h"
#include "doc/extents/extents.h"
#include "geom/types.h"

namespace quodra::engine {

/// Visible, on a layer that is on and thawed (a missing layer counts as shown), and
/// not hidden by the drawing.
using doc::entity_is_shown;

/// A layout's overall viewport (id 1) stands for the sheet itself: it is kept and
/// written with the layout, but no pick, window, fence or ALL selects it.
bool is_sheet_viewport(const doc::Entity& entity);

/// Shown, and not the sheet's own viewport: what picking and area selection may find.
bool entity_is_selectable(const doc::Drawing& drawing, const doc::Entity& entity);

/// The four corners of a Text's or MText's laid-out frame in drawing coordinates,
/// counter-clockwise from the lower left of the text's own frame; none for other kinds,
/// blank texts and frames that are not finite. An annotative text of a space has the
/// frame it is drawn with at the current annotation scale (none where it is hidden);
/// a block member's is its own.
std::optional<std::array<geom::Vec2, 4>> text_box_corners_at_scale(const doc::Drawing& drawing, const doc::Entity& entity);
/// The frame as the given display shows it: none where it is hidden, the copy at the
/// scale where it is scaled, the text as stored otherwise.
std::optional<std::array<geom::Vec2, 4>> text_box_corners(const doc::Drawing& drawing, const doc::Entity& entity,
                                                          const doc::AnnoVisibility& shown);
/// The same frame of a model-space text as a floating viewport shows it, `scale` paper
/// units a model unit: an annotative text takes the viewport's scale.
std::optional<std::array<geom::Vec2, 4>> text_box_corners_in_viewport(const doc::Drawing& drawing,
                                                                      const doc::Entity& entity, double scale);

}  // namespace quodra::engine
