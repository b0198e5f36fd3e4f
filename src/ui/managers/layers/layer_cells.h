// The painted cells of the layer grid: the linetype, lineweight,
// colour-dependent plot style and viewport colour cells, the status mark, and the text
// field the grid's in-place edits use. Each draws at the toolkit's layout cursor.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "doc/layer.h"
#include "doc/linetype.h"
#include "doc/properties.h"
#include "ui/look/theme.h"
#include "ui/managers/layers/layer_manager_model.h"

struct ImDrawList;

namespace quodra::ui {

/// The height of a cell's control in the layer grid.
inline constexpr float kLayerCellHeight = 20;

/// `c` with each of its four channels times `f`, rounded and held within 0 to 255.
Rgba scaled_rgba(Rgba c, float f);

/// The linetype with that name, ASCII case ignored; none when the drawing has none.
const doc::Linetype* find_linetype(std::span<const doc::Linetype> linetypes, std::string_view name);

/// What a clickable cell reports this frame.
struct CellResponse {
  bool clicked = false;
  bool hovered = false;
};

/// `width` × 20: the sample and the linetype's name, the full name as hover text when cut.
CellResponse linetype_cell(float width, Rgba hover, Rgba text, std::span<const doc::Linetype> linetypes,
                           const doc::Layer& layer);
/// 100 × 20: a line as thick as the lineweight and its name.
CellResponse lineweight_cell(Rgba hover, Rgba text, const doc::Lineweight& lineweight);
/// "Color_N", at least 110 wide, with the hover text on colour-dependent plot styles.
void color_plot_style_cell(std::uint8_t color_number, Rgba text);
/// The viewport's colour for the layer (its override, else the layer's colour): a
/// picked colour, or the "×" that removes the override, queues `vplayer`.
void viewport_color_cell(const doc::Layer& layer, const std::optional<doc::Color>& override_color,
                         const ActiveViewportView& viewport, PendingCommands& pending);

/// A single-line field on `text` with a hint, `width` wide (negative: the available
/// width); its whole text is selected when it takes the focus. True while it is edited
/// and in the frame it lost the keyboard focus.
bool layer_text_field(const char* id, const char* hint, std::string& text, float width);

}  // namespace quodra::ui
