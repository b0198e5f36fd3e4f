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

/// The body: the Block section when the Block Editor shows a block, then the current
/// settings; changes fill `slots.pending_command`, unreadable numbers `slots.invalid_text`.
void show_current_rows(AppState& app, const engine::DocumentSlot& document, PropertyEditSlots& slots);

}  // namespace quodra::ui
