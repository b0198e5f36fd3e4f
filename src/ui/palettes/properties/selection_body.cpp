/*
 * Draws the property rows for the current selection. The entry point bundles the application,
 * document, drawing, selection and edit slots into one record that it hands to each group of rows:
 * the general ones first, then those that depend on what is selected. Committed values go into the
 * slots as parameters naming the selected handles; the general rows share a single slot, so a
 * later commit in the same frame replaces an earlier one.
 */
#include "ui/palettes/properties/selection_body.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include <nlohmann/json.hpp>

#include "doc/color_names.h"
#include "engine/plotting/plot_style_names.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/palettes/properties/picker_lists.h"
#include "ui/palettes/properties/row_contents.h"
#include "ui/palettes/properties/row_frame.h"
#include "ui/palettes/properties/row_refusal.h"
#include "ui/palettes/properties/row_widgets.h"
#include "ui/palettes/properties/value_editors.h"
#include "ui/menus/popup_lists.h"
#include "ui/pickers/colour_picker.h"
#include "ui/pickers/property_pickers.h"

namespace quodra::ui {

namespace {

// "*VARIES*", "ByLayer" and "ByBlock" translated, other values as they are.
std::string translated_value(std::string_view text) {
  // Only these three words are translated; a name from the drawing, such as a linetype called
  // "Dashed", has to appear exactly as stored.
  return text == kVaries || text == "ByLayer" || text == "ByBlock" ? std::string(tr(text)) : std::string(text);
}

// The colour field: the shared colour or "*VARIES*", with a swatch of what every object
// shows on screen (none when they show different colours); a pick sets the colour by
// its display name on every selected object.
void color_row(const SelectionRows& rows) {
  const std::span<const std::string> handles = rows.selection.handle_texts;
  const std::uint32_t id = row_widget_id("properties_color", handles);
  const float width = std::max(ImGui::GetContentRegionAvail().x - kValueBoxInset, 0.0f);
  const CommonColor& common = rows.selection.color;
  const std::string name = common.color ? doc::color_display_name(*common.color) : std::string(kVaries);
  // ByLayer merely fills the argument when the objects differ in colour; the name shown is still
  // the "*VARIES*" text.
  const std::optional<doc::Color> picked = color_swatch_combo(
      std::to_string(id), common.color.value_or(doc::Color::by_layer()), common.swatch, name, true, width);
  // This has to follow the combo directly, since it reports the toolkit's last item.
  observe_row_widget(name, "value");
  if (picked) rows.slots.object_params = handles_params(handles, "color", doc::color_display_name(*picked));
}

}  // namespace

// The editors capture locals by reference, which works because property_row runs each one before
// it returns.
void show_general_rows(const SelectionRows& rows) {
  const Palette pal = theme_palette();
  const Rgba label = pal[palette_index::kSecondaryText];
  const SelectionSummary& s = rows.selection;
  const std::span<const std::string> handles = s.handle_texts;
  std::optional<base::JsonValue>& slot = rows.slots.object_params;
  section_band("General");
  property_row("Color", label, [&](std::uint32_t) { color_row(rows); });
  property_row("Layer", label, [&](std::uint32_t) {
    const std::vector<std::string> layers = names_of(rows.drawing.layers);
    menu_button("layer", s.layer,
                [&] { properties_layer_menu_scroll([&] { palette_layer_menu(layers, s.handle_texts, slot); }); });
  });
  property_row("Linetype", label, [&](std::uint32_t) {
    const std::vector<std::string> linetypes = names_of(rows.drawing.linetypes);
    menu_button("linetype", translated_value(s.linetype), [&] { linetype_list(handles, linetypes, slot); });
  });
  property_row("Linetype scale", label, [&](std::uint32_t) {
    // The id salt "lts" differs from the JSON key, so the row fills the slot itself: committing
    // 0.5 gives {"handles": [...], "ltscale": 0.5}. Zero and negative numbers are not held back
    // here, as positive_only keeps its default of false.
    if (std::optional<double> v = number_value_field(row_widget_id("lts", handles), s.ltscale, rows.slots.invalid_text))
      slot = handles_params(handles, "ltscale", number_or_null(*v));
  });
  property_row("Plot style", label, [&](std::uint32_t) {
    const std::optional<std::vector<std::string>> styles =
        engine::available_plot_style_names(rows.drawing, rows.document.current_layout);
    // An absent list means a read-only "ByColor"; an empty list would still get its menu button.
    if (!styles) return read_only_value("ByColor");
    menu_button("plot_style", translated_value(s.plot_style), [&] { plot_style_list(handles, *styles, slot); });
  });
  property_row("Lineweight", label, [&](std::uint32_t) {
    // "Default" is a lineweight name of its own, translated like ByLayer and ByBlock.
    const std::string caption = s.lineweight == "Default" ? std::string(tr("Default")) : translated_value(s.lineweight);
    menu_button("lineweight", caption, [&] { lineweight_list(handles, slot); });
  });
  property_row("Transparency", label, [&](std::uint32_t) {
    menu_button("transparency", translated_value(s.transparency),
                [&] { transparency_list(handles, s.transparency, slot); });
  });
}

void show_selection_rows(AppState& app, const engine::DocumentSlot& document, const SelectionSummary& selection,
                         PropertyEditSlots& slots) {
  // This check must come first, because found.front() below needs at least one object. The drawing
  // pointer is dereferenced without a test, so a selection that gets past here must carry one.
  if (!selection.first_found || selection.found.empty()) return;
  const doc::Drawing& drawing = *selection.drawing;
  const SelectionRows rows{app,          document, drawing, selection, *selection.found.front(), length_units(drawing),
                           engine::angle_settings(drawing.header), slots};
  show_general_rows(rows);
  // Called on its own line because it draws as well as answers: placed after the size test in the
  // condition below, it would be skipped for a selection of several objects.
  const bool described = show_described_groups(rows);
  // The count is of handles, not of objects found: with three handles of which one is found, no
  // geometry rows appear.
  if (selection.handles.size() == 1 && !described) show_geometry_rows(rows);
  // This looks at the reference object alone, whereas the viewport and attdef rows depend on flags
  // for the whole selection.
  if (rows.reference.kind.is<doc::Insert>()) show_custom_rows(rows);
  if (selection.all_viewports) show_viewport_rows(rows);
  if (selection.all_attdefs) show_attdef_rows(rows);
}

}  // namespace quodra::ui
