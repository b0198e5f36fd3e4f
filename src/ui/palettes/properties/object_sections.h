// The sections of the properties palette below General for a selection: the described
// groups, the one object's Geometry with a dynamic block's Custom rows, the viewports'
// Misc and the attribute definitions' Text and Misc. Each section is one call the
// palette's body makes; the edits land in the slots the palette runs after the body.
#pragma once

#include <optional>
#include <string>

#include <imgui.h>

#include "base/json_value.h"
#include "ui/palettes/properties/described_view.h"
#include "ui/palettes/properties/object_rows.h"

namespace quodra::ui {

struct AppState;

/// What the sections hand back in one frame; every slot starts empty and the last edit
/// of the frame into a slot wins. The row ids say which row wrote a slot, so that a
/// refusal of its command can be shown under that row.
struct ObjectRowSlots {
  std::optional<base::JsonValue> object;     ///< `properties.set`
  std::optional<base::JsonValue> attribute;  ///< `properties.set`
  std::optional<base::JsonValue> viewport;   ///< `viewport.set`
  std::optional<base::JsonValue> dynamic;    ///< `blocks.reference.set`
  std::optional<DescribedEdit> described;    ///< `properties.set`
  std::optional<std::string> invalid_text;   ///< typed text that is no number or distance
  ImGuiID object_row = 0, attribute_row = 0, viewport_row = 0, dynamic_row = 0;
};

/// Draws a section's band and rows; an edit fills the section's slot.
void show_row_section(const RowSection& section, const ObjectRowContext& context, ObjectRowSlots& slots);

/// The described groups of the selection; false when none but General was drawn.
bool show_described_rows(AppState& app, ObjectRowSlots& slots);
/// "Geometry" of the one selected object, then "Custom" for a dynamic block reference;
/// nothing unless exactly one object is selected.
void show_geometry_rows(AppState& app, ObjectRowSlots& slots);
/// "Misc" when every selected object is a layout viewport.
void show_viewport_rows(AppState& app, ObjectRowSlots& slots);
/// "Text" and "Misc" when every selected object is an attribute definition.
void show_attdef_rows(AppState& app, ObjectRowSlots& slots);

/// The sections in the palette's order: described groups; Geometry (and Custom) only
/// when no described group was drawn; viewports; attribute definitions.
void show_object_sections(AppState& app, ObjectRowSlots& slots);

/// The custom properties of a dynamic block reference in the current drawing, worked out
/// again only when the document changed or another reference is asked for.
std::optional<doc::DynamicBlockProperties> dynamic_block_custom_values(const AppState& app, doc::Handle reference);

/// Runs the frame's edits after the sections were drawn, in this order: the object slot
/// (a "rotation" in degrees from the drawing's zero direction and in its sense turned
/// into an absolute angle first), the attribute, viewport and described slots, the report
/// of text that is no number, the dynamic slot. A refusal, or a value no selected object
/// takes, shows under the row that made the edit; the attribute and viewport refusals and
/// described values nothing takes also go to the command-line history.
void apply_object_row_edits(AppState& app, ObjectRowSlots& slots);

/// Keeps a command's refusal to be shown under the row `row` until that row commits again.
void note_row_refusal(ImGuiID row, std::string message);
/// What shows under the row now; none when nothing does.
std::optional<std::string> row_note(ImGuiID row);

}  // namespace quodra::ui
