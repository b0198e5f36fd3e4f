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

void set_pending(PropertyEditSlots& slots, std::string_view id, json params) {
  slots.pending_command = CommandCall{std::string(id), std::move(params)};
}

// A style row: the current name (the fallback when unset) over the table's names; any
// choice, also the current one, writes the command.
void style_row(std::string_view label, const doc::HeaderMap& header, std::string_view variable,
               const std::vector<std::string>& names, PropertyEditSlots& slots, std::string_view command,
               bool with_current) {
  property_row(label, theme_palette()[palette_index::kSecondaryText], [&](std::uint32_t) {
    const std::string current = current_text(header, variable, "Standard");
    if (std::optional<std::string> chosen = picker_button(variable, current, names)) {
      json params{{"name", *chosen}};
      if (with_current) params["current"] = true;
      set_pending(slots, command, std::move(params));
    }
  });
}

// A number row over a system variable: a parsed commit runs setvar with the number.
void setvar_number_row(std::string_view label, std::string_view variable, std::string_view salt,
                       const std::string& shown, PropertyEditSlots& slots) {
  property_row(label, theme_palette()[palette_index::kSecondaryText], [&](std::uint32_t) {
    if (std::optional<double> v = number_value_field(row_widget_id(salt, {}), shown, slots.invalid_text))
      set_pending(slots, "setvar", json{{"name", variable}, {"value", number_or_null(*v)}});
  });
}

void block_rows(const engine::DocumentSlot& document, const doc::Drawing& drawing, const std::string& name,
                PropertyEditSlots& slots) {
  doc::SharedBlock found = doc::block_by_name(drawing, name);
  if (!found)
    if (std::shared_ptr<const engine::BlockEditorState> state = engine::block_editor_state(document);
        state && state->parent.drawing)
      found = doc::block_by_name(*state->parent.drawing, name);
  const doc::BlockDefinition block = found ? *found : doc::new_block_definition(name);
  const Rgba label = theme_palette()[palette_index::kSecondaryText];
  std::optional<json> params;
  section_band("Block");
  property_row("Name", label, [&](std::uint32_t) { read_only_value(block.name); });
  property_row("Description", label, [&](std::uint32_t) {
    if (std::optional<std::string> t = text_value_field(row_widget_id("block_description", {}, name), block.description))
      params = json{{"description", *t}};
  });
  property_row("Units", label, [&](std::uint32_t) {
    std::vector<std::string> units;
    for (std::string_view u : INSUNITS_NAMES) units.emplace_back(tr(u));
    const std::string current = block.units < units.size() ? units[block.units] : units.front();
    // The block's units are stored as their code, which the list's position gives.
    if (std::optional<std::string> chosen = picker_button("units", current, units))
      if (auto at = std::find(units.begin(), units.end(), *chosen); at != units.end())
        params = json{{"units", static_cast<std::int64_t>(at - units.begin())}};
  });
  const auto flag_row = [&](std::string_view caption, std::string_view key, bool value) {
    property_row(caption, label, [&](std::uint32_t) {
      if (std::optional<bool> chosen = yes_no_button(key, value)) params = json{{std::string(key), *chosen}};
    });
  };
  flag_row("Annotative", "annotative", block.annotative);
  flag_row("Allow exploding", "explodable", block.explodable);
  flag_row("Scale uniformly", "scaleUniformly", block.scale_uniformly);
  if (params && params->is_object()) {
    (*params)["name"] = block.name;
    set_pending(slots, "blocks.properties.set", std::move(*params));
  }
  section_band("General");
}

}  // namespace

doc::Color current_color(const doc::HeaderMap& header) {
  const doc::HeaderValue* v = doc::header_var(header, "CECOLOR");
  const std::optional<std::int64_t> i = v ? doc::header_value_as_int(*v) : std::nullopt;
  if (!i) return doc::Color::by_layer();
  const std::int64_t m = ((*i % 65536) + 65536) % 65536;
  if (m == 0) return doc::Color::by_block();
  if (m <= 255) return doc::Color::index(static_cast<std::uint8_t>(m));
  return doc::Color::by_layer();
}

doc::Lineweight current_lineweight(const doc::HeaderMap& header) {
  const doc::HeaderValue* v = doc::header_var(header, "CELWEIGHT");
  const std::optional<std::int64_t> i = v ? doc::header_value_as_int(*v) : std::nullopt;
  if (!i) return doc::Lineweight::by_layer();
  const auto low = static_cast<std::uint16_t>(static_cast<std::uint64_t>(*i) & 0xFFFF);
  if (low == 65533) return doc::Lineweight::default_weight();
  if (low == 65534) return doc::Lineweight::by_block();
  if (low < 212) return doc::Lineweight::mm100(low);
  return doc::Lineweight::by_layer();
}

