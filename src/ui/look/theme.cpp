// Palettes, the per-thread theme state and the toolkit style built from a palette.
#include "ui/look/theme.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::ui {
namespace {

// clang-format off
constexpr Palette kLight{{
    {0x48, 0x50, 0x5c, 255}, {0x5c, 0x67, 0x7c, 255}, {0x5c, 0x65, 0x72, 255}, {0xc8, 0xcc, 0xd2, 255},
    {0x9a, 0x9e, 0xa4, 255}, {0xb8, 0xbc, 0xc2, 255}, {0x6c, 0x70, 0x76, 255}, {0x50, 0x54, 0x5a, 255},
    {0xe4, 0xe7, 0xeb, 255}, {0xd5, 0xd9, 0xdf, 255}, {0xee, 0xf0, 0xf3, 255}, {0xc8, 0xd3, 0xe2, 255},
    {0xdc, 0xe0, 0xe6, 255}, {0xcb, 0xd2, 0xdc, 255}, {0xb3, 0xba, 0xc4, 255}, {0x22, 0x28, 0x2f, 255},
    {0x29, 0x30, 0x3a, 255}, {0x31, 0x39, 0x45, 255}, {0x56, 0x28, 0x29, 255}, {0x28, 0x4a, 0x2e, 255},
    {0x1d, 0x23, 0x2b, 255}, {0x47, 0x50, 0x5c, 255}, {0x62, 0x6a, 0x76, 255}, {0x34, 0x3c, 0x48, 255},
    {0x1b, 0x6f, 0xd6, 255}, {0xd3, 0x5a, 0x1c, 255}, {0x2f, 0x7c, 0xf6, 255}, {0x2f, 0x7c, 0xf6, 255},
    {0x4a, 0x8f, 0xff, 255}, {0x9c, 0xc6, 0xff, 255}, {0x2f, 0x6b, 0xff, 255}, {0xff, 0x3b, 0x3b, 255},
    {0x26, 0xc6, 0xe8, 255}, {0x2f, 0xd0, 0x62, 255}, {0x4c, 0xd9, 0x7b, 255}, {0xff, 0x5c, 0x5c, 255},
    {0xff, 0xb4, 0x3c, 255}, {0xd9, 0x6b, 0xf2, 255}, {0x6f, 0xa8, 0xff, 255}, {0x7f, 0xe0, 0x7f, 255},
    {0xea, 0xeb, 0xec, 240}, {0x2f, 0x7c, 0xf6, 255}, {0xff, 0xff, 0xff, 255}, {0xb6, 0xd3, 0xfb, 255},
    {0xa3, 0xaa, 0xb4, 255}, {0xcf, 0xd1, 0xd3, 220}, {0xa9, 0xb0, 0xba, 255}, {0x15, 0x59, 0xc0, 255},
    {0xcf, 0xe0, 0xfa, 255}, {0xfb, 0xfc, 0xfd, 255}, {0xe3, 0xe8, 0xef, 255}, {0x8a, 0x53, 0x00, 255},
    {0xc4, 0x2b, 0x1c, 255}, {0xe8, 0xe8, 0xe8, 255}, {0xff, 0xff, 0xff, 255}, {0x50, 0x57, 0x63, 255},
}};
// A colour is known only by its position, four to a row, so row r (from 0) starts at index 4r and
// the text colour 20 opens row 5. Inserting or dropping an entry shifts every later index, here
// and in the users of palette_index. Indices 40 and 45 are the translucent entries in all three
// palettes.
constexpr Palette kDark{{
    {0x48, 0x50, 0x5c, 255}, {0x5c, 0x67, 0x7c, 255}, {0x5c, 0x65, 0x72, 255}, {0xc8, 0xcc, 0xd2, 255},
    {0x9a, 0x9e, 0xa4, 255}, {0xb8, 0xbc, 0xc2, 255}, {0x6c, 0x70, 0x76, 255}, {0x50, 0x54, 0x5a, 255},
    {0x3b, 0x44, 0x53, 255}, {0x31, 0x38, 0x44, 255}, {0x3c, 0x44, 0x52, 255}, {0x4e, 0x5a, 0x6e, 255},
    {0x50, 0x5a, 0x6d, 255}, {0x5c, 0x67, 0x7c, 255}, {0x23, 0x29, 0x30, 255}, {0x22, 0x28, 0x2f, 255},
    {0x29, 0x30, 0x3a, 255}, {0x31, 0x39, 0x45, 255}, {0x56, 0x28, 0x29, 255}, {0x28, 0x4a, 0x2e, 255},
    {0xd7, 0xdb, 0xe0, 255}, {0xa3, 0xaa, 0xb4, 255}, {0x87, 0x8d, 0x96, 255}, {0xcf, 0xd4, 0xdb, 255},
    {0x4f, 0xa3, 0xf7, 255}, {0xf0, 0x7a, 0x3a, 255}, {0x3d, 0x8b, 0xfd, 255}, {0x3d, 0x8b, 0xfd, 255},
    {0x4a, 0x8f, 0xff, 255}, {0x9c, 0xc6, 0xff, 255}, {0x2f, 0x6b, 0xff, 255}, {0xff, 0x3b, 0x3b, 255},
    {0x26, 0xc6, 0xe8, 255}, {0x2f, 0xd0, 0x62, 255}, {0x4c, 0xd9, 0x7b, 255}, {0xff, 0x5c, 0x5c, 255},
    {0xff, 0xb4, 0x3c, 255}, {0xd9, 0x6b, 0xf2, 255}, {0x6f, 0xa8, 0xff, 255}, {0x7f, 0xe0, 0x7f, 255},
    {0x34, 0x3c, 0x4a, 240}, {0x3d, 0x8b, 0xfd, 255}, {0x31, 0x38, 0x44, 255}, {0x3d, 0x8b, 0xfd, 255},
    {0xa3, 0xaa, 0xb4, 255}, {0x1c, 0x20, 0x27, 170}, {0x55, 0x5f, 0x70, 255}, {0x8f, 0xc1, 0xff, 255},
    {0x2f, 0x5e, 0xa8, 255}, {0x2b, 0x31, 0x3b, 255}, {0x3a, 0x42, 0x50, 255}, {0xff, 0xd0, 0x80, 255},
    {0xc4, 0x2b, 0x1c, 255}, {0xe8, 0xe8, 0xe8, 255}, {0xff, 0xff, 0xff, 255}, {0x50, 0x57, 0x63, 255},
}};
// Indices 26 and 27 differ here, while Light and Dark hold one colour in both; build_toolkit_style
// depends on that when it picks the pressed colour. Indices 28 to 39 are the same in all three
// palettes.
constexpr Palette kForest{{
    {0x2c, 0x33, 0x30, 255}, {0x3c, 0x46, 0x41, 255}, {0x4a, 0x54, 0x4f, 255}, {0xb9, 0xc0, 0xbc, 255},
    {0x80, 0x89, 0x84, 255}, {0x9c, 0xa5, 0xa0, 255}, {0x59, 0x62, 0x5d, 255}, {0x25, 0x2b, 0x28, 255},
    {0x1f, 0x25, 0x22, 255}, {0x0f, 0x14, 0x12, 255}, {0x1f, 0x25, 0x22, 255}, {0x31, 0x39, 0x35, 255},
    {0x31, 0x39, 0x35, 255}, {0x3c, 0x46, 0x41, 255}, {0x09, 0x0c, 0x0b, 255}, {0x0e, 0x13, 0x11, 255},
    {0x15, 0x1b, 0x18, 255}, {0x1d, 0x24, 0x20, 255}, {0x3a, 0x1f, 0x1d, 255}, {0x1d, 0x38, 0x24, 255},
    {0xcf, 0xd5, 0xd1, 255}, {0xa0, 0xa9, 0xa4, 255}, {0x7b, 0x85, 0x80, 255}, {0xc3, 0xca, 0xc6, 255},
    {0x6f, 0xa5, 0x87, 255}, {0xf0, 0x7a, 0x3a, 255}, {0x6f, 0xa5, 0x87, 255}, {0x3b, 0x73, 0x57, 255},
    {0x4a, 0x8f, 0xff, 255}, {0x9c, 0xc6, 0xff, 255}, {0x2f, 0x6b, 0xff, 255}, {0xff, 0x3b, 0x3b, 255},
    {0x26, 0xc6, 0xe8, 255}, {0x2f, 0xd0, 0x62, 255}, {0x4c, 0xd9, 0x7b, 255}, {0xff, 0x5c, 0x5c, 255},
    {0xff, 0xb4, 0x3c, 255}, {0xd9, 0x6b, 0xf2, 255}, {0x6f, 0xa8, 0xff, 255}, {0x7f, 0xe0, 0x7f, 255},
    {0x13, 0x18, 0x16, 240}, {0x5b, 0x9a, 0x78, 255}, {0x14, 0x19, 0x17, 255}, {0x2e, 0x57, 0x43, 255},
    {0xa0, 0xa9, 0xa4, 255}, {0x0c, 0x0f, 0x0e, 170}, {0x31, 0x39, 0x35, 255}, {0x8f, 0xc0, 0xa3, 255},
    {0x2c, 0x4a, 0x3b, 255}, {0x17, 0x1c, 0x1a, 255}, {0x31, 0x39, 0x35, 255}, {0xff, 0xd0, 0x80, 255},
    {0xc4, 0x2b, 0x1c, 255}, {0xe8, 0xe8, 0xe8, 255}, {0xff, 0xff, 0xff, 255}, {0x4a, 0x54, 0x4f, 255},
}};
// clang-format on

struct ThreadTheme {
  PaletteKind current = PaletteKind::Dark;
  ThemeOverrides overrides;
  // What the toolkit's style was last built from on this thread.
  std::optional<PaletteKind> applied_palette;
  // Means something only once applied_palette holds a value; until then select_frame_theme
  // rebuilds whatever this says.
  bool applied_follow = false;
  std::optional<bool> applied_system_light;
};
// One copy for each thread: a theme selected on one thread does not show in theme_palette on
// another, and no lock is needed.
thread_local ThreadTheme t_theme;

// Moves one channel from c towards t by the share k. Working in float lets t lie below c, and the
// clamp keeps a k outside 0 to 1 from giving a value that does not fit the byte. Example: c 34, t
// 255, k 0.05 gives 45.05, rounded to 45.
std::uint8_t blend(std::uint8_t c, std::uint8_t t, float k) {
  const float v = std::round(static_cast<float>(c) + (static_cast<float>(t) - static_cast<float>(c)) * k);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

// The result is opaque whatever alpha the two colours carry.
Rgba blend(Rgba c, Rgba t, float k) { return {blend(c.r, t.r, k), blend(c.g, t.g, k), blend(c.b, t.b, k), 255}; }

// Unlike blend, this keeps the alpha, so a translucent palette entry stays translucent in the
// toolkit.
ImVec4 vec(Rgba c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

}  // namespace

std::optional<Theme> theme_from_name(std::string_view name) {
  const std::string_view t = base::trim_unicode(name);
  // The index found is cast straight to Theme, so THEME_NAMES must stay in the order of the enum's
  // values.
  for (std::size_t i = 0; i < THEME_NAMES.size(); ++i)
    if (base::ascii_iequal(t, THEME_NAMES[i])) return static_cast<Theme>(i);
  return std::nullopt;
}

// The reference is to a constant that lives as long as the program, so callers may keep it. A
// value outside the enum falls through to Dark.
const Palette& builtin_palette(PaletteKind kind) {
  switch (kind) {
    case PaletteKind::Light: return kLight;
    case PaletteKind::Forest: return kForest;
    case PaletteKind::Dark: break;
  }
  return kDark;
}

// Works on a copy and touches only 15 to 19, 44 and 53, so the paper and selection overrides that
// theme_palette sets afterwards do not collide with it.
Palette apply_accent_color(const Palette& base, Rgba c) {
  Palette p = base;
  const Rgba opaque{c.r, c.g, c.b, 255};
  p[palette_index::kModelBackground] = opaque;
  // The weights add up to 1, so the result lies between 0 and 1. Example: the colour 34, 40, 47
  // gives 39.0 / 255, about 0.15, which counts as dark; its shades 16 and 17 then move towards
  // white, 16 becoming 45, 51, 57.
  const float luminance = (0.299f * c.r + 0.587f * c.g + 0.114f * c.b) / 255.0f;
  const bool light = luminance > 0.5f;
  const Rgba target = light ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
  p[16] = blend(opaque, target, 0.05f);
  p[17] = blend(opaque, target, 0.11f);
  // The red and green tints keep 70 percent of the background whether it is light or dark. From
  // 34, 40, 47 the red one becomes 86, 42, 47.
  p[18] = blend(opaque, Rgba{208, 48, 48, 255}, 0.30f);
  p[19] = blend(opaque, Rgba{48, 176, 64, 255}, 0.30f);
  // On a dark background the base palette's own neutral stays, whereas the text colour below is
  // replaced in both cases.
  if (light) p[palette_index::kModelNeutral] = Rgba{0x47, 0x50, 0x5c, 255};
  p[palette_index::kModelText] = light ? Rgba{32, 32, 32, 255} : Rgba{232, 232, 232, 255};
  return p;
}

PaletteKind palette_for_theme(Theme theme, std::optional<bool> system_is_light) {
  switch (theme) {
    case Theme::Light: return PaletteKind::Light;
    case Theme::Dark: return PaletteKind::Dark;
    case Theme::Forest: return PaletteKind::Forest;
    case Theme::System: break;
  }
  // A system that tells nothing counts as dark here, as it does in apply_theme_to_toolkit; the two
  // must agree, or palette and style would part.
  return system_is_light.value_or(false) ? PaletteKind::Light : PaletteKind::Forest;
}

// Built anew from the constants at each call and returned by value, so overrides do not pile up,
// and dropping one brings the built-in colour back in the next call.
Palette theme_palette() {
  Palette p = builtin_palette(t_theme.current);
  const ThemeOverrides& o = t_theme.overrides;
  if (o.model_background) p = apply_accent_color(p, *o.model_background);
  if (o.paper_background) p[palette_index::kPaperBackground] = *o.paper_background;
  if (o.selection) p[palette_index::kSelection] = *o.selection;
  return p;
}

PaletteKind current_palette_kind() { return t_theme.current; }
std::optional<PaletteKind> applied_palette_kind() { return t_theme.applied_palette; }
float snap_marker_size() { return t_theme.overrides.snap_marker_size; }

void build_toolkit_style(PaletteKind palette, bool follow_system, bool dark, ImGuiStyle& out) {
  // Starts from the toolkit's defaults, so any earlier change to the style, sizes included, is
  // lost on a rebuild.
  out = ImGuiStyle();
  PaletteKind source = PaletteKind::Light;
  if (dark) {
    // Reached with Light only when a caller passes that pair itself: select_frame_theme pairs a
    // dark system with Forest already.
    source = (palette == PaletteKind::Dark || (palette == PaletteKind::Light && !follow_system)) ? PaletteKind::Dark
                                                                                                : PaletteKind::Forest;
    ImGui::StyleColorsDark(&out);
  } else {
    // Either base fills the whole colour table, so it must run before the calls to set below;
    // entries not set there keep the toolkit's colour.
    ImGui::StyleColorsLight(&out);
  }
  // The built-in palette, not theme_palette: the user's overrides do not reach the toolkit's
  // widgets.
  const Palette& p = builtin_palette(source);
  const bool forest = source == PaletteKind::Forest;
  const Rgba pressed = forest ? p[27] : p[26];
  const Rgba selection_fill = source == PaletteKind::Dark ? p[26] : p[43];
  ImVec4* c = out.Colors;
  auto set = [&](ImGuiCol col, Rgba v) { c[col] = vec(v); };

  set(ImGuiCol_Text, p[20]);
  set(ImGuiCol_TextDisabled, p[21]);
  set(ImGuiCol_WindowBg, p[8]);
  set(ImGuiCol_PopupBg, p[8]);
  set(ImGuiCol_Border, p[14]);
  set(ImGuiCol_ChildBg, p[10]);
  set(ImGuiCol_MenuBarBg, p[10]);
  for (ImGuiCol base : {ImGuiCol_FrameBg, ImGuiCol_Button, ImGuiCol_ScrollbarGrab, ImGuiCol_Tab,
                        ImGuiCol_TabUnfocused, ImGuiCol_TableHeaderBg})
    set(base, p[12]);
  for (ImGuiCol hovered : {ImGuiCol_FrameBgHovered, ImGuiCol_ButtonHovered, ImGuiCol_HeaderHovered,
                           ImGuiCol_ScrollbarGrabHovered, ImGuiCol_SeparatorHovered, ImGuiCol_TabHovered})
    set(hovered, p[13]);
  for (ImGuiCol active : {ImGuiCol_FrameBgActive, ImGuiCol_ButtonActive, ImGuiCol_HeaderActive,
                          ImGuiCol_ScrollbarGrabActive, ImGuiCol_SeparatorActive})
    set(active, pressed);
  // Header is the resting colour of a selected row, so it goes with the active tab and selected
  // text; its hovered and pressed colours are set above with the buttons.
  for (ImGuiCol selected : {ImGuiCol_Header, ImGuiCol_TabActive, ImGuiCol_TextSelectedBg}) set(selected, selection_fill);
  set(ImGuiCol_TabUnfocusedActive, p[10]);
  set(ImGuiCol_TitleBg, p[9]);
  set(ImGuiCol_TitleBgCollapsed, p[9]);
  set(ImGuiCol_TitleBgActive, p[10]);
  set(ImGuiCol_Separator, p[14]);
  set(ImGuiCol_TableBorderStrong, p[14]);
  set(ImGuiCol_TableBorderLight, p[14]);
  // The light style keeps the scrollbar background that StyleColorsLight gave.
  if (dark) set(ImGuiCol_ScrollbarBg, forest ? p[42] : p[9]);
  // Without this the Forest style would show the dark base's blue marks among its green accents.
  if (forest)
    for (ImGuiCol accent : {ImGuiCol_CheckMark, ImGuiCol_SliderGrab, ImGuiCol_NavHighlight}) set(accent, p[24]);

  out.WindowRounding = 6.0f;
  out.PopupRounding = 5.0f;
  out.WindowBorderSize = 1.0f;
  out.ChildBorderSize = 1.0f;
  out.PopupBorderSize = 1.0f;
  out.ItemSpacing = ImVec2(6.0f, 4.0f);
  out.FramePadding = ImVec2(6.0f, 3.0f);
}

void apply_theme_to_toolkit(PaletteKind palette, bool follow_system, std::optional<bool> system_is_light) {
  // The thread's state is written before the context check, so painters get the palette even with
  // no toolkit context; only the style needs one.
  t_theme.current = palette;
  t_theme.applied_palette = palette;
  t_theme.applied_follow = follow_system;
  t_theme.applied_system_light = system_is_light;
  if (ImGui::GetCurrentContext() == nullptr) return;
  // While following, the system alone decides and the palette is not asked.
  const bool light = follow_system ? system_is_light.value_or(false) : palette == PaletteKind::Light;
  build_toolkit_style(palette, follow_system, !light, ImGui::GetStyle());
}

void select_frame_theme(Theme theme, const ThemeOverrides& overrides, std::optional<bool> system_is_light) {
  const PaletteKind palette = palette_for_theme(theme, system_is_light);
  const bool follow = theme == Theme::System;
  // Copied on every call, outside the change test: a new override shows in this frame's
  // theme_palette without a rebuild, since the style does not use overrides.
  t_theme.overrides = overrides;
  // On a thread's first call applied_palette is empty and differs from any palette, which forces
  // the first build. The system's mode counts only while following, so a fixed Dark theme is not
  // rebuilt when the system turns light. Going from Forest to System on a dark system keeps the
  // palette but flips the follow flag, and so rebuilds.
  const bool changed = t_theme.applied_palette != palette || t_theme.applied_follow != follow ||
                       (follow && t_theme.applied_system_light != system_is_light);
  if (changed) apply_theme_to_toolkit(palette, follow, system_is_light);
}

}  // namespace quodra::ui
