// The desktop program's update panel: "Check for Updates…", the updater driven once a
// frame (with one automatic check per run), the startup prompt of an offer and the
// check-result window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace quodra::ui {
struct AppState;
}

namespace quodra::app {

using Rgb3 = std::array<std::uint8_t, 3>;

/// The colours of the update windows: the interface theme's dark or light set and the
/// app's accent, with black or white text on the accent, whichever contrasts more.
struct PromptPalette {
  Rgb3 background, border, text, weak_text, accent, on_accent;
  bool dark = true;
};
PromptPalette prompt_palette(bool dark, const std::optional<Rgb3>& accent);

/// Plugs the panel into the shell's interface commands and prompts; the panel lives as
/// long as those services. The automatic check runs once, at the first frame, when the
/// program has a settings folder and the updater holds a key to verify releases with
/// (without one nothing could be offered, so no request is made).
void install_update_panel(ui::AppState& app);

}  // namespace quodra::app