double current_real(const doc::HeaderMap& header, std::string_view name, double fallback) {
  return doc::header_real_or(header, name, fallback);
}

PlotRowFacts plot_row_facts(const doc::Drawing& drawing, const std::optional<std::string>& current_layout) {
  PlotRowFacts f;
  if (!current_layout) return f;
  f.attached_to = *current_layout;
  f.layout = doc::layout_by_name(drawing, *current_layout);
  if (!f.layout) return f;
  f.attached_to = f.layout->name;
  const std::string& stored = f.layout->plot_settings.plot_style_table;
  if (!base::trim_ascii(stored).empty()) f.table_name = stored;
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
  if (!state || state->edits_drawing_itself || state->name == engine::kCurrentDrawing) return std::nullopt;
  return state->name;
}

void show_current_rows(AppState& app, const engine::DocumentSlot& document, PropertyEditSlots& slots) {
  (void)app;
  const doc::Drawing& drawing = *document.drawing;
  const doc::HeaderMap& header = drawing.header;
  const LengthUnits units = length_units(drawing);
  const Rgba label = theme_palette()[palette_index::kSecondaryText];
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
  property_row("Linetype", label, [&](std::uint32_t) {
    if (std::optional<std::string> chosen = picker_button(
            "cur_linetype", current_text(header, "CELTYPE", "ByLayer"), current_linetype_choices(drawing)))
      set_pending(slots, "linetype", json{{"current", *chosen}});
  });
  setvar_number_row("Linetype scale", "CELTSCALE", "cur_celtscale",
                    four_decimals(current_real(header, "CELTSCALE", 1.0)), slots);
  property_row("Lineweight", label, [&](std::uint32_t) {
    const std::string caption(tr(doc::lineweight_display_name(current_lineweight(header))));
    menu_button("cur_lineweight", caption, [&] { current_lineweight_list(slots.pending_command); });
  });
  property_row("Transparency", label, [&](std::uint32_t) { not_available_row("ByLayer"); });
  setvar_number_row("Thickness", "THICKNESS", "cur_thickness",
                    format_length(units, current_real(header, "THICKNESS", 0.0)), slots);
  style_row("Text style", header, "TEXTSTYLE", names_of(drawing.text_styles), slots, "style.current", false);
  style_row("Dimension style", header, "DIMSTYLE", names_of(drawing.dim_styles), slots, "dimstyle.current", false);
  style_row("Multileader style", header, "CMLEADERSTYLE", names_of(drawing.mleader_styles), slots, "mleaderstyle",
            true);
  style_row("Table style", header, "CTABLESTYLE", names_of(drawing.table_styles), slots, "tablestyle", true);
  property_row("Annotation scale", label, [&](std::uint32_t) { not_available_row("1:1"); });
  setvar_number_row("Text height", "TEXTSIZE", "cur_textsize",
                    format_length(units, current_real(header, "TEXTSIZE", 0.2)), slots);

  const PlotRowFacts plot = plot_row_facts(drawing, document.current_layout);
  const std::optional<std::vector<std::string>> styles =
      engine::available_plot_style_names(drawing, document.current_layout);
  property_row("Plot style", label, [&](std::uint32_t) {
    if (!styles) return read_only_value("ByColor");
    std::vector<std::string> names = {"ByLayer", "ByBlock"};
    names.insert(names.end(), styles->begin(), styles->end());
    if (std::optional<std::string> chosen =
            picker_button("cur_plotstyle", current_text(header, "CPLOTSTYLE", "ByLayer"), names))
      set_pending(slots, "plotstyle", json{{"name", *chosen}});
  });
  property_row("Plot style table", label, [&](std::uint32_t) {
    if (!plot.layout) return not_available_row("None");
    std::vector<std::string> names = {"None"};
    for (std::string& n : engine::plot_style_table_names(drawing)) names.push_back(std::move(n));
    if (std::optional<std::string> chosen = picker_button("cur_plottable", plot.table_name, names))
      set_pending(slots, "pagesetup", json{{"layout", plot.layout->name}, {"plotStyleTable", *chosen}});
  });
  property_row("Plot style attached to", label, [&](std::uint32_t) { read_only_value(plot.attached_to); });
  property_row("Plot table type", label, [&](std::uint32_t) { read_only_value(plot.table_type); });
}

}  // namespace quodra::ui
