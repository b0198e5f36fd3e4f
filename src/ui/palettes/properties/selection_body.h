// The palette's body while objects are selected: the General rows every object has, then
// the sections that depend on what is selected (described groups, geometry, custom
// properties of dynamic blocks, viewports, attribute definitions), each one call.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "ui/palettes/properties/palette_records.h"
#include "ui/palettes/properties/selection_summary.h"

namespace quodra::ui {

struct AppState;

/// What the rows of a selection borrow for one frame.
struct SelectionRows {
  AppState& app;
  const engine::DocumentSlot& document;
  const doc::Drawing& drawing;
  const SelectionSummary& selection;  ///< found objects, groups and shared texts
  const doc::Entity& reference;       ///< the first selected object
  LengthUnits units;
  engine::AngleSettings angles;
  PropertyEditSlots& slots;
};

/// The body: General, then the sections below in this order. Draws nothing when the
/// first selected handle is not found.
void show_selection_rows(AppState& app, const engine::DocumentSlot& document, const SelectionSummary& selection,
                         PropertyEditSlots& slots);

/// The General band and its seven rows, each filling the object parameters.
void show_general_rows(const SelectionRows& rows);

// The sections after General. Each draws its own band(s) and rows and fills its slot.
/// The described groups other than "General"; true when it drew any.
bool show_described_groups(const SelectionRows& rows);
/// Drawn for exactly one selected object when no described group was drawn.
void show_geometry_rows(const SelectionRows& rows);
/// The custom properties of a dynamic block reference (the reference is an Insert).
void show_custom_rows(const SelectionRows& rows);
/// Drawn when every selected object is a viewport.
void show_viewport_rows(const SelectionRows& rows);
/// Drawn when every selected object is an attribute definition.
void show_attdef_rows(const SelectionRows& rows);

}  // namespace quodra::ui
