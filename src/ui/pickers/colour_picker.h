// The interface's colour choice: the index grid, the standard colours, ByLayer and
// ByBlock, and the true-colour editor, shown in a pop-up from a compact swatch control.
// Every piece writes into one result slot for the frame; the last write wins.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/properties.h"

namespace quodra::ui {

/// The colour a picker's pieces chose in this frame, or nothing.
using ColorResult = std::optional<doc::Color>;

/// A colour being edited is kept in the toolkit's per-window storage packed as 0xRRGGBB;
/// kNoPackedRgb marks none kept.
inline constexpr int kNoPackedRgb = -1;
int pack_rgb(doc::Rgb c);
doc::Rgb unpack_rgb(int v);

/// The index grid: ten rows of 24 cells, row offset r holding 10 + r, 20 + r … 240 + r.
/// The rows stand even offsets first, so the upper half holds the indices ending in an
/// even digit; together they show 10 to 249 once.
inline constexpr std::array<std::uint8_t, 10> kIndexGridOffsets = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
inline constexpr float kIndexGridCell = 11;
inline constexpr float kStandardCell = 18;
/// The standard row: the named colours and greys 1 to 9, then the greys 250 to 255.
inline constexpr std::array<std::uint8_t, 15> kStandardRowIndices = {1, 2, 3, 4, 5, 6, 7, 8, 9,
                                                                    250, 251, 252, 253, 254, 255};

/// The width of the white frame of a swatch: 2 on the current colour's own index, else 1
/// while hovered, else 0 (no frame).
float index_swatch_frame_width(const doc::Color& current, std::uint8_t index, bool hovered);

/// One clickable swatch of `size` points at the cursor, with the hover text
/// "Index color: N"; a click writes the index colour into `result`.
void index_color_swatch(const doc::Color& current, std::uint8_t index, float size, ColorResult& result);
/// The 24 swatches of grid row `offset` (0 to 9), touching when the spacing is zero.
void index_grid_row(const doc::Color& current, std::uint8_t offset, ColorResult& result);
/// The standard row: 1 to 9, a gap, then 250 to 255, 18-point cells 2 points apart.
void standard_color_row(const doc::Color& current, ColorResult& result);
/// The buttons "ByLayer" and "ByBlock" side by side.
void by_layer_block_buttons(ColorResult& result);
/// The fields "R", "G" and "B" on the triple, each held to 0 … 255.
void rgb_fields(doc::Rgb& rgb);
/// The selectable buttons "Index Color" and "True Color" over the mode flag.
void color_mode_tabs(bool& true_colour);

/// The least width of a pop-up holding the picker. The pop-up must still grow to its rows
/// past it: the standard row alone needs 308 points plus the padding, and a pop-up held
/// narrower cuts off its last swatches.
inline constexpr float kColorPickerMinWidth = 300;

/// The picker's body, drawn into the current window or pop-up: the colour picked this
/// frame, or nothing. `by_layer_block` offers ByLayer and ByBlock. The mode and the
/// triple being edited are kept under `id` between frames: the first showing opens on
/// the true-colour editor for a true colour, and the triple starts from the current
/// colour (index 7 standing for ByLayer and ByBlock) until "Apply true color" picks it.
/// `editing`, when given, receives the triple the true-colour editor shows this frame
/// and is left alone while the index grid is shown.
std::optional<doc::Color> show_color_picker(std::string_view id, const doc::Color& current, bool by_layer_block,
                                            doc::Rgb* editing = nullptr);

/// The compact control `width` × 20 points: a swatch of `rgb` (none without one) and
/// `name`; a click opens the picker below it in a pop-up at least `kColorPickerMinWidth`
/// wide and as wide as its rows, which a pick closes. The colour picked this frame, or nothing.
std::optional<doc::Color> color_swatch_combo(std::string_view id, const doc::Color& current,
                                             std::optional<doc::Rgb> rgb, std::string_view name, bool by_layer_block,
                                             float width);

/// `color_swatch_combo` with the colour's display name and its RGB value (index 7
/// standing for ByLayer and ByBlock).
std::optional<doc::Color> color_swatch_label(std::string_view id, const doc::Color& current, bool by_layer_block,
                                             float width);

}  // namespace quodra::ui
