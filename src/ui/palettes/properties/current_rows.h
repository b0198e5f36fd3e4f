// The palette's body with nothing selected: the drawing's current-property settings, the
// values new objects take, and, while the Block Editor shows a block, that block's own
// properties above them. Every change becomes the palette's pending command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.h"
#include "doc/properties.h"
#include "engine/session/session.h"
#include "ui/palettes/properties/palette_records.h"

namespace quodra::ui {

struct AppState;

/// CECOLOR as the row reads it: the integer modulo 65536, 0 ByBlock, 1 to 255 an index,
/// anything else (a missing or unreadable value included) ByLayer.
doc::Color current_color(const doc::HeaderMap& header);
/// CELWEIGHT's low 16 bits: 65533 Default, 65534 ByBlock, below 212 a width, else ByLayer.
doc::Lineweight current_lineweight(const doc::HeaderMap& header);
/// A real-valued current setting: ints as reals, texts trimmed and read as decimals;
/// `fallback` for anything unreadable or not finite.
double current_real(const doc::HeaderMap& header, std::string_view name, double fallback);

/// The plot rows' facts for the current layout: the layout (ASCII case ignored), its
/// table name ("None" when blank), and the table's kind text.
struct PlotRowFacts {
  const doc::DrawingLayout* layout = nullptr;
  std::string table_name = "None";
  std::string attached_to = "Model";
  std::string table_type = "Not available";
};
PlotRowFacts plot_row_facts(const doc::Drawing& drawing, const std::optional<std::string>& current_layout);

/// The Linetype row's choices: "ByLayer", "ByBlock", then the drawing's other linetypes
/// in the table's order.
std::vector<std::string> current_linetype_choices(const doc::Drawing& drawing);

/// The 25 insertion unit names in INSUNITS order.
extern const std::array<std::string_view, 25> INSUNITS_NAMES;

/// The block the Block Editor shows for the document: none unless it is open on a block
/// (not on the drawing itself).
std::optional<std::string> block_editor_target(const engine::DocumentSlot& document);

/// The Block section's contents. Each puts a new object holding only its own key into
/// `block_slot` when the user commits a change (also to the value already set); the
/// palette adds the block's name and runs blocks.properties.set.
void block_description_field(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot);
/// The units code's name, translated ("Unitless" above 24); a choice puts its code.
void block_units_picker(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot);
void block_annotative_choice(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot);
void block_explodable_choice(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot);
void block_scale_uniformly_choice(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot);

/// The current-value rows. The number fields write setvar with the parsed value (an
/// unparsable text goes to `slots.invalid_text`); the others show fixed texts.
void current_ltscale_field(const doc::HeaderMap& header, PropertyEditSlots& slots);
void current_lineweight_menu(const doc::HeaderMap& header, PropertyEditSlots& slots);
void current_transparency_value();
void current_thickness_field(const doc::HeaderMap& header, const LengthUnits& units, PropertyEditSlots& slots);
void current_annotation_scale_value();
void current_text_height_field(const doc::HeaderMap& header, const LengthUnits& units, PropertyEditSlots& slots);

/// The current-style pickers: the variable's text ("Standard" when unset) over the
/// table's names; any choice, also the current one, writes the row's command.
void current_text_style_picker(const doc::HeaderMap& header, const std::vector<std::string>& names,
                               PropertyEditSlots& slots);
void current_dimstyle_picker(const doc::HeaderMap& header, const std::vector<std::string>& names,
                             PropertyEditSlots& slots);
void current_mleader_style_picker(const doc::HeaderMap& header, const std::vector<std::string>& names,
                                  PropertyEditSlots& slots);
void current_table_style_picker(const doc::HeaderMap& header, const std::vector<std::string>& names,
                                PropertyEditSlots& slots);
/// Plot style with named plot styles: "ByLayer", "ByBlock", then `plot_styles`.
void current_plot_style_picker(const doc::HeaderMap& header, const std::vector<std::string>& plot_styles,
                               PropertyEditSlots& slots);
/// Plot style with colour-dependent plot styles: "ByColor", read-only.
void plot_style_bycolor_value();
/// Plot style table of a paper-space layout: "None", then the drawing's tables; a
/// choice writes pagesetup for `layout`.
void layout_plot_style_table_picker(const doc::Drawing& drawing, std::string_view layout, std::string_view table,
                                    PropertyEditSlots& slots);
/// Plot style table without a paper-space layout: "None", not available.
void plot_style_table_none_value();
void plot_table_type_value(std::string_view text);

/// The body: the Block section when the Block Editor shows a block, then the current
/// settings; changes fill `slots.pending_command`, unreadable numbers `slots.invalid_text`.
void show_current_rows(AppState& app, const engine::DocumentSlot& document, PropertyEditSlots& slots);

}  // namespace quodra::ui
