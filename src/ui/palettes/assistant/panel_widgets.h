// Small widgets the assistant panel's sections share: wrapped coloured text and buttons
// that the control port sees.
#pragma once

#include <cstdint>
#include <string>

namespace quodra::ui {

struct AppState;

/// The current theme's warning colour (amber), packed as the toolkit packs RGBA: the
/// panel's warnings and refusals.
std::uint32_t assistant_warning_colour();

/// Wrapped text in `colour`, at the interface's body size.
void panel_text(const std::string& text, std::uint32_t colour);
/// Wrapped text in `colour` at the small size of the panel's explanatory texts.
void panel_small_text(const std::string& text, std::uint32_t colour);
/// How tall panel_small_text draws `text` where `width` points are left for it.
float panel_small_text_height(const std::string& text, float width);
/// Wrapped text in `colour`, `size` points high.
void panel_text_at(const std::string& text, std::uint32_t colour, float size);

/// A button with the translated caption; a disabled one is greyed and reports no click.
bool panel_button(AppState& app, const std::string& label, bool enabled = true);
/// The same in the small text style.
bool panel_small_button(AppState& app, const std::string& label, bool enabled = true);
/// The same filled with `fill` and captioned in `text` (colours packed as the toolkit
/// packs them): the one choice a row puts first.
bool panel_accent_button(AppState& app, const std::string& label, std::uint32_t fill, std::uint32_t text);
/// Lists the text just drawn for the control port under an id of its own (texts have
/// none, and would replace each other).
void observe_panel_text(AppState& app, const std::string& text);
/// Whether the one-line field just drawn let go of the focus this frame with that key
/// (the toolkit's key id, ImGuiKey_...) pressed.
bool field_left_with_key(int key);

}  // namespace quodra::ui
