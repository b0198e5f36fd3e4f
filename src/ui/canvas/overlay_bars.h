// The bars that float at the top of the canvas while the current drawing is in a
// special editing state: reference editing, the Block Editor, a drawing comparison and
// an assistant turn. A bar never changes the drawing: its buttons fill a slot, and the
// bar's host runs or starts that command through the interface's command runners. The
// Block Editor also tints the canvas and marks the block's origin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/canvas/canvas_view.h"
#include "ui/look/theme.h"

struct ImDrawList;

namespace quodra::ui {

struct AppState;

/// What a bar's button asks for this frame: run the command by a structured call with
/// an empty object, start it as an interactive command, or nothing.
struct BarCommand {
  enum class Kind : std::uint8_t { None, Run, Start };
  std::string_view id;
  Kind kind = Kind::None;
  friend bool operator==(const BarCommand&, const BarCommand&) = default;
};

/// The theme entries the bars are drawn in.
struct BarColours {
  Rgba text, secondary, accent, green, red, purple, fill, border, amber;
};
BarColours bar_colours(const Palette& palette);

/// The bars' contents, left to right; a clicked button fills the slot (the last click
/// in layout order wins). Need a frame.
void reference_edit_bar_contents(const BarColours& c, std::string_view reference, std::size_t working_set,
                                 BarCommand& slot);
void block_editor_bar_contents(const BarColours& c, std::string_view block, bool unsaved, BarCommand& slot);
struct CompareCounts {
  std::size_t only_here = 0, only_other = 0, changed = 0;
};
void compare_bar_contents(const BarColours& c, const CompareCounts& counts, std::string_view other_name,
                          std::size_t changes, std::optional<std::size_t> selected, std::string_view& slot);
void assistant_banner_contents(const BarColours& c, bool& stop);

/// "3/12": the selected change's number (an en dash when none is selected), a slash and
/// the number of changes; empty without changes.
std::string compare_position_text(std::size_t changes, std::optional<std::size_t> selected);
/// "Save Block As" works for every block but the drawing itself, named exactly
/// "<Current Drawing>".
bool save_block_as_enabled(std::string_view block);
/// The canvas tint of the Block Editor: the accent's four premultiplied channels × 0.12.
Rgba block_editor_tint_colour(const Rgba& accent);
/// The origin marker shows while the origin lies within the canvas grown by 16 points.
bool origin_marker_shown(const CanvasTransform& view);

/// The editing bars are dimmed and do nothing while an assistant turn runs, unless the
/// code now runs for the assistant; the banner never is.
bool overlay_bars_disabled(const AppState& app);

/// While the current drawing is open in the Block Editor, fills the canvas with the
/// tint; called before the drawing is painted.
void block_editor_tint(AppState& app, ImDrawList& draw, const CanvasTransform& view);

// The bar hosts below place their bar with its top edge 8 points below the canvas's top.
/// The Block Editor's origin marker and bar, and the command of a clicked button.
void show_block_editor_bar(AppState& app, ImDrawList& draw, const CanvasTransform& view);
/// The reference-edit bar while the current drawing has a reference edit open.
void show_reference_edit_bar(AppState& app, const CanvasTransform& view);
/// Carries out a reference-edit button unless the bar is disabled: a Run first cancels
/// the running command, as Escape would.
void carry_out_reference_edit_command(AppState& app, bool disabled, const BarCommand& command);
/// The compare bar while a comparison shows on the current drawing (its document and
/// space); the veil, highlights and change boxes are the canvas's (compare_overlay.h).
void show_compare_overlay(AppState& app, const CanvasTransform& view);
/// The banner while the assistant works; true in the frame its Stop was clicked.
bool show_assistant_banner(AppState& app, const CanvasTransform& view);

/// Every bar in the canvas's order, after the drawing is painted: the banner (whose
/// Stop ends the turn's LISP work and asks the turn to stop), the compare bar, the
/// Block Editor bar and the reference-edit bar, each at its own place 8 points below the
/// canvas's top; the banner stands in front of the others.
void show_canvas_bars(AppState& app, ImDrawList& draw, const CanvasTransform& view);

}  // namespace quodra::ui
