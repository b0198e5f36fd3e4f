// Theme and palettes: four theme choices over three palettes of 56 colours. Every painter
// of the interface asks `theme_palette` for its thread's palette and picks colours by
// index; the same colours are pushed into the toolkit's style when the theme changes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/icons/colours.h"

struct ImGuiStyle;

namespace quodra::ui {

/// The stored `theme` setting.
enum class Theme : std::uint8_t { System = 0, Light = 1, Dark = 2, Forest = 3 };
/// The stored names, in value order.
inline constexpr std::array<std::string_view, 4> THEME_NAMES = {"system", "light", "dark", "forest"};
/// Trimmed, ASCII case ignored: "system", "light", "dark" or "forest"; none otherwise.
std::optional<Theme> theme_from_name(std::string_view name);
/// "system", "light", "dark" or "forest".
constexpr std::string_view theme_name(Theme theme) { return THEME_NAMES[static_cast<std::size_t>(theme)]; }

enum class PaletteKind : std::uint8_t { Light, Dark, Forest };
const Palette& builtin_palette(PaletteKind kind);

/// Colours with a fixed meaning.
namespace palette_index {
inline constexpr std::size_t kWindowFill = 8;
inline constexpr std::size_t kPanelFill = 10;
inline constexpr std::size_t kBorder = 14;  // frames, separators and strong table borders
inline constexpr std::size_t kModelBackground = 15;
inline constexpr std::size_t kText = 20;
inline constexpr std::size_t kSecondaryText = 21;
inline constexpr std::size_t kLabelText = 22;
inline constexpr std::size_t kIconInk = 23;  // icon strokes, also the MText ruler's indent markers
inline constexpr std::size_t kAssistantAccent = 24;  // the assistant's entry and main button, check marks
inline constexpr std::size_t kAccent = 26;
inline constexpr std::size_t kStrongAccent = 27;
inline constexpr std::size_t kSelection = 28;
inline constexpr std::size_t kHoverHighlight = 29;  // #9CC6FF in the built-in palettes
inline constexpr std::size_t kModelNeutral = 44;
inline constexpr std::size_t kTooltipBackground = 40;
inline constexpr std::size_t kWarning = 51;
inline constexpr std::size_t kError = 52;  // red in the built-in palettes
inline constexpr std::size_t kModelText = 53;
inline constexpr std::size_t kPaperBackground = 54;
}  // namespace palette_index

/// The model-space re-tint: colour 15 becomes `c`, 16-19 are blends of it, and 44 and 53
/// follow its lightness.
Palette apply_accent_color(const Palette& base, Rgba c);

/// The user's colour options, copied into the thread's theme state every frame.
struct ThemeOverrides {
  std::optional<Rgba> model_background;
  std::optional<Rgba> paper_background;
  std::optional<Rgba> selection;
  float snap_marker_size = 11.0f;
};

/// The palette of a stored theme: System shows Light on a light system and Forest on a
/// dark one or when the system tells nothing.
PaletteKind palette_for_theme(Theme theme, std::optional<bool> system_is_light);

/// The thread's palette with its overrides applied (Dark without overrides on a thread
/// that set none).
Palette theme_palette();
/// The thread's current palette choice and snap marker size.
PaletteKind current_palette_kind();
/// The palette the toolkit's style was last built from on this thread; none before the
/// first frame.
std::optional<PaletteKind> applied_palette_kind();
float snap_marker_size();

/// Interface metrics pushed into the toolkit's style with the colours.
inline constexpr float kTextSmallSize = 11.5f;
inline constexpr float kTextBodySize = 12.5f;
inline constexpr float kTextButtonSize = 12.5f;
inline constexpr float kTextMonospaceSize = 12.0f;

/// The toolkit styles a palette gives: the dark style (from the Dark palette, or from the
/// Forest palette for Forest and for Light that follows the system) and the light style.
void build_toolkit_style(PaletteKind palette, bool follow_system, bool dark, ImGuiStyle& out);

/// Sets the thread's palette and rewrites the current toolkit context's style: the light
/// style when the palette is Light and does not follow the system, or follows it and the
/// system is light; the dark style otherwise.
void apply_theme_to_toolkit(PaletteKind palette, bool follow_system, std::optional<bool> system_is_light);

/// Run at frame start, before anything is painted: the palette for the frame, the
/// overrides copied into the thread's state, and the toolkit's style rewritten when the
/// palette, the follow flag or (while following) the system's mode changed since the last
/// call on this thread. `system_is_light` is none when the system tells nothing.
void select_frame_theme(Theme theme, const ThemeOverrides& overrides, std::optional<bool> system_is_light);

}  // namespace quodra::ui
