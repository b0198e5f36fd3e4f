/*
 * Draws each row from the drawing's header on every call and changes the drawing only indirectly:
 * a committed edit becomes a command name with JSON parameters in `slots.pending_command`.
 * show_current_rows is the entry point; it lays the rows out in order and hands each one's content
 * to a small function that reads a variable, shows it and reports a change. The slot holds a
 * single command, so a later write in the same pass replaces an earlier one. Block rows take one
 * more step: they fill a local slot, and block_rows adds the block's name before passing the
 * result on. The functions that read header values map missing or odd ones to something
 * displayable, so the rows need no error path.
 */
#include "ui/palettes/properties/current_rows.h"

#include <imgui.h>

#include <algorithm>

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/plot_style_lookup.h"
#include "engine/plotting/plot_style_names.h"
#include "engine/plotting/plot_style_warnings.h"
#include "engine/session/block_editor_state.h"
#include "ui/look/interface_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/palettes/properties/common_values.h"
#include "ui/palettes/properties/picker_lists.h"
#include "ui/palettes/properties/row_contents.h"
#include "ui/palettes/properties/row_frame.h"
#include "ui/palettes/properties/row_widgets.h"
#include "ui/palettes/properties/value_editors.h"

namespace quodra::ui {

// The position in this array is the stored units code, so reordering or inserting a name would
// change the meaning of codes already in drawings; "Millimeters" at position 4 is written as 4.
// The names also serve as keys for tr(). The extern declaration in the header gives this const
// array external linkage.
const std::array<std::string_view, 25> INSUNITS_NAMES = {
    "Unitless",     "Inches",         "Feet",           "Miles",       "Millimeters",        "Centimeters",
    "Meters",       "Kilometers",     "Microinches",    "Mils",        "Yards",              "Angstroms",
    "Nanometers",   "Microns",        "Decimeters",     "Decameters",  "Hectometers",        "Gigameters",
    "Astronomical Units", "Light Years", "Parsecs",     "US Survey Feet", "US Survey Inch",  "US Survey Yard",
    "US Survey Mile"};

namespace {

using nlohmann::json;

// A text-valued current setting; "fallback" when missing or not a text.
std::string current_text(const doc::HeaderMap& header, std::string_view name, std::string_view fallback) {
  return doc::header_text_or(header, name, fallback);
}

// Overwrites whatever command the slot already holds. The parameters are taken by value and moved
// in, so callers can build them in place.
void set_pending(PropertyEditSlots& slots, std::string_view id, json params) {
  slots.pending_command = CommandCall{std::string(id), std::move(params)};
}

// A style row's picker: the current name (the fallback when unset) over the table's
// names; any choice, also the current one, writes the command.
void style_picker(const doc::HeaderMap& header, std::string_view variable, const std::vector<std::string>& names,
                  PropertyEditSlots& slots, std::string_view command, bool with_current) {
  const std::string current = current_text(header, variable, "Standard");
  // The variable's name doubles as the button's identifier, which keeps the style rows apart
  // without a separate salt.
  if (std::optional<std::string> chosen = picker_button(variable, current, names)) {
    json params{{"name", *chosen}};
    // Only the commands that are told explicitly to make the style current get this key. Picking
    // "Standard" for CTABLESTYLE sends {"name": "Standard", "current": true}, while TEXTSTYLE
    // sends the name alone.
    if (with_current) params["current"] = true;
    set_pending(slots, command, std::move(params));
  }
}

// A number field over a system variable: a parsed commit runs setvar with the number.
void setvar_number_field(std::string_view variable, std::string_view salt, const std::string& shown,
                         PropertyEditSlots& slots) {
  // The handle list in the identifier is empty because no object is selected, so the salt alone
  // must tell one number field from another.
  if (std::optional<double> v = number_value_field(row_widget_id(salt, {}), shown, slots.invalid_text))
    set_pending(slots, "setvar", json{{"name", variable}, {"value", number_or_null(*v)}});
}

// Each block content replaces the slot with an object holding only its own key.
void put_block_flag(std::optional<base::JsonValue>& block_slot, std::string_view key, bool value) {
  // The key is used twice, as the button's identifier and as the JSON key, so it has to match the
  // parameter name the command expects. A single pair that starts with a string makes the JSON
  // library build an object, such as {"annotative": true}, and not an array.
  if (std::optional<bool> chosen = yes_no_button(key, value)) block_slot = json{{std::string(key), *chosen}};
}

// Shows one block's properties and merges a change into a blocks.properties.set command. The
// definition is looked up in the open drawing first, then in the Block Editor's parent drawing,
// and if neither has it a new definition with that name supplies the values to show.
void block_rows(const engine::DocumentSlot& document, const doc::Drawing& drawing, const std::string& name,
                PropertyEditSlots& slots) {
  doc::SharedBlock found = doc::block_by_name(drawing, name);
  if (!found)
    if (std::shared_ptr<const engine::BlockEditorState> state = engine::block_editor_state(document);
        state && state->parent.drawing)
      found = doc::block_by_name(*state->parent.drawing, name);
  const doc::BlockDefinition block = found ? *found : doc::new_block_definition(name);
  const Rgba label = theme_palette()[palette_index::kSecondaryText];
  // Starts empty on each call, so it stays empty unless one of the rows below commits a change. If
  // two rows did so in the same pass, the later one would win, since each replaces the whole
  // object.
  std::optional<base::JsonValue> block_slot;
  section_band("Block");
  property_row("Name", label, [&](std::uint32_t) { read_only_value(block.name); });
  property_row("Description", label, [&](std::uint32_t) { block_description_field(block, block_slot); });
  property_row("Units", label, [&](std::uint32_t) { block_units_picker(block, block_slot); });
  property_row("Annotative", label, [&](std::uint32_t) { block_annotative_choice(block, block_slot); });
  property_row("Allow exploding", label, [&](std::uint32_t) { block_explodable_choice(block, block_slot); });
  property_row("Scale uniformly", label, [&](std::uint32_t) { block_scale_uniformly_choice(block, block_slot); });
  // Relies on property_row having run its callback before returning, as the slot is filled inside
  // those callbacks. The object test matters because assigning by string key to a JSON array or
  // number would throw.
  if (block_slot && block_slot->get().is_object()) {
    json params = block_slot->get();
    // The row contents know only their own key, so the target is added here: {"units": 4} for a
    // block called Door becomes {"name": "Door", "units": 4}.
    params["name"] = block.name;
    set_pending(slots, "blocks.properties.set", std::move(params));
  }
  // Opens the band under which show_current_rows puts its own rows. It is drawn only after a block
  // section, to separate the two.
  section_band("General");
}

}  // namespace

void block_description_field(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot) {
  // The block's name is part of the identifier, so an edit begun on one block never
  // shows for another.
  if (std::optional<std::string> t = text_value_field(row_widget_id("block_description", {}, block.name),
                                                      block.description))
    block_slot = json{{"description", *t}};
}

// Works on translated names throughout: the picker returns the chosen text, and its position in
// the same translated list gives the code. Choosing the entry for "Meters" finds position 6 and
// writes {"units": 6}. The search stops at the first match, so the translations have to differ
// from one another.
void block_units_picker(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot) {
  std::vector<std::string> units;
  for (std::string_view u : INSUNITS_NAMES) units.emplace_back(tr(u));
  // A code past the end of the list is only displayed as the first entry; the stored value stays
  // as it is until the user picks something. Code 4 shows the millimetre entry, code 30 the
  // unitless one.
  const std::string current = block.units < units.size() ? units[block.units] : units.front();
  // The block's units are stored as their code, which the list's position gives.
  if (std::optional<std::string> chosen = picker_button("units", current, units))
    if (auto at = std::find(units.begin(), units.end(), *chosen); at != units.end())
      block_slot = json{{"units", static_cast<std::int64_t>(at - units.begin())}};
}

void block_annotative_choice(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot) {
  put_block_flag(block_slot, "annotative", block.annotative);
}

void block_explodable_choice(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot) {
  put_block_flag(block_slot, "explodable", block.explodable);
}

// The key follows the command's parameter spelling, which differs from the field name in the
// definition.
void block_scale_uniformly_choice(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot) {
  put_block_flag(block_slot, "scaleUniformly", block.scale_uniformly);
}

// The scale is a ratio, so it is shown with four decimals and not through the drawing's length
// units, unlike thickness and text height.
void current_ltscale_field(const doc::HeaderMap& header, PropertyEditSlots& slots) {
  setvar_number_field("CELTSCALE", "cur_celtscale", four_decimals(current_real(header, "CELTSCALE", 1.0)), slots);
}

// Differs from the pickers that return a text: the list is given the command slot itself and
// writes the command there.
void current_lineweight_menu(const doc::HeaderMap& header, PropertyEditSlots& slots) {
  const std::string caption(tr(doc::lineweight_display_name(current_lineweight(header))));
  menu_button("cur_lineweight", caption, [&] { current_lineweight_list(slots.pending_command); });
}

void current_transparency_value() { not_available_row("ByLayer"); }

// The text is formatted in the drawing's length units, but what setvar receives is the parsed
// number, not that text.
void current_thickness_field(const doc::HeaderMap& header, const LengthUnits& units, PropertyEditSlots& slots) {
  setvar_number_field("THICKNESS", "cur_thickness", format_length(units, current_real(header, "THICKNESS", 0.0)),
                      slots);
}

void current_annotation_scale_value() { not_available_row("1:1"); }

void current_text_height_field(const doc::HeaderMap& header, const LengthUnits& units, PropertyEditSlots& slots) {
  setvar_number_field("TEXTSIZE", "cur_textsize", format_length(units, current_real(header, "TEXTSIZE", 0.2)),
                      slots);
}

void current_text_style_picker(const doc::HeaderMap& header, const std::vector<std::string>& names,
                               PropertyEditSlots& slots) {
  style_picker(header, "TEXTSTYLE", names, slots, "style.current", false);
}

void current_dimstyle_picker(const doc::HeaderMap& header, const std::vector<std::string>& names,
                             PropertyEditSlots& slots) {
  style_picker(header, "DIMSTYLE", names, slots, "dimstyle.current", false);
}

void current_mleader_style_picker(const doc::HeaderMap& header, const std::vector<std::string>& names,
                                  PropertyEditSlots& slots) {
  style_picker(header, "CMLEADERSTYLE", names, slots, "mleaderstyle", true);
}

void current_table_style_picker(const doc::HeaderMap& header, const std::vector<std::string>& names,
                                PropertyEditSlots& slots) {
  style_picker(header, "CTABLESTYLE", names, slots, "tablestyle", true);
}

// Does not go through style_picker because the two fixed entries must come before the drawing's
// names and an unset variable reads as "ByLayer", not "Standard".
void current_plot_style_picker(const doc::HeaderMap& header, const std::vector<std::string>& plot_styles,
                               PropertyEditSlots& slots) {
  std::vector<std::string> names = {"ByLayer", "ByBlock"};
  names.insert(names.end(), plot_styles.begin(), plot_styles.end());
  if (std::optional<std::string> chosen =
          picker_button("cur_plotstyle", current_text(header, "CPLOTSTYLE", "ByLayer"), names))
    set_pending(slots, "plotstyle", json{{"name", *chosen}});
}

void plot_style_bycolor_value() { read_only_value("ByColor"); }

// "None" is sent like any other name, as {"layout": ..., "plotStyleTable": "None"}. The layout
// goes along so that the command names its target instead of depending on which layout is current.
void layout_plot_style_table_picker(const doc::Drawing& drawing, std::string_view layout, std::string_view table,
                                    PropertyEditSlots& slots) {
  std::vector<std::string> names = {"None"};
  for (std::string& n : engine::plot_style_table_names(drawing)) names.push_back(std::move(n));
  if (std::optional<std::string> chosen = picker_button("cur_plottable", table, names))
    set_pending(slots, "pagesetup", json{{"layout", layout}, {"plotStyleTable", *chosen}});
}

void plot_style_table_none_value() { not_available_row("None"); }

void plot_table_type_value(std::string_view text) { read_only_value(text); }

doc::Color current_color(const doc::HeaderMap& header) {
  const doc::HeaderValue* v = doc::header_var(header, "CECOLOR");
  const std::optional<std::int64_t> i = v ? doc::header_value_as_int(*v) : std::nullopt;
  if (!i) return doc::Color::by_layer();
  // In C++ the remainder takes the sign of the dividend, so the added 65536 and second remainder
  // bring negative values into 0 to 65535. -1 becomes 65535 and ends as ByLayer, 65537 becomes 1
  // and is colour index 1, and 256 is already past the index range and gives ByLayer.
  const std::int64_t m = ((*i % 65536) + 65536) % 65536;
  if (m == 0) return doc::Color::by_block();
  // The range test comes before the cast, which would otherwise cut a larger value down to a wrong
  // index.
  if (m <= 255) return doc::Color::index(static_cast<std::uint8_t>(m));
  return doc::Color::by_layer();
}

doc::Lineweight current_lineweight(const doc::HeaderMap& header) {
  const doc::HeaderValue* v = doc::header_var(header, "CELWEIGHT");
  const std::optional<std::int64_t> i = v ? doc::header_value_as_int(*v) : std::nullopt;
  if (!i) return doc::Lineweight::by_layer();
  // Converting to unsigned before masking keeps the two's complement bits, so negative codes match
  // the constants below: -3 gives 65533, the default weight, and -2 gives 65534, ByBlock. -1 gives
  // 65535, which matches none of the tests and ends as ByLayer.
  const auto low = static_cast<std::uint16_t>(static_cast<std::uint64_t>(*i) & 0xFFFF);
  if (low == 65533) return doc::Lineweight::default_weight();
  if (low == 65534) return doc::Lineweight::by_block();
  // Has to follow the conversion to 16 bits, since the whole value may be negative or larger. 25
  // becomes mm100(25), 211 is the last value accepted as a width, and 300 falls through to
  // ByLayer.
  if (low < 212) return doc::Lineweight::mm100(low);
  return doc::Lineweight::by_layer();
}

double current_real(const doc::HeaderMap& header, std::string_view name, double fallback) {
  return doc::header_real_or(header, name, fallback);
}

// Each early return leaves the remaining fields at their defaults, so the rows always have text to
// show. `layout` is a plain pointer into the drawing's data, so the result must not be kept longer
// than the drawing.
PlotRowFacts plot_row_facts(const doc::Drawing& drawing, const std::optional<std::string>& current_layout) {
  PlotRowFacts f;
  if (!current_layout) return f;
  // Set before the lookup so that a layout name the drawing does not contain is still shown as
  // given. When the lookup succeeds, the layout's own spelling replaces it.
  f.attached_to = *current_layout;
  f.layout = doc::layout_by_name(drawing, *current_layout);
  if (!f.layout) return f;
  f.attached_to = f.layout->name;
  const std::string& stored = f.layout->plot_settings.plot_style_table;
  // Trimming only decides whether the name is blank; the stored text is shown unchanged, spaces
  // included.
  if (!base::trim_ascii(stored).empty()) f.table_name = stored;
  // A table name the drawing cannot resolve still appears in the name row, while the type row
  // keeps "Not available".
  if (const std::optional<doc::PlotStyleTable> t = doc::find_plot_style_table(drawing, stored))
    f.table_type = t->kind == doc::PlotStyleKind::Named ? "Named" : "Color-dependent";
  return f;
}

std::vector<std::string> current_linetype_choices(const doc::Drawing& drawing) {
  std::vector<std::string> names = {"ByLayer", "ByBlock"};
  // A drawing's table may hold records for these two as well; they are offered once.
  for (const doc::Linetype& lt : drawing.linetypes)
    if (is_listable_linetype_name(lt.name)) names.push_back(lt.name);
  return names;
}

std::optional<std::string> block_editor_target(const engine::DocumentSlot& document) {
  if (!document.block_editor_open) return std::nullopt;
  const std::shared_ptr<const engine::BlockEditorState> state = engine::block_editor_state(document);
  // Editing the drawing itself can show up either as the flag or as the reserved name, so both are
  // tested. Without this, block_rows would look for a block of that name and offer to change its
  // properties.
  if (!state || state->edits_drawing_itself || state->name == engine::kCurrentDrawing) return std::nullopt;
  return state->name;
}

// Lays out the rows from top to bottom, the block's first. The callbacks capture local variables
// by reference, so they are valid only while this function runs and must not be stored.
void show_current_rows(AppState& app, const engine::DocumentSlot& document, PropertyEditSlots& slots) {
  (void)app;
  const doc::Drawing& drawing = *document.drawing;
  const doc::HeaderMap& header = drawing.header;
  const LengthUnits units = length_units(drawing);
  const Rgba label = theme_palette()[palette_index::kSecondaryText];
  // The name is copied out of the editor state, so block_rows can fetch the state again without
  // depending on the earlier pointer.
  if (std::optional<std::string> block = block_editor_target(document)) block_rows(document, drawing, *block, slots);

  property_row("Color", label, [&](std::uint32_t) {
    const std::string caption = "\u25A0 " + std::string(tr(doc::color_display_name(current_color(header))));
    menu_button("cur_color", caption, [&] { current_color_list(slots.pending_command); });
  });
  property_row("Layer", label, [&](std::uint32_t) {
    if (std::optional<std::string> chosen =
            picker_button("cur_layer", current_text(header, "CLAYER", "0"), names_of(drawing.layers)))
      set_pending(slots, "layer.current", json{{"name", *chosen}});
  });
  // This command takes the chosen name under "current", where the layer and style commands use
  // "name".
  property_row("Linetype", label, [&](std::uint32_t) {
    if (std::optional<std::string> chosen = picker_button(
            "cur_linetype", current_text(header, "CELTYPE", "ByLayer"), current_linetype_choices(drawing)))
      set_pending(slots, "linetype", json{{"current", *chosen}});
  });
  property_row("Linetype scale", label, [&](std::uint32_t) { current_ltscale_field(header, slots); });
  property_row("Lineweight", label, [&](std::uint32_t) { current_lineweight_menu(header, slots); });
  property_row("Transparency", label, [&](std::uint32_t) { current_transparency_value(); });
  property_row("Thickness", label, [&](std::uint32_t) { current_thickness_field(header, units, slots); });
  property_row("Text style", label,
               [&](std::uint32_t) { current_text_style_picker(header, names_of(drawing.text_styles), slots); });
  property_row("Dimension style", label,
               [&](std::uint32_t) { current_dimstyle_picker(header, names_of(drawing.dim_styles), slots); });
  property_row("Multileader style", label,
               [&](std::uint32_t) { current_mleader_style_picker(header, names_of(drawing.mleader_styles), slots); });
  property_row("Table style", label,
               [&](std::uint32_t) { current_table_style_picker(header, names_of(drawing.table_styles), slots); });
  property_row("Annotation scale", label, [&](std::uint32_t) { current_annotation_scale_value(); });
  property_row("Text height", label, [&](std::uint32_t) { current_text_height_field(header, units, slots); });

  // Worked out once and shared by the four plot rows below, so that they agree on the layout and
  // its table.
  const PlotRowFacts plot = plot_row_facts(drawing, document.current_layout);
  const std::optional<std::vector<std::string>> styles =
      engine::available_plot_style_names(drawing, document.current_layout);
  property_row("Plot style", label, [&](std::uint32_t) {
    // Tests whether a list exists, not whether it has entries. An empty list still gives a picker
    // with "ByLayer" and "ByBlock"; no list gives the fixed "ByColor".
    if (styles) current_plot_style_picker(header, *styles, slots);
    else plot_style_bycolor_value();
  });
  property_row("Plot style table", label, [&](std::uint32_t) {
    // The command gets the layout's stored name, not the text from document.current_layout, which
    // may differ in case.
    if (plot.layout) layout_plot_style_table_picker(drawing, plot.layout->name, plot.table_name, slots);
    else plot_style_table_none_value();
  });
  property_row("Plot style attached to", label, [&](std::uint32_t) { read_only_value(plot.attached_to); });
  property_row("Plot table type", label, [&](std::uint32_t) { plot_table_type_value(plot.table_type); });
}

}  // namespace quodra::ui
